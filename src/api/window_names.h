// The script-visible names of the window class: its module, class, static functions, option
// keys, events and error texts. Each is defined here once; docs/api/windows.md lists them for
// scripts, and tests compare against these constants.
//
// Where the close method, the focus methods or the state methods share their name with the event
// of the same role, the member and the event use the same constant.
#ifndef SRC_API_WINDOW_NAMES_H_
#define SRC_API_WINDOW_NAMES_H_

#include <string_view>

namespace brindlex {

inline constexpr char kWindowModuleName[] = "brindlex_base_window";
inline constexpr char kWindowTypeName[] = "BaseWindow";
static_assert(std::string_view(kWindowTypeName).size() == 10);

// Static functions of the class: the window of an id, and every live window.
inline constexpr std::string_view kWindowFromIdName = "fromId";
inline constexpr std::string_view kWindowGetAllName = "getAllWindows";
static_assert(kWindowFromIdName.size() == 6 && kWindowGetAllName.size() == 13);

// Options the window object reads itself (the native window reads the rest, window_options.h).
inline constexpr std::string_view kWindowParentOption = "parent";
inline constexpr std::string_view kWindowIconOption = "icon";
// The page's settings, and in them the flag that renders the page offscreen: such a window never
// has a frame.
inline constexpr std::string_view kWindowWebPreferencesOption = "webPreferences";
inline constexpr std::string_view kWindowOffscreenPreference = "offscreen";
static_assert(kWindowParentOption.size() == 6);

// Events, by the host-window notification that raises them.
inline constexpr std::string_view kWindowCloseEvent = "close";
inline constexpr std::string_view kWindowClosedEvent = "closed";
inline constexpr std::string_view kWindowSessionEndEvent = "session-end";
inline constexpr std::string_view kWindowBlurEvent = "blur";
inline constexpr std::string_view kWindowFocusEvent = "focus";
inline constexpr std::string_view kWindowShowEvent = "show";
inline constexpr std::string_view kWindowHideEvent = "hide";
inline constexpr std::string_view kWindowMaximizeEvent = "maximize";
inline constexpr std::string_view kWindowUnmaximizeEvent = "unmaximize";
inline constexpr std::string_view kWindowMinimizeEvent = "minimize";
inline constexpr std::string_view kWindowRestoreEvent = "restore";
inline constexpr std::string_view kWindowWillResizeEvent = "will-resize";
inline constexpr std::string_view kWindowResizeEvent = "resize";
inline constexpr std::string_view kWindowResizedEvent = "resized";
inline constexpr std::string_view kWindowWillMoveEvent = "will-move";
inline constexpr std::string_view kWindowMoveEvent = "move";
inline constexpr std::string_view kWindowMovedEvent = "moved";
inline constexpr std::string_view kWindowSwipeEvent = "swipe";
inline constexpr std::string_view kWindowRotateGestureEvent = "rotate-gesture";
inline constexpr std::string_view kWindowEnterFullScreenEvent = "enter-full-screen";
inline constexpr std::string_view kWindowLeaveFullScreenEvent = "leave-full-screen";
inline constexpr std::string_view kWindowSheetBeginEvent = "sheet-begin";
inline constexpr std::string_view kWindowSheetEndEvent = "sheet-end";
inline constexpr std::string_view kWindowEnterPageFullScreenEvent = "enter-html-full-screen";
inline constexpr std::string_view kWindowLeavePageFullScreenEvent = "leave-html-full-screen";
inline constexpr std::string_view kWindowAlwaysOnTopChangedEvent = "always-on-top-changed";
inline constexpr std::string_view kWindowTextAndValuesEvent = "window-text-and-values";
inline constexpr std::string_view kWindowNewTabEvent = "new-window-for-tab";
inline constexpr std::string_view kWindowSystemContextMenuEvent = "system-context-menu";
inline constexpr std::string_view kWindowAppCommandEvent = "app-command";
static_assert(kWindowCloseEvent.size() == 5 && kWindowClosedEvent.size() == 6 &&
              kWindowSessionEndEvent.size() == 11 && kWindowWillResizeEvent.size() == 11 &&
              kWindowWillMoveEvent.size() == 9 && kWindowEnterFullScreenEvent.size() == 17 &&
              kWindowLeaveFullScreenEvent.size() == 17 && kWindowSheetBeginEvent.size() == 11 &&
              kWindowSheetEndEvent.size() == 9 && kWindowEnterPageFullScreenEvent.size() == 22 &&
              kWindowLeavePageFullScreenEvent.size() == 22 &&
              kWindowAlwaysOnTopChangedEvent.size() == 21 &&
              kWindowTextAndValuesEvent.size() == 22 && kWindowNewTabEvent.size() == 18 &&
              kWindowSystemContextMenuEvent.size() == 19 && kWindowAppCommandEvent.size() == 11 &&
              kWindowRotateGestureEvent.size() == 14 && kWindowSwipeEvent.size() == 5);

// The only member of the will-resize event's details object.
inline constexpr std::string_view kWindowResizeEdgeKey = "edge";

// The default stacking level of setAlwaysOnTop().
inline constexpr std::string_view kDefaultAlwaysOnTopLevel = "floating";

// setProgressBar()'s options: the mode key and its texts (any other text, or none, is the
// normal bar).
inline constexpr std::string_view kProgressModeKey = "mode";
inline constexpr std::string_view kProgressModeNone = "none";
inline constexpr std::string_view kProgressModeIndeterminate = "indeterminate";
inline constexpr std::string_view kProgressModeError = "error";
inline constexpr std::string_view kProgressModePaused = "paused";
static_assert(kProgressModeKey.size() == 4 && kProgressModeError.size() == 5);

// setIgnoreMouseEvents()'s option: the ignored mouse moves still reach the page.
inline constexpr std::string_view kIgnoreMouseForwardKey = "forward";
static_assert(kIgnoreMouseForwardKey.size() == 7);

// setVisibleOnAllWorkspaces()'s options.
inline constexpr std::string_view kVisibleOnFullScreenKey = "visibleOnFullScreen";
inline constexpr std::string_view kSkipTransformProcessTypeKey = "skipTransformProcessType";
static_assert(kVisibleOnFullScreenKey.size() == 19 && kSkipTransformProcessTypeKey.size() == 24);

// setAppDetails()'s keys.
inline constexpr std::string_view kAppDetailsAppIdKey = "appId";
inline constexpr std::string_view kAppDetailsIconPathKey = "appIconPath";
inline constexpr std::string_view kAppDetailsIconIndexKey = "appIconIndex";
inline constexpr std::string_view kAppDetailsCommandKey = "relaunchCommand";
inline constexpr std::string_view kAppDetailsDisplayNameKey = "relaunchDisplayName";
static_assert(kAppDetailsAppIdKey.size() == 5 && kAppDetailsIconPathKey.size() == 11 &&
              kAppDetailsIconIndexKey.size() == 12 && kAppDetailsCommandKey.size() == 15 &&
              kAppDetailsDisplayNameKey.size() == 19);

// setThumbarButtons()'s button keys.
inline constexpr std::string_view kThumbnailButtonClickKey = "click";
inline constexpr std::string_view kThumbnailButtonTooltipKey = "tooltip";
inline constexpr std::string_view kThumbnailButtonFlagsKey = "flags";
inline constexpr std::string_view kThumbnailButtonIconKey = "icon";

// Errors.
inline constexpr std::string_view kInvalidMediaSourceIdError = "Invalid media source id";
inline constexpr std::string_view kParentOfModalWindowError = "Can not be called for modal window";
inline constexpr std::string_view kParentNotAWindowError = "Value must be a window object or null";
inline constexpr std::string_view kParentIsItselfError = "A window cannot be its own parent";
inline constexpr std::string_view kParentDestroyedError = "A destroyed window cannot be a parent";
inline constexpr std::string_view kMenuNotAMenuError = "setMenu() takes a menu object or null";
inline constexpr std::string_view kPageViewNotAttachedError =
    "The page view is not one of this window's views";
static_assert(kPageViewNotAttachedError.size() == 47);
inline constexpr std::string_view kSeveralPageViewsError =
    "The window holds several page views: use the list of page views instead";
static_assert(kInvalidMediaSourceIdError.size() == 23 && kParentOfModalWindowError.size() == 34 &&
              kParentNotAWindowError.size() == 37 && kSeveralPageViewsError.size() == 71);

}  // namespace brindlex

#endif  // SRC_API_WINDOW_NAMES_H_
