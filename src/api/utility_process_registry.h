// The script-side utility processes of the main process, found by their system process id, so
// that the end of a child the engine reports reaches the object that started it.
//
// An object registers once its child is launched and unregisters on either of its exit paths:
// its own disconnect, or HandleUtilityProcessExit when the engine reports the child crashed or
// killed (the application object's child-process hooks, and the registry's own relay of the
// engine's reports, so that an application without an application object hears it too) or when
// the browser core ends every live child after the main loop.
//
// The registry holds raw pointers: an object unregisters before it is destroyed.
//
// Threading: main thread.
#ifndef SRC_API_UTILITY_PROCESS_REGISTRY_H_
#define SRC_API_UTILITY_PROCESS_REGISTRY_H_

#include <cstdint>

namespace brindlex {

// What the registry asks of a script-side utility process.
class UtilityProcessExitTarget {
 public:
  // Releases the process's host and channel and emits the object's exit event with `exit_code`.
  // Called once the object has left the registry.
  virtual void OnUtilityProcessExit(int32_t exit_code) = 0;

 protected:
  virtual ~UtilityProcessExitTarget() = default;
};

// A second registration under `pid` replaces the first.
void RegisterUtilityProcess(int pid, UtilityProcessExitTarget* target);
// Only `target`'s own registration goes.
void UnregisterUtilityProcess(int pid, UtilityProcessExitTarget* target);

// The object of the child `pid`; null when none.
UtilityProcessExitTarget* FindUtilityProcessById(int pid);
// Drops `target` (the object of `pid`) from the registry, then ends it with `exit_code`.
void HandleUtilityProcessExit(UtilityProcessExitTarget* target, int pid, int32_t exit_code);

// Every object still registered leaves the registry and ends with `exit_code` (the main loop has
// ended, and its children with it).
void HandleEveryUtilityProcessExit(int32_t exit_code);

}  // namespace brindlex

#endif  // SRC_API_UTILITY_PROCESS_REGISTRY_H_
