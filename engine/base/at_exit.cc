#include "engine/base/at_exit.h"

#include <utility>

#include "engine/base/lock.h"
#include "engine/base/logging.h"

namespace base {
namespace {

Lock& AtExitLock() {
  // Never destroyed: static destructors run after main()'s manager is gone, in no defined order.
  static Lock* lock = new Lock;
  return *lock;
}

// The innermost manager. Guarded by AtExitLock().
AtExitManager* g_top_manager = nullptr;

}  // namespace

AtExitManager::AtExitManager() : AtExitManager(/*shadow=*/false) {}

AtExitManager::AtExitManager(bool shadow)
    : next_manager_([shadow, this] {
        AutoLock hold(AtExitLock());
        CHECK(shadow || !g_top_manager)
            << "a process has one AtExitManager; tests nest a ShadowingAtExitManager ";
        return std::exchange(g_top_manager, this);
      }()) {}

AtExitManager::~AtExitManager() {
  {
    AutoLock hold(AtExitLock());
    CHECK(g_top_manager == this) << "AtExitManagers are destroyed innermost first ";
  }
  ProcessCallbacksNow();
  AutoLock hold(AtExitLock());
  g_top_manager = next_manager_;
}

// static
bool AtExitManager::RegisterCallback(AtExitCallbackType func, void* param) {
  CHECK(func);
  return RegisterTask(BindOnce(func, param));
}

// static
bool AtExitManager::RegisterTask(OnceClosure task) {
  CHECK(!task.is_null());
  AutoLock hold(AtExitLock());
  if (!g_top_manager) {
    LOG(ERROR) << "no AtExitManager: an exit callback is dropped and will never run";
    return false;
  }
  g_top_manager->callbacks_.push_back(std::move(task));
  return true;
}

// static
void AtExitManager::ProcessCallbacksNow() {
  for (;;) {
    OnceClosure next;
    {
      AutoLock hold(AtExitLock());
      if (!g_top_manager || g_top_manager->callbacks_.empty())
        return;
      next = std::move(g_top_manager->callbacks_.back());
      g_top_manager->callbacks_.pop_back();
    }
    // Unlocked: the callback may register more, which then run next.
    std::move(next).Run();
  }
}

ShadowingAtExitManager::ShadowingAtExitManager() : AtExitManager(/*shadow=*/true) {}

}  // namespace base
