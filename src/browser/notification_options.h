// NotificationOptions: what one desktop notification shows, as the script's notification object
// and the page notification service hand it to the platform. The platform's notification
// (platform_notification.h) reads the texts; nothing on the way interprets them.
//
// A value type with no thread affinity.
#ifndef SRC_BROWSER_NOTIFICATION_OPTIONS_H_
#define SRC_BROWSER_NOTIFICATION_OPTIONS_H_

#include <string>
#include <vector>

#include "engine/ui/bitmap.h"
#include "engine/url/url.h"

namespace brindlex {

// One action button: its type and its label.
struct NotificationAction {
  std::u16string type;
  std::u16string text;

  bool operator==(const NotificationAction&) const = default;
};

struct NotificationOptions {
  std::u16string title;
  std::u16string subtitle;
  std::u16string body;
  std::string tag;
  // Every producer sets both booleans.
  bool silent = false;
  url::Url icon_url;
  gfx::Bitmap icon;
  bool has_reply = false;
  std::u16string timeout_type;
  std::u16string reply_placeholder;
  std::u16string sound;
  std::u16string urgency;
  std::vector<NotificationAction> actions;
  std::u16string close_button_text;
  std::u16string toast_xml;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_NOTIFICATION_OPTIONS_H_
