// The script-visible texts of the contents object and the frame object: kinds, events, event
// and dictionary keys, option keys and error messages (docs/api/contents.md lists them all).
#ifndef SRC_API_CONTENTS_NAMES_H_
#define SRC_API_CONTENTS_NAMES_H_

#include <cstdint>
#include <string_view>

namespace brindlex {

// The class names of the wrappers, which errors of their methods name.
inline constexpr char kContentsTypeName[] = "WebContents";
inline constexpr char kFrameTypeName[] = "WebFrameMain";
static_assert(sizeof(kFrameTypeName) - 1 == 12);

// What a contents object stands for; the values are fixed.
enum class ContentsKind : int32_t {
  kBackgroundPage = 0,
  kWindow = 1,
  kBrowserView = 2,
  kRemote = 3,
  kWebView = 4,
  kOffscreen = 5,
};

// The kinds' script names, by value.
std::string_view ContentsKindName(ContentsKind kind);
// The script name of an engine window-open disposition (ui::WindowOpenDisposition's values):
// "current" for the current and the singleton tab, "foreground-tab", "background-tab",
// "new-window" for a popup and a new window, "save-to-disk"; "other" for any other value.
std::string_view OpenDispositionToName(int32_t disposition);
inline constexpr std::string_view kBrowserViewKindName = "browserView";
inline constexpr std::string_view kWebViewKindName = "webview";
static_assert(kBrowserViewKindName.size() == 11);

// The method of its own script object that every new contents object calls once, before the
// code that made it sees it.
inline constexpr std::string_view kContentsInitMethodName = "_initContents";

// The method that keeps web settings for the next page this page opens (27 characters).
inline constexpr std::string_view kSetPendingChildSettingsMethodName =
    "_setPendingChildWebSettings";
static_assert(kSetPendingChildSettingsMethodName.size() == 27);

// Construction options.
inline constexpr std::string_view kThrottlingOptionKey = "backgroundThrottling";
inline constexpr std::string_view kKindOptionKey = "type";
inline constexpr char kOffscreenOptionKey[] = "offscreen";
inline constexpr std::string_view kEmbedderOptionKey = "embedder";
inline constexpr std::string_view kDevToolsOptionKey = "devTools";
inline constexpr char kShowOptionKey[] = "show";
inline constexpr std::string_view kSessionOptionKey = "session";
inline constexpr std::string_view kPartitionOptionKey = "partition";
inline constexpr char kZoomFactorOptionKey[] = "zoomFactor";
// A private (script-invisible) property of the options: the offscreen page's background colour.
inline constexpr char kOffscreenColorPrivateKey[] = "brindlex:offscreenBackgroundColor";
// A private property of a window's options: the contents object that the window is to show.
inline constexpr char kContentsOptionPrivateKey[] = "webContents";
// The close() option: run the page's before-unload handlers first.
inline constexpr std::string_view kWaitForBeforeUnloadKey = "waitForBeforeUnload";
static_assert(kThrottlingOptionKey.size() == 20 && kKindOptionKey.size() == 4 &&
              kEmbedderOptionKey.size() == 8 && kDevToolsOptionKey.size() == 8 &&
              kSessionOptionKey.size() == 7 && kPartitionOptionKey.size() == 9 &&
              sizeof(kContentsOptionPrivateKey) - 1 == 11 && kWaitForBeforeUnloadKey.size() == 19);

// The guest site of kind-4 pages.
inline constexpr std::string_view kGuestSiteUrl = "brindlex-guest://webview";
static_assert(kGuestSiteUrl.size() == 24);

// Page events.
inline constexpr std::string_view kConsoleMessageEvent = "console-message";
inline constexpr std::string_view kOpenWindowEvent = "open-window";
inline constexpr std::string_view kCreateWindowOverrideEvent = "create-window-override";
inline constexpr std::string_view kDidCreateWindowEvent = "did-create-window";
inline constexpr std::string_view kBeforeUnloadFiredEvent = "before-unload-fired";
inline constexpr std::string_view kContentsBoundsUpdateEvent = "contents-bounds-update";
inline constexpr std::string_view kCloseEvent = "close";
inline constexpr std::string_view kUpdateTargetUrlEvent = "update-target-url";
inline constexpr std::string_view kZoomChangedEvent = "zoom-changed";
inline constexpr std::string_view kZoomInText = "in";
inline constexpr std::string_view kZoomOutText = "out";
inline constexpr std::string_view kUnresponsiveEvent = "unresponsive";
inline constexpr std::string_view kResponsiveEvent = "responsive";
inline constexpr std::string_view kContextMenuEvent = "context-menu";
inline constexpr std::string_view kFoundInPageEvent = "found-in-page";
inline constexpr std::string_view kAudioStateChangedEvent = "audio-state-changed";
inline constexpr std::string_view kAudibleEventKey = "audible";
inline constexpr std::string_view kFrameCreatedEvent = "frame-created";
inline constexpr std::string_view kRenderViewDeletedEvent = "render-view-deleted";
inline constexpr std::string_view kCurrentRenderViewDeletedEvent = "current-render-view-deleted";
inline constexpr std::string_view kRenderProcessGoneEvent = "render-process-gone";
inline constexpr std::string_view kPluginCrashedEvent = "plugin-crashed";
inline constexpr std::string_view kThemeColorEvent = "did-change-theme-color";
inline constexpr std::string_view kDomReadyEvent = "dom-ready";
inline constexpr std::string_view kDidFrameFinishLoadEvent = "did-frame-finish-load";
inline constexpr std::string_view kDidFinishLoadEvent = "did-finish-load";
inline constexpr std::string_view kDidFailLoadEvent = "did-fail-load";
inline constexpr std::string_view kDidStartLoadingEvent = "did-start-loading";
inline constexpr std::string_view kDidStopLoadingEvent = "did-stop-loading";
inline constexpr std::string_view kFaviconUpdatedEvent = "page-favicon-updated";
inline constexpr std::string_view kPaintEvent = "paint";
inline constexpr std::string_view kFirstLayoutEvent = "ready-to-show";
inline constexpr std::string_view kMediaStartedPlayingEvent = "media-started-playing";
inline constexpr std::string_view kMediaPausedEvent = "media-paused";
inline constexpr std::string_view kFocusEvent = "focus";
inline constexpr std::string_view kBlurEvent = "blur";
static_assert(kMediaStartedPlayingEvent.size() == 21 && kMediaPausedEvent.size() == 12 &&
              kFocusEvent.size() == 5 && kBlurEvent.size() == 4);
inline constexpr std::string_view kWillDestroyEvent = "will-destroy";
inline constexpr std::string_view kDestroyedEvent = "destroyed";
static_assert(kConsoleMessageEvent.size() == 15 && kOpenWindowEvent.size() == 11 &&
              kCreateWindowOverrideEvent.size() == 22 && kDidCreateWindowEvent.size() == 17 &&
              kBeforeUnloadFiredEvent.size() == 19 && kContentsBoundsUpdateEvent.size() == 22 &&
              kCloseEvent.size() == 5 && kUpdateTargetUrlEvent.size() == 17 &&
              kZoomChangedEvent.size() == 12 && kZoomInText.size() == 2 &&
              kZoomOutText.size() == 3 && kUnresponsiveEvent.size() == 12 &&
              kResponsiveEvent.size() == 10 && kContextMenuEvent.size() == 12 &&
              kFoundInPageEvent.size() == 13 && kAudioStateChangedEvent.size() == 19 &&
              kFrameCreatedEvent.size() == 13 && kRenderViewDeletedEvent.size() == 19 &&
              kCurrentRenderViewDeletedEvent.size() == 27 && kRenderProcessGoneEvent.size() == 19 &&
              kPluginCrashedEvent.size() == 14 && kThemeColorEvent.size() == 22 &&
              kDomReadyEvent.size() == 9 && kDidFrameFinishLoadEvent.size() == 21 &&
              kDidFinishLoadEvent.size() == 15 && kDidFailLoadEvent.size() == 13 &&
              kDidStartLoadingEvent.size() == 17 && kDidStopLoadingEvent.size() == 16 &&
              kFaviconUpdatedEvent.size() == 20 && kPaintEvent.size() == 5 &&
              kWillDestroyEvent.size() == 12 && kDestroyedEvent.size() == 9 &&
              kFirstLayoutEvent.size() == 13);

// Keys of the event dictionaries.
inline constexpr std::string_view kFrameKey = "frame";
inline constexpr std::string_view kFindRequestIdKey = "requestId";
inline constexpr std::string_view kFindMatchesKey = "matches";
inline constexpr std::string_view kFindSelectionAreaKey = "selectionArea";
inline constexpr std::string_view kFindActiveMatchOrdinalKey = "activeMatchOrdinal";
inline constexpr std::string_view kFindFinalUpdateKey = "finalUpdate";
inline constexpr std::string_view kGoneReasonKey = "reason";
inline constexpr std::string_view kGoneExitCodeKey = "exitCode";
static_assert(kFrameKey.size() == 5 && kFindRequestIdKey.size() == 9 &&
              kFindMatchesKey.size() == 7 && kFindSelectionAreaKey.size() == 13 &&
              kFindActiveMatchOrdinalKey.size() == 18 && kFindFinalUpdateKey.size() == 11 &&
              kGoneReasonKey.size() == 6 && kGoneExitCodeKey.size() == 8);

// Navigation events and the keys of their event objects.
inline constexpr std::string_view kDidStartNavigationEvent = "did-start-navigation";
inline constexpr std::string_view kDidRedirectNavigationEvent = "did-redirect-navigation";
inline constexpr std::string_view kDidFailProvisionalLoadEvent = "did-fail-provisional-load";
inline constexpr std::string_view kDidNavigateInPageEvent = "did-navigate-in-page";
inline constexpr std::string_view kDidFrameNavigateEvent = "did-frame-navigate";
inline constexpr std::string_view kDidNavigateEvent = "did-navigate";
inline constexpr std::string_view kLoadCommitEvent = "load-commit";
inline constexpr std::string_view kEntryCommittedEvent = "navigation-entry-committed";
inline constexpr std::string_view kPageTitleUpdatedEvent = "page-title-updated";
inline constexpr std::string_view kNavigationUrlKey = "url";
inline constexpr std::string_view kNavigationSameDocumentKey = "isSameDocument";
inline constexpr std::string_view kNavigationMainFrameKey = "isMainFrame";
inline constexpr char kNavigationInitiatorKey[] = "initiator";
// The process warning of a failed load: prefix, URL, infix, the error's text; and its type.
inline constexpr std::string_view kFailedLoadWarningPrefix = "Failed to load URL: ";
inline constexpr std::string_view kFailedLoadWarningInfix = " with error: ";
inline constexpr std::string_view kFailedLoadWarningType = "brindlex";
static_assert(kDidStartNavigationEvent.size() == 20 && kDidRedirectNavigationEvent.size() == 23 &&
              kDidFailProvisionalLoadEvent.size() == 25 && kDidNavigateInPageEvent.size() == 20 &&
              kDidFrameNavigateEvent.size() == 18 && kDidNavigateEvent.size() == 12 &&
              kLoadCommitEvent.size() == 11 && kEntryCommittedEvent.size() == 26 &&
              kPageTitleUpdatedEvent.size() == 18 && kNavigationUrlKey.size() == 3 &&
              kNavigationSameDocumentKey.size() == 14 && kNavigationMainFrameKey.size() == 11 &&
              kFailedLoadWarningInfix.size() == 13);

// DevTools attachment events, and the front end's call that tells it the inspected id.
inline constexpr std::string_view kDevToolsOpenedEvent = "devtools-opened";
inline constexpr std::string_view kDevToolsClosedEvent = "devtools-closed";
inline constexpr std::string_view kDevToolsFocusedEvent = "devtools-focused";
inline constexpr std::string_view kDevToolsReloadPageEvent = "devtools-reload-page";
inline constexpr std::string_view kDevToolsApiObjectName = "DevToolsAPI";
inline constexpr std::string_view kSetInspectedIdMethodName = "setInspectedTabId";
static_assert(kDevToolsOpenedEvent.size() == 15 && kDevToolsClosedEvent.size() == 15 &&
              kDevToolsFocusedEvent.size() == 16 && kDevToolsReloadPageEvent.size() == 20 &&
              kDevToolsApiObjectName.size() == 11 && kSetInspectedIdMethodName.size() == 17);

// Full screen and keys.
inline constexpr std::string_view kEnterHtmlFullScreenEvent = "enter-html-full-screen";
inline constexpr std::string_view kLeaveHtmlFullScreenEvent = "leave-html-full-screen";
inline constexpr std::string_view kBeforeInputEvent = "before-input-event";
// Every input event that the page's widget routes to the page, as the page gets it.
inline constexpr std::string_view kInputEventEvent = "input-event";
static_assert(kInputEventEvent.size() == 11);
static_assert(kEnterHtmlFullScreenEvent.size() == 22 && kLeaveHtmlFullScreenEvent.size() == 22 &&
              kBeforeInputEvent.size() == 18);

// The load options of loadURL (docs/api/contents.md).
inline constexpr std::string_view kLoadReferrerKey = "httpReferrer";
inline constexpr std::string_view kLoadUserAgentKey = "userAgent";
inline constexpr std::string_view kLoadExtraHeadersKey = "extraHeaders";
inline constexpr std::string_view kLoadPostDataKey = "postData";
inline constexpr std::string_view kLoadBaseUrlForDataUrlKey = "baseURLForDataURL";
static_assert(kLoadReferrerKey.size() == 12 && kLoadUserAgentKey.size() == 9 &&
              kLoadExtraHeadersKey.size() == 12 && kLoadPostDataKey.size() == 8 &&
              kLoadBaseUrlForDataUrlKey.size() == 17);
// A post body entry: { type: "rawData", bytes: <Buffer or ArrayBuffer view> }.
inline constexpr std::string_view kPostDataTypeKey = "type";
inline constexpr std::string_view kPostDataBytesKey = "bytes";
inline constexpr std::string_view kPostDataRawType = "rawData";
// A history entry of the navigation history object.
inline constexpr std::string_view kHistoryEntryUrlKey = "url";
inline constexpr std::string_view kHistoryEntryTitleKey = "title";
// findInPage's options.
inline constexpr std::string_view kFindForwardKey = "forward";
inline constexpr std::string_view kFindMatchCaseKey = "matchCase";
inline constexpr std::string_view kFindNewSessionKey = "findNext";
static_assert(kFindForwardKey.size() == 7 && kFindMatchCaseKey.size() == 9 &&
              kFindNewSessionKey.size() == 8);

// insertCSS()'s options ({cssOrigin: "user"}: the user's origin; else the author's), and its
// refusal.
inline constexpr std::string_view kCssOriginKey = "cssOrigin";
inline constexpr std::string_view kCssOriginUser = "user";
inline constexpr char kInsertCssNoFrameError[] = "The page has no loaded main frame to add CSS to";

// startDrag()'s item, and its refusals.
inline constexpr std::string_view kDragFilesKey = "files";
inline constexpr std::string_view kDragFileKey = "file";
inline constexpr std::string_view kDragIconKey = "icon";
inline constexpr std::string_view kDragNoIconError = "Must specify an 'icon' image";
inline constexpr std::string_view kDragNoFileError = "Must specify either 'file' or 'files' option";
static_assert(kDragFilesKey.size() == 5 && kDragFileKey.size() == 4 && kDragIconKey.size() == 4 &&
              kDragNoIconError.size() == 28 && kDragNoFileError.size() == 44);

// adjustSelection()'s options: how far each end of the selection moves, in characters.
inline constexpr std::string_view kAdjustSelectionStartKey = "start";
inline constexpr std::string_view kAdjustSelectionEndKey = "end";
// openDevTools' options, and the docking state of a page that no window shows.
inline constexpr std::string_view kDevToolsModeKey = "mode";
inline constexpr std::string_view kDevToolsActivateKey = "activate";
inline constexpr std::string_view kDevToolsTitleKey = "title";
inline constexpr std::string_view kDevToolsDetachedMode = "detach";
static_assert(kDevToolsModeKey.size() == 4 && kDevToolsActivateKey.size() == 8 &&
              kDevToolsTitleKey.size() == 5 && kDevToolsDetachedMode.size() == 6);
// capturePage's options.
inline constexpr std::string_view kCaptureStayHiddenKey = "stayHidden";
inline constexpr std::string_view kCaptureStayAwakeKey = "stayAwake";
static_assert(kCaptureStayHiddenKey.size() == 10 && kCaptureStayAwakeKey.size() == 9);
// setWebRTCUDPPortRange's keys.
inline constexpr std::string_view kPortRangeMinKey = "min";
inline constexpr std::string_view kPortRangeMaxKey = "max";
// The renderer's memory figures (kilobytes).
inline constexpr std::string_view kMemoryResidentSetKey = "residentSet";
inline constexpr std::string_view kMemoryPrivateKey = "private";
inline constexpr std::string_view kMemorySharedKey = "shared";

// Errors.
inline constexpr std::string_view kInvalidUrlError = "The URL is not valid";
inline constexpr std::string_view kWebViewWithoutEmbedderError =
    "A contents object of type webview needs a live embedder";
// savePage(): a relative path (21 characters), and a save type that is not one of the three.
inline constexpr std::string_view kPathMustBeAbsoluteError = "Path must be absolute";
inline constexpr std::string_view kSavePageTypeError =
    "The save type must be one of HTMLOnly, HTMLComplete, MHTML";
static_assert(kPathMustBeAbsoluteError.size() == 21);
// findInPage() without a text to find (39 characters).
inline constexpr std::string_view kFindEmptyTextError = "Must provide a non-empty search content";
static_assert(kFindEmptyTextError.size() == 39);
// stopFindInPage() with an action that is not one of the three.
inline constexpr std::string_view kStopFindActionError =
    "The action must be one of clearSelection, keepSelection, activateSelection";
// sendInputEvent() with something that is no input event.
inline constexpr std::string_view kInvalidInputEventError = "Invalid event object";
// setZoomFactor() with a factor at or below 0, or NaN (46 characters).
inline constexpr std::string_view kZoomFactorRangeError =
    "The zoom factor must be a number larger than 0";
static_assert(kZoomFactorRangeError.size() == 46);
// capturePage() of a page whose view cannot be copied (49 characters).
inline constexpr std::string_view kCaptureUnavailableError =
    "The page cannot be captured: it has no live view.";
static_assert(kCaptureUnavailableError.size() == 49);
// getProcessMemoryInfo() without a renderer (28 characters), and without its figures (60).
inline constexpr std::string_view kMemoryDumpFailedError = "Failed to create memory dump";
static_assert(kMemoryDumpFailedError.size() == 28);
inline constexpr std::string_view kMemoryDumpMissingError =
    "The memory figures of the page's renderer could not be found";
static_assert(kMemoryDumpMissingError.size() == 60);
// setWebRTCUDPPortRange() with a bad range (33, 57 and 44 characters).
inline constexpr std::string_view kPortRangeMissingError = "'min' and 'max' are both required";
inline constexpr std::string_view kPortRangeBoundsError =
    "'max' must be in 1..65535 and 'min' above 0, or both be 0";
inline constexpr std::string_view kPortRangeOrderError =
    "'max' must be greater than or equal to 'min'";
static_assert(kPortRangeMissingError.size() == 33 && kPortRangeBoundsError.size() == 57 &&
              kPortRangeOrderError.size() == 44);
// takeHeapSnapshot(): the file cannot be made (52 characters, then the path), the page has no
// main frame (64) or its main frame is not live (58).
inline constexpr std::string_view kHeapSnapshotFileError =
    "Failed to take heap snapshot: cannot open the file: ";
inline constexpr std::string_view kHeapSnapshotNoFrameError =
    "Failed to take heap snapshot: the page has no main frame to ask.";
inline constexpr std::string_view kHeapSnapshotFrameNotLiveError =
    "Failed to take heap snapshot: the main frame is not loaded";
static_assert(kHeapSnapshotFileError.size() == 52 && kHeapSnapshotNoFrameError.size() == 64 &&
              kHeapSnapshotFrameNotLiveError.size() == 58);
// loadURL's postData is not a list of raw data entries.
inline constexpr std::string_view kPostDataError =
    "postData must be an array of { type: 'rawData', bytes } entries";

}  // namespace brindlex

#endif  // SRC_API_CONTENTS_NAMES_H_
