/*
 * Keeps the process-wide error mode in one atomic, so a swap answers exactly the mode replaced.
 */
#include "winsys/process/error_mode.h"

#include <atomic>

namespace winsys {

namespace {

std::atomic<uint32_t> g_error_mode{0};

}  // namespace

uint32_t GetProcessErrorMode() {
  return g_error_mode.load();
}

uint32_t SetProcessErrorMode(uint32_t mode) {
  return g_error_mode.exchange(mode);
}

}  // namespace winsys
