// The script-visible names of the classes that show pages and pictures in windows: the page
// window, the plain view, the contents view, the page view and the picture view, with their
// modules, members, events and error texts. Each is defined here once; docs/api/windows.md and
// docs/api/views.md list them for scripts, and tests compare against these constants.
#ifndef SRC_API_VIEW_NAMES_H_
#define SRC_API_VIEW_NAMES_H_

#include <string_view>

namespace brindlex {

// The page window: a window that shows one page.
inline constexpr char kPageWindowModuleName[] = "brindlex_browser_window";
inline constexpr char kPageWindowTypeName[] = "BrowserWindow";
static_assert(std::string_view(kPageWindowTypeName).size() == 13);

inline constexpr std::string_view kFocusPageName = "focusOnWebView";
inline constexpr std::string_view kBlurPageName = "blurWebView";
inline constexpr std::string_view kIsPageFocusedName = "isWebViewFocused";
// The page contents property of the page window, the contents view and the page view; the same
// text is the options key under which a window or view adopts an existing contents object.
inline constexpr std::string_view kPageContentsPropertyName = "webContents";
inline constexpr std::string_view kLoadUrlName = "loadURL";
inline constexpr std::string_view kLoadFileName = "loadFile";
static_assert(kFocusPageName.size() == 14 && kBlurPageName.size() == 11 &&
              kIsPageFocusedName.size() == 16 && kPageContentsPropertyName.size() == 11);

// The caption-overlay setter takes the keys of the window's caption-button overlay option
// (src/ui/window_options.h): its colours as CSS colour texts and its height.
inline constexpr std::string_view kSetCaptionOverlayName = "setTitleBarOverlay";
inline constexpr std::string_view kCaptionOverlayOffError = "Caption overlay is switched off";
inline constexpr std::string_view kOverlayColorError = "Could not parse the overlay colour";
inline constexpr std::string_view kOverlaySymbolColorError =
    "Could not parse the overlay symbol colour";
static_assert(kSetCaptionOverlayName.size() == 18 && kCaptionOverlayOffError.size() == 31 &&
              kOverlayColorError.size() == 34 && kOverlaySymbolColorError.size() == 41);

// The option that keeps a hidden page painting (default true); when false, the window's show
// option reaches the page's settings.
inline constexpr std::string_view kPaintWhenHiddenOption = "paintWhenInitiallyHidden";
static_assert(kPaintWhenHiddenOption.size() == 24);

inline constexpr std::string_view kPageUnresponsiveEvent = "unresponsive";
inline constexpr std::string_view kPageResponsiveEvent = "responsive";
inline constexpr std::string_view kPageTitleEvent = "page-title-updated";
static_assert(kPageUnresponsiveEvent.size() == 12 && kPageResponsiveEvent.size() == 10 &&
              kPageTitleEvent.size() == 18);

// How long a page may take to answer a close request before it counts as unresponsive, and how
// long after the engine's hang report the window reports it (ms).
inline constexpr int kCloseUnresponsiveDelayMs = 5000;
inline constexpr int kHangUnresponsiveDelayMs = 50;

inline constexpr std::string_view kPageWindowNotReadyError =
    "Page windows cannot open until the app is ready";
static_assert(kPageWindowNotReadyError.size() == 47);

// The plain view and the contents view.
inline constexpr char kViewModuleName[] = "brindlex_view";
inline constexpr char kViewTypeName[] = "View";
inline constexpr char kContentsViewModuleName[] = "brindlex_web_contents_view";
inline constexpr char kContentsViewTypeName[] = "WebContentsView";
static_assert(std::string_view(kViewTypeName).size() == 4 &&
              std::string_view(kContentsViewTypeName).size() == 15);

// The page view: a further page placed in a window by its bounds.
inline constexpr char kPageViewModuleName[] = "brindlex_browser_view";
inline constexpr char kPageViewTypeName[] = "BrowserView";
static_assert(std::string_view(kPageViewTypeName).size() == 11);
inline constexpr std::string_view kSetAutoResizeName = "setAutoResize";
inline constexpr std::string_view kSetBoundsName = "setBounds";
inline constexpr std::string_view kGetBoundsName = "getBounds";
inline constexpr std::string_view kSetBackgroundColorName = "setBackgroundColor";
// The auto-resize options: follow the window's width, its height, keep x and width, y and height
// proportional.
inline constexpr std::string_view kAutoResizeWidthKey = "width";
inline constexpr std::string_view kAutoResizeHeightKey = "height";
inline constexpr std::string_view kAutoResizeHorizontalKey = "horizontal";
inline constexpr std::string_view kAutoResizeVerticalKey = "vertical";
static_assert(kAutoResizeWidthKey.size() == 5 && kAutoResizeHeightKey.size() == 6 &&
              kAutoResizeHorizontalKey.size() == 10 && kAutoResizeVerticalKey.size() == 8);
inline constexpr std::string_view kPageViewNotReadyError =
    "Page views cannot open until the app is ready";
static_assert(kPageViewNotReadyError.size() == 45);

// The picture view.
inline constexpr char kPictureViewModuleName[] = "brindlex_image_view";
inline constexpr char kPictureViewTypeName[] = "ImageView";
inline constexpr std::string_view kSetPictureName = "setImage";
static_assert(std::string_view(kPictureViewTypeName).size() == 9 && kSetPictureName.size() == 8);

}  // namespace brindlex

#endif  // SRC_API_VIEW_NAMES_H_
