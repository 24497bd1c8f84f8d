#include "src/api/utility_process_registry.h"

#include <map>

#include "engine/content/browser_child_process_observer.h"
#include "engine/content/process_type.h"

namespace brindlex {

namespace {

std::map<int, UtilityProcessExitTarget*>& Registry() {
  static auto* const registry = new std::map<int, UtilityProcessExitTarget*>;
  return *registry;
}

// Ends the object of a utility child that crashed or was killed, also in an application that
// never made its application object (which does the same when it has one; the first one ends the
// object, the other finds nothing).
class ChildGoneRelay : public content::BrowserChildProcessObserver {
 public:
  void BrowserChildProcessCrashed(const content::ChildProcessData& data,
                                  const content::ChildProcessTerminationInfo& info) override {
    OnChildGone(data, info);
  }
  void BrowserChildProcessKilled(const content::ChildProcessData& data,
                                 const content::ChildProcessTerminationInfo& info) override {
    OnChildGone(data, info);
  }

 private:
  static void OnChildGone(const content::ChildProcessData& data,
                          const content::ChildProcessTerminationInfo& info) {
    if (data.process_type != content::kProcessTypeUtility)
      return;
    if (UtilityProcessExitTarget* target = FindUtilityProcessById(data.pid))
      HandleUtilityProcessExit(target, data.pid, info.exit_code);
  }
};

void EnsureChildGoneRelay() {
  static ChildGoneRelay* const relay = [] {
    auto* made = new ChildGoneRelay;
    content::BrowserChildProcessObserver::Add(made);
    return made;
  }();
  (void)relay;
}

}  // namespace

void RegisterUtilityProcess(int pid, UtilityProcessExitTarget* target) {
  EnsureChildGoneRelay();
  Registry()[pid] = target;
}

void UnregisterUtilityProcess(int pid, UtilityProcessExitTarget* target) {
  auto it = Registry().find(pid);
  if (it != Registry().end() && it->second == target)
    Registry().erase(it);
}

UtilityProcessExitTarget* FindUtilityProcessById(int pid) {
  auto it = Registry().find(pid);
  return it == Registry().end() ? nullptr : it->second;
}

void HandleUtilityProcessExit(UtilityProcessExitTarget* target, int pid, int32_t exit_code) {
  UnregisterUtilityProcess(pid, target);
  target->OnUtilityProcessExit(exit_code);
}

void HandleEveryUtilityProcessExit(int32_t exit_code) {
  // Each end may change the registry: take the entries one at a time.
  while (!Registry().empty()) {
    const auto [pid, target] = *Registry().begin();
    HandleUtilityProcessExit(target, pid, exit_code);
  }
}

}  // namespace brindlex
