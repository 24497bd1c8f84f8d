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
  // Which addresses the page's peer connections may use ("default" and the like; empty: the
  // engine's default).
  std::string webrtc_ip_handling_policy;
  // The UDP ports its peer connections may bind; (0, 0): any.
  uint16_t webrtc_udp_min_port = 0;
  uint16_t webrtc_udp_max_port = 0;
};

}  // namespace content

#endif  // ENGINE_CONTENT_RENDERER_PREFERENCES_H_
