// What a page lets the pages that capture it learn of it (its script's
// navigator.mediaDevices.setCaptureHandleConfig()): a handle text of its own choosing, whether its
// origin shows too, and which capturing origins may learn either. A capturing page gets the
// handle with its capture device (CaptureHandle) where the embedder finds the capture permitted.
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_CAPTURE_HANDLE_CONFIG_H_
#define ENGINE_CONTENT_CAPTURE_HANDLE_CONFIG_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/url/url.h"

namespace content {

// The text that permits every origin.
inline constexpr std::string_view kCaptureHandleAllOrigins = "*";

struct CaptureHandleConfig {
  // The longest handle, in UTF-16 units: the handle travels with every capture device.
  static constexpr size_t kMaxHandleLength = 1024;

  // The permitted origins from their texts: the one text "*" (every origin), or texts of URLs
  // whose origins are not opaque. False, leaving the list as it was, for anything else.
  bool SetPermittedOrigins(const std::vector<std::string>& texts);

  // Whether `capturer` may learn the handle: every origin ("*"), or one of the listed ones.
  // An opaque capturer is never permitted: it cannot be named.
  bool Permits(const url::Origin& capturer) const;

  bool expose_origin = false;
  std::u16string capture_handle;
  bool all_origins_permitted = false;
  // Never opaque.
  std::vector<url::Origin> permitted_origins;
};

// What a capturing page learns of the page it captures: the captured document's origin (opaque
// when the page does not expose it) and its handle.
struct CaptureHandle {
  url::Origin origin;
  std::u16string capture_handle;

  friend bool operator==(const CaptureHandle& a, const CaptureHandle& b) {
    return a.origin.Serialize() == b.origin.Serialize() && a.capture_handle == b.capture_handle;
  }
};

}  // namespace content

#endif  // ENGINE_CONTENT_CAPTURE_HANDLE_CONFIG_H_
