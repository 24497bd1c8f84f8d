// Where a page asks a new document to go: the current page, a new tab or window, a popup.
//
// Threading: values.
#ifndef ENGINE_UI_WINDOW_OPEN_DISPOSITION_H_
#define ENGINE_UI_WINDOW_OPEN_DISPOSITION_H_

#include <cstdint>

namespace ui {

enum class WindowOpenDisposition : int32_t {
  kUnknown = 0,
  kCurrentTab = 1,
  kSingletonTab = 2,
  kNewForegroundTab = 3,
  kNewBackgroundTab = 4,
  kNewPopup = 5,
  kNewWindow = 6,
  kSaveToDisk = 7,
  kOffTheRecord = 8,
  kIgnoreAction = 9,
  kSwitchToTab = 10,
  kNewPictureInPicture = 11,
  kMaxValue = kNewPictureInPicture,
};

}  // namespace ui

#endif  // ENGINE_UI_WINDOW_OPEN_DISPOSITION_H_
