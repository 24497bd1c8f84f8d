/*
 * Keeps one table, guarded by one lock, with a task runner slot for each thread ID. A
 * ScopedRegistration fills its slot when built and empties it when destroyed. The queries about a
 * thread's state go through GetTaskRunnerForThread(), which copies the shared pointer under the
 * lock, so the runner object outlives a registration that ends meanwhile.
 */
#include "engine/content/browser_thread.h"

#include <array>
#include <utility>

#include "engine/base/lock.h"

namespace content {
namespace {

struct Registry {
  base::Lock lock;
  std::array<std::shared_ptr<base::SingleThreadTaskRunner>, BrowserThread::ID_COUNT> runners;
};

// Never destroyed: queries may come from threads that outlive static destruction.
Registry& GetRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

void CheckIdentifier(BrowserThread::ID identifier) {
  // ID_COUNT is refused as well: it is the array's size, so as an index it would lie one past the
  // end.
  CHECK(identifier >= 0 && identifier < BrowserThread::ID_COUNT) << "bad thread ID ";
}

}  // namespace

BrowserThread::ScopedRegistration::ScopedRegistration(
    ID identifier,
    std::shared_ptr<base::SingleThreadTaskRunner> task_runner)
    : identifier_(identifier) {
  CheckIdentifier(identifier);
  CHECK(task_runner);
  Registry& registry = GetRegistry();
  base::AutoLock lock(registry.lock);
  // Overwriting a filled slot would let the first registration's end clear the second one's
  // runner.
  CHECK(!registry.runners[identifier]) << GetThreadName(identifier) << " is already registered ";
  registry.runners[identifier] = std::move(task_runner);
}

BrowserThread::ScopedRegistration::~ScopedRegistration() {
  std::shared_ptr<base::SingleThreadTaskRunner> released;
  Registry& registry = GetRegistry();
  {
    base::AutoLock lock(registry.lock);
    // Moving out leaves the slot null, which is what marks the ID as unregistered.
    released = std::move(registry.runners[identifier_]);
  }
  // `released` may hold the last reference: let it go outside the lock.
}

bool BrowserThread::CurrentlyOn(ID identifier) {
  std::shared_ptr<base::SingleThreadTaskRunner> runner = GetTaskRunnerForThread(identifier);
  // The lock is already released here; the local copy keeps the runner alive for the call.
  return runner && runner->BelongsToCurrentThread();
}

std::shared_ptr<base::SingleThreadTaskRunner> BrowserThread::GetTaskRunnerForThread(ID identifier) {
  CheckIdentifier(identifier);
  Registry& registry = GetRegistry();
  base::AutoLock lock(registry.lock);
  return registry.runners[identifier];
}

bool BrowserThread::IsThreadInitialized(ID identifier) {
  return GetTaskRunnerForThread(identifier) != nullptr;
}

const char* BrowserThread::GetThreadName(ID identifier) {
  switch (identifier) {
    case UI:
      return "UI";
    case IO:
      return "IO";
    case ID_COUNT:
      break;
  }
  return "unknown";
}

}  // namespace content
