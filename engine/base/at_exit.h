// AtExitManager: runs registered callbacks, newest first, when it is destroyed.
//
// main() makes one on its stack before anything registers; process-wide objects that need
// tearing down at a defined point (rather than by static destructors, in no defined order)
// register with it. Tests that need a clean slate nest a ShadowingAtExitManager, which hides
// the outer manager for its life and runs only what was registered while it was innermost.
//
// Threading: RegisterCallback() and RegisterTask() may be called from any thread. Callbacks run
// on the thread that destroys the manager (or calls ProcessCallbacksNow()), one at a time. A
// callback may register further callbacks; they run next, before older ones.
#ifndef ENGINE_BASE_AT_EXIT_H_
#define ENGINE_BASE_AT_EXIT_H_

#include <vector>

#include "engine/base/callback.h"

namespace base {

class AtExitManager {
 public:
  using AtExitCallbackType = void (*)(void*);

  // The process's manager. There must be no other, except under a ShadowingAtExitManager.
  AtExitManager();
  AtExitManager(const AtExitManager&) = delete;
  AtExitManager& operator=(const AtExitManager&) = delete;
  // Runs the callbacks. Managers are destroyed innermost first.
  ~AtExitManager();

  // Registers with the innermost manager. With no manager nothing is registered: answers false
  // and logs, and the callback never runs.
  static bool RegisterCallback(AtExitCallbackType func, void* param);
  static bool RegisterTask(OnceClosure task);

  // Runs the innermost manager's callbacks now, newest first, as its destruction would.
  static void ProcessCallbacksNow();

 protected:
  // `shadow`: hides the current innermost manager instead of requiring that there is none.
  explicit AtExitManager(bool shadow);

 private:
  // Guarded by the process-wide at-exit lock.
  std::vector<OnceClosure> callbacks_;
  AtExitManager* const next_manager_;
};

// For tests: a manager that may be made while another one exists.
class ShadowingAtExitManager : public AtExitManager {
 public:
  ShadowingAtExitManager();
};

}  // namespace base

#endif  // ENGINE_BASE_AT_EXIT_H_
