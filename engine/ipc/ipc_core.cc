/*
 * Keeps one process-wide flag; its release stores pair with the acquire load, so a thread that
 * reads true also sees what was written before the flag was set.
 */
#include "engine/ipc/ipc_core.h"

#include <atomic>

namespace ipc {

namespace {
std::atomic<bool> g_core_initialized{false};
}  // namespace

void InitializeIpcCore() {
  g_core_initialized.store(true, std::memory_order_release);
}

bool IsIpcCoreInitialized() {
  return g_core_initialized.load(std::memory_order_acquire);
}

void ResetIpcCoreForTesting() {
  g_core_initialized.store(false, std::memory_order_release);
}

}  // namespace ipc
