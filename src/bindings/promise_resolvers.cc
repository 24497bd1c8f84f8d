#include "src/bindings/promise_resolvers.h"

#include <memory>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/content/browser_thread.h"
#include "src/common/process_role.h"

namespace brindlex {
namespace {

// A text result on its way to the main thread. Resolved there when the task runs. When the task
// is dropped on another thread instead (the main thread takes no more tasks), the promise's
// handles must not be released there, so they are leaked.
class PendingTextResolution {
 public:
  PendingTextResolution(ScriptPromise promise,
                        std::string text,
                        std::shared_ptr<base::SingleThreadTaskRunner> runner)
      : promise_(std::move(promise)), text_(std::move(text)), runner_(std::move(runner)) {}
  PendingTextResolution(const PendingTextResolution&) = delete;
  PendingTextResolution& operator=(const PendingTextResolution&) = delete;
  ~PendingTextResolution() {
    if (!promise_.IsEmpty() && !runner_->BelongsToCurrentThread())
      new ScriptPromise(std::move(promise_));  // Deliberately leaked; see above.
  }

  static void Run(std::unique_ptr<PendingTextResolution> pending) {
    ResolvePromiseWithString(pending->promise_, pending->text_);
    pending->promise_ = ScriptPromise();
  }

 private:
  ScriptPromise promise_;
  const std::string text_;
  const std::shared_ptr<base::SingleThreadTaskRunner> runner_;
};

}  // namespace

bool ResolvePromiseWithString(ScriptPromise& promise, std::string_view text) {
  return ResolvePromiseWith(promise, text);
}

bool ResolvePromiseWithStringList(ScriptPromise& promise, const std::vector<std::string>& texts) {
  return ResolvePromiseWith(promise, texts);
}

bool ResolvePromiseWithDictionary(ScriptPromise& promise, const ScriptDictionary& dictionary) {
  return ResolvePromiseWith(promise, dictionary);
}

void ResolvePromiseWithStringOnMainThread(ScriptPromise promise, std::string text) {
  if (promise.IsEmpty())
    return;
  if (IsMainProcess()) {
    std::shared_ptr<base::SingleThreadTaskRunner> main_runner =
        content::BrowserThread::GetTaskRunnerForThread(content::BrowserThread::UI);
    if (main_runner && !main_runner->BelongsToCurrentThread()) {
      auto pending =
          std::make_unique<PendingTextResolution>(std::move(promise), std::move(text), main_runner);
      main_runner->PostTask(FROM_HERE,
                            base::BindOnce(&PendingTextResolution::Run, std::move(pending)));
      return;
    }
  }
  ResolvePromiseWithString(promise, text);
}

}  // namespace brindlex
