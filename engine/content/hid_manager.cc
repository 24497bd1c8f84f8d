/*
 * Holds the process's bound HID manager as a plain pointer, null until one is set.
 */
#include "engine/content/hid_manager.h"

namespace content {
namespace {

HidManager* g_hid_manager = nullptr;

}  // namespace

HidManager* GetHidManager() {
  return g_hid_manager;
}

void SetHidManager(HidManager* manager) {
  g_hid_manager = manager;
}

}  // namespace content
