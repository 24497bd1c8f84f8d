// A request to open a URL on a page's behalf, with where it should go (the delegate's
// OpenURLFromTab answers it).
//
// Threading: values.
#ifndef ENGINE_CONTENT_OPEN_URL_PARAMS_H_
#define ENGINE_CONTENT_OPEN_URL_PARAMS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/frame_host.h"
#include "engine/content/navigation_entry.h"
#include "engine/content/page_transition.h"
#include "engine/ui/window_open_disposition.h"
#include "engine/url/url.h"

namespace content {

struct OpenURLParams {
  url::Url url;
  Referrer referrer;
  ui::WindowOpenDisposition disposition = ui::WindowOpenDisposition::kCurrentTab;
  uint32_t transition = kPageTransitionLink;
  bool is_renderer_initiated = false;
  // The frame whose document asked (a renderer-initiated request); what it may load bounds where
  // the navigation may go.
  std::optional<GlobalFrameId> initiator_frame_id;
  // The frame the navigation targets; -1: the main frame.
  int frame_tree_node_id = -1;
  std::vector<url::Url> redirect_chain;
  // "Name: value" lines joined with CRLF.
  std::string extra_headers;
  // Non-empty: a POST with this body.
  std::string post_data;
  bool user_gesture = false;
};

}  // namespace content

#endif  // ENGINE_CONTENT_OPEN_URL_PARAMS_H_
