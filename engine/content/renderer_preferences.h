// RendererPreferences: what a page's embedder tells the page's renderers about the user's
// settings: the languages pages are offered in, how fonts are drawn, how fast the caret blinks.
// The embedder fills the page's record (PageContents::GetMutableRendererPrefs) and then asks the
// page to send it on (PageContents::SyncRendererPrefs).
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_RENDERER_PREFERENCES_H_
#define ENGINE_CONTENT_RENDERER_PREFERENCES_H_

#include <optional>
#include <string>

#include "engine/base/time.h"

namespace content {

// How the platform draws text.
struct FontRenderParams {
  bool antialiasing = true;
  bool subpixel_positioning = false;
  bool autohinter = false;
  bool use_bitmaps = false;
  // 0 none, 1 slight, 2 medium, 3 full.
  int hinting = 1;
  // 0 none, 1 RGB, 2 BGR, 3 vertical RGB, 4 vertical BGR.
  int subpixel_rendering = 0;
};

struct RendererPreferences {
  // A link or file dropped on the page navigates the page to it.
  bool can_accept_load_drops = true;
  // Comma-separated language tags, most preferred first.
  std::string accept_languages;
  FontRenderParams font_render_params;
  // Unset: the engine's default blink interval.
  std::optional<base::TimeDelta> caret_blink_interval;
};

}  // namespace content

#endif  // ENGINE_CONTENT_RENDERER_PREFERENCES_H_
