/*
 * Answers two animation questions through one reading of the system setting; both treat a failed
 * reading as animations on.
 */
#include "engine/ui/animation_settings.h"

#include <cstdint>

#include "engine/base/command_line.h"
#include "winsys/window/system_metrics.h"

namespace ui {

namespace {

// The system's setting; false when it cannot be read.
bool ReadClientAreaAnimation(bool* enabled) {
  uint32_t value = 0;
  if (!winsys::SystemParametersInfo(winsys::SPI_GETCLIENTAREAANIMATION, 0, &value, 0))
    return false;
  *enabled = value != 0;
  return true;
}

}  // namespace

bool AnimationsEnabled() {
  bool enabled = true;
  return ReadClientAreaAnimation(&enabled) ? enabled : true;
}

bool PrefersReducedMotion() {
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(kForcePrefersReducedMotionSwitch))
    return true;
  // Initialised once, even with several threads, so a later change of the setting goes unseen; the
  // switch is looked up before it on each call.
  static const bool reduced = [] {
    bool enabled = true;
    return ReadClientAreaAnimation(&enabled) && !enabled;
  }();
  return reduced;
}

}  // namespace ui
