#include "src/api/utility_process_registry.h"

#include <map>

namespace brindlex {

namespace {

std::map<int, UtilityProcessExitTarget*>& Registry() {
  static auto* const registry = new std::map<int, UtilityProcessExitTarget*>;
  return *registry;
}

}  // namespace

void RegisterUtilityProcess(int pid, UtilityProcessExitTarget* target) {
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

}  // namespace brindlex
