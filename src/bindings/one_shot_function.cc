#include "src/bindings/one_shot_function.h"

#include <atomic>
#include <memory>
#include <utility>

#include "engine/v8/arguments.h"
#include "src/bindings/script_function.h"

namespace brindlex {
namespace {

// Owns a native callback until it is taken, at most once. The script function's own one-time
// marker already stops a second call; the flag keeps the guarantee in the native layer too, for
// any caller that reaches the runner some other way.
template <typename Callback>
class OneShotHolder {
 public:
  explicit OneShotHolder(Callback callback) : callback_(std::move(callback)) {}
  OneShotHolder(const OneShotHolder&) = delete;
  OneShotHolder& operator=(const OneShotHolder&) = delete;

  // The callback on the first call; a null callback on every later one.
  Callback Take() {
    if (called_.exchange(true))
      return Callback();
    return std::move(callback_);
  }

 private:
  std::atomic<bool> called_{false};
  Callback callback_;
};

void RunClosure(const std::shared_ptr<OneShotHolder<base::OnceClosure>>& holder,
                v8_helpers::Arguments* args) {
  base::OnceClosure closure = holder->Take();
  if (closure)
    std::move(closure).Run();
}

void RunVerdict(const std::shared_ptr<OneShotHolder<VerdictCallback>>& holder,
                v8_helpers::Arguments* args) {
  // Taken first, so that a call without a usable argument drops the callback unrun.
  VerdictCallback callback = holder->Take();
  // Only a boolean decides: a truthy string or an object must never pass for a yes.
  v8::Local<v8::Boolean> verdict;
  if (!args->GetNext(&verdict)) {
    args->ThrowError();
    return;
  }
  if (callback)
    std::move(callback).Run(verdict->Value() ? kTrueVerdict : kFalseVerdict);
}

}  // namespace

v8::Local<v8::Function> OnceCallbackToFunction(v8::Isolate* isolate, base::OnceClosure closure) {
  auto holder = std::make_shared<OneShotHolder<base::OnceClosure>>(std::move(closure));
  return CreateScriptFunctionFromCallback(isolate, base::BindRepeating(&RunClosure, holder),
                                          /*one_time=*/true);
}

v8::Local<v8::Function> VerdictCallbackToFunction(v8::Isolate* isolate, VerdictCallback callback) {
  auto holder = std::make_shared<OneShotHolder<VerdictCallback>>(std::move(callback));
  return CreateScriptFunctionFromCallback(isolate, base::BindRepeating(&RunVerdict, holder),
                                          /*one_time=*/true);
}

}  // namespace brindlex
