// The toolkit's answers about animation, from the system's client-area animation setting
// (SPI_GETCLIENTAREAANIMATION).
//
// Threading: any thread.
#ifndef ENGINE_UI_ANIMATION_SETTINGS_H_
#define ENGINE_UI_ANIMATION_SETTINGS_H_

#include <string_view>

namespace ui {

// Turns every animation off, whatever the system says.
inline constexpr std::string_view kForcePrefersReducedMotionSwitch = "force-prefers-reduced-motion";

// Whether rich animations are to be drawn: the system's setting, asked anew on each call; when
// the system cannot answer, true.
bool AnimationsEnabled();
// Whether the user asked for reduced motion: with kForcePrefersReducedMotionSwitch, true;
// otherwise the system's setting is off, as it was read on the first call (a failed reading
// counts as on).
bool PrefersReducedMotion();

}  // namespace ui

#endif  // ENGINE_UI_ANIMATION_SETTINGS_H_
