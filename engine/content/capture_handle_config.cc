/*
 * Turns a page's list of origin texts into a permission rule and answers whether a capturing
 * origin passes it. The rule is either the flag for every origin or a list compared by
 * same-origin.
 */
#include "engine/content/capture_handle_config.h"

#include <algorithm>
#include <utility>

namespace content {

bool CaptureHandleConfig::SetPermittedOrigins(const std::vector<std::string>& texts) {
  // "*" is special only as the sole text; in a longer list it is parsed as a URL like the others.
  if (texts.size() == 1 && texts[0] == kCaptureHandleAllOrigins) {
    all_origins_permitted = true;
    permitted_origins.clear();
    return true;
  }
  // Collected aside, so that a bad text late in the list leaves the old rule whole.
  std::vector<url::Origin> origins;
  for (const std::string& text : texts) {
    const url::Url url(text);
    if (!url.is_valid() || url.GetOrigin().opaque())
      return false;
    origins.push_back(url.GetOrigin());
  }
  // An empty list of texts gets here too and then permits nobody.
  all_origins_permitted = false;
  permitted_origins = std::move(origins);
  return true;
}

bool CaptureHandleConfig::Permits(const url::Origin& capturer) const {
  if (capturer.opaque())
    return false;
  if (all_origins_permitted)
    return true;
  return std::any_of(permitted_origins.begin(), permitted_origins.end(),
                     [&](const url::Origin& origin) { return origin.IsSameOriginWith(capturer); });
}

}  // namespace content
