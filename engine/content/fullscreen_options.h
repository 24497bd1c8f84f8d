// What a page's full-screen request asks for.
//
// Threading: values.
#ifndef ENGINE_CONTENT_FULLSCREEN_OPTIONS_H_
#define ENGINE_CONTENT_FULLSCREEN_OPTIONS_H_

#include <cstdint>

namespace content {

// The display that means "the one the page's window is on".
inline constexpr int64_t kInvalidDisplayId = -1;

struct FullscreenOptions {
  // The page's navigationUI: "show" asks for the platform's navigation bar to stay.
  bool prefers_navigation_bar = false;
  // The display to go full screen on (the page's screen option); kInvalidDisplayId: the
  // window's own.
  int64_t display_id = kInvalidDisplayId;
};

}  // namespace content

#endif  // ENGINE_CONTENT_FULLSCREEN_OPTIONS_H_
