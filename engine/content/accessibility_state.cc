/*
 * Hands out one heap-allocated state, so no destructor runs at exit.
 */
#include "engine/content/accessibility_state.h"

namespace content {

AccessibilityState* AccessibilityStateGet() {
  static AccessibilityState* const state = new AccessibilityState;
  return state;
}

}  // namespace content
