// PageContents: one page of the engine (a window's or a view's web contents): its frame tree,
// its session history (NavigationController), the processes that render it, its title and load
// state, the data that other code attaches to it (base::SupportsUserData), the observers that
// follow it (page_contents_observer.h) and the delegate that answers its requests
// (page_contents_delegate.h).
//
// Processes: one render process per site (scheme and host; every file: URL one site) per browser
// context; sub-frames render in their parent's process; a main-frame navigation to another site
// commits in a new (or the site's existing) process while the frame tree node stays.
//
// Hang monitor: while the page has a live renderer, the page probes its main frame's render
// thread; a probe unanswered for the hang timeout reports OnRendererUnresponsive, its late answer
// OnRendererResponsive.
//
// Ownership: owned by whoever made it (the embedder's window or view); the context outlives it.
// Threading: UI thread.
#ifndef ENGINE_CONTENT_PAGE_CONTENTS_H_
#define ENGINE_CONTENT_PAGE_CONTENTS_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/file_path.h"
#include "engine/base/observer_list.h"
#include "engine/base/supports_user_data.h"
#include "engine/base/time.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/capture_handle_config.h"
#include "engine/content/child_process_termination_info.h"
#include "engine/content/find_options.h"
#include "engine/content/frame_host.h"
#include "engine/content/fullscreen_options.h"
#include "engine/content/navigation_controller.h"
#include "engine/content/open_url_params.h"
#include "engine/content/page_contents_view.h"
#include "engine/content/pointer_lock_result.h"
#include "engine/content/renderer_interfaces.h"
#include "engine/content/renderer_preferences.h"
#include "engine/content/user_agent.h"
#include "engine/content/web_input_event.h"
#include "engine/content/web_preferences.h"
#include "engine/content/widget_host.h"
#include "engine/ui/screen.h"
#include "engine/url/url.h"

namespace content {

class BrowserContext;
class FrameHost;
class GuestDelegate;
class FrameTreeNode;
class Navigator;
class PageContentsDelegate;
class PageContentsObserver;
class PageContentsView;
class RenderProcessHost;
class WidgetHost;
class WidgetHostView;
struct WindowOpenRequest;
enum class SavePageType : int32_t;

// How long a render thread may leave the hang monitor's probe unanswered.
inline constexpr base::TimeDelta kDefaultHangTimeout = base::Seconds(15);

class PageContents : public base::SupportsUserData, public display::DisplayObserver {
 public:
  struct CreateParams {
    explicit CreateParams(BrowserContext* context) : browser_context(context) {}

    BrowserContext* browser_context;
    bool initially_hidden = false;
    // A guest page's site: its documents get a process of their own under this site.
    url::Url guest_site;
    // Painted offscreen (the embedder's view takes the frames).
    bool offscreen = false;
    // A guest page's delegate (guest_delegate.h): set for the pages of embedded guests only.
    base::WeakPtr<GuestDelegate> guest_delegate;
    // The embedder's view of the page, whose ownership passes to the page; null: the engine's
    // own, for a page that a window shows.
    PageContentsView* view = nullptr;
  };

  static std::unique_ptr<PageContents> Create(const CreateParams& params);
  explicit PageContents(const CreateParams& params);
  explicit PageContents(BrowserContext* browser_context);
  PageContents(const PageContents&) = delete;
  PageContents& operator=(const PageContents&) = delete;
  // The inner pages go first; then every observer is told and let go; the frame tree goes last.
  ~PageContents() override;

  BrowserContext* GetBrowserContext() const { return browser_context_; }
  const CreateParams& create_params() const { return create_params_; }

  PageContentsDelegate* GetDelegate() const { return delegate_; }
  void SetDelegate(PageContentsDelegate* delegate) { delegate_ = delegate; }

  // A guest page's delegate; null for other pages and once the delegate went.
  GuestDelegate* GetGuestDelegate() const { return create_params_.guest_delegate.get(); }

  // Inner pages: a page shown inside a frame of this one (an attached guest). This page owns it
  // from then on and deletes it first when it goes itself.
  void AttachInnerPageContents(std::unique_ptr<PageContents> inner, FrameHost* outer_frame);
  // Gives up `inner` (to be attached elsewhere); null when it is not an inner page of this one.
  std::unique_ptr<PageContents> DetachInnerPageContents(PageContents* inner);
  // The frame tree's part: the outer frame of node `frame_tree_node_id` is going, or shows a
  // document of its own again, so the pages it showed are detached and deleted, each told to its
  // observers as any page's end is.
  void DestroyInnerPagesAt(int frame_tree_node_id);
  // The page's renderer laid out the element of `frame` (one of this page's frames) at `rect` of
  // the page's main view. A page attached into that frame moves its view there: its origin is
  // this page's view's origin moved by `rect`'s, so that the two views' origins differ by the
  // frame's place in this page.
  void SetFrameRect(FrameHost* frame, const gfx::Rect& rect);
  // The page whose frame shows this one; null when it is not attached.
  PageContents* GetOuterPageContents() const { return outer_page_.get(); }
  // The node of the outer page's frame that shows this page; -1 when it is not attached.
  int GetOuterFrameTreeNodeId() const { return outer_node_id_; }
  std::vector<PageContents*> GetInnerPageContents() const;

  NavigationController& GetController() { return *controller_; }
  // The page's view, and the widget of its main frame with that widget's view (null once the
  // view was destroyed).
  PageContentsView* GetView() const { return view_.get(); }
  WidgetHost* GetMainWidgetHost() const { return widget_host_.get(); }
  WidgetHostView* GetMainWidgetHostView() const;
  FrameTreeNode* GetRootNode() const { return root_.get(); }
  // The current host of the main frame.
  FrameHost* GetPrimaryMainFrame() const;
  // Every current frame host, parents first.
  void ForEachFrameHost(const base::RepeatingCallback<void(FrameHost*)>& callback);
  // The frame of `frame_tree_node_id` in this page, or null.
  FrameTreeNode* FindNode(int frame_tree_node_id) const;

  // The title of the shown entry (the URL's text when the document set none).
  std::u16string GetTitle() const;
  const url::Url& GetLastCommittedURL() const;
  // The pending entry's URL while a navigation is pending, else the last committed one.
  url::Url GetVisibleURL() const;
  // The main document's MIME type.
  const std::string& GetContentsMimeType() const { return contents_mime_type_; }
  bool IsLoading() const { return is_loading_; }
  // True between a navigation's start and its response.
  bool IsWaitingForResponse() const;
  // Stops every navigation in progress (they finish as aborted) and the loading of the page.
  void Stop();

  // The renderer of the main frame ended and no document replaced it yet.
  bool IsCrashed() const { return crashed_status_ != TerminationStatus::kStillRunning; }
  TerminationStatus GetCrashedStatus() const { return crashed_status_; }
  int GetCrashedErrorCode() const { return crashed_error_code_; }

  // Visibility; the main widget's view shows and hides with the page.
  void WasShown();
  void WasHidden();
  bool IsHidden() const { return hidden_; }

  // Closing: runs the main frame's beforeunload handlers; when they ask to stay, the delegate's
  // before-unload dialog decides (RunBeforeUnloadDialog). The answer goes to the delegate
  // (BeforeUnloadFired) and, when the page stays, the observers (BeforeUnloadDialogCancelled).
  // When the unload proceeds, runs pagehide and unload, then asks the delegate to close the page
  // (CloseContents). Without a live renderer the page closes at once.
  void ClosePage();
  // Only the beforeunload step: `callback` gets the page's answer (true: proceed).
  void DispatchBeforeUnload(base::OnceCallback<void(bool proceed)> callback);
  // Whether the document has beforeunload or unload listeners.
  bool NeedToFireBeforeUnloadOrUnload() const;

  // Opens `params` through the delegate (OpenURLFromTab); answers the page that loads it, or null
  // (no delegate, or it opened nothing).
  PageContents* OpenURL(const OpenURLParams& params);

  // Full screen and locks. The delegate decides (page_contents_delegate.h); these tell the page.

  // The embedder's window changed: every frame learns whether the page is in full screen now
  // (the delegate's IsFullscreenForTabOrPending). A pending requestFullscreen() resolves or
  // rejects with it; once the page is in full screen, the observers hear which frame asked for it
  // (DidAcquireFullscreen).
  void SynchronizeVisualProperties();
  // What the page's media queries answer from: the main widget's view size, the primary
  // display's scale, and the page's preferences (GetWebPreferences()).
  mojom::MediaValues GetMediaValues();
  // Sends GetMediaValues() to every live frame of the page.
  void SendMediaValues();

  // display::DisplayObserver: a display's scale may have changed.
  void OnDisplaysChanged() override;
  // Takes the page out of full screen (the delegate's ExitFullscreenModeForTab), then tells it.
  void ExitFullscreen();
  bool IsFullscreenForCurrentTab() const;
  // The answer to the delegate's RequestPointerLock; kSuccess locks the pointer for the frame
  // that asked.
  void GotResponseToPointerLockRequest(PointerLockResult result);
  // Ends the page's pointer lock (the engine's escape); the page hears pointerlockchange.
  void LostPointerLock();
  bool HasPointerLock() const { return pointer_locked_; }
  // The answer to the delegate's RequestKeyboardLock.
  void GotResponseToKeyboardLockRequest(bool allowed);
  bool HasKeyboardLock() const { return keyboard_locked_; }

  // Input from the embedder's window, to the page's main frame.

  // Offered to the delegate first (PreHandleKeyboardEvent), then to the page, then, unless the
  // page prevented its default, back to the delegate (HandleKeyboardEvent).
  void ForwardKeyboardEvent(const NativeWebKeyboardEvent& event);
  // A wheel the page leaves unhandled with the control key held asks the delegate to zoom
  // (ContentsZoomChange; towards the page's top zooms in).
  void ForwardWheelEvent(const WebMouseWheelEvent& event);
  // Mouse events reach the document as DOM events (widget_host.h).
  void ForwardMouseEvent(const WebMouseEvent& event);

  // Find in page: the main frame's document is searched; replies go to the delegate (FindReply).
  void Find(int request_id, const std::u16string& search_text, const FindOptions& options);
  void StopFinding(StopFindAction action);

  // Editing, in the main frame's document (the frame that takes the page's input in this model):
  // each command acts on the document's focused text field, else on its selection, as the user's
  // own command would. Copy and cut put what they copied on this thread's clipboard; paste takes
  // the clipboard's text. `text` is what replace, replace-misspelling and insert-text put in
  // place of the selection.
  void ExecuteEditCommand(mojom::EditCommand command, std::u16string text = std::u16string());
  // Moves the selection's start and end by that many characters (negative: backwards).
  void AdjustSelection(int32_t start_adjust, int32_t end_adjust);

  // The frame whose window.open() made this page (its current host: the link stays across the
  // opener's process swaps), while it lives; null otherwise, and for a page opened with noopener.
  FrameHost* GetOpener() const;
  FrameTreeNode* GetOpenerNode() const;
  // The pages this page's frames opened with window.open() that still live, in opening order;
  // those opened with noopener are not among them (opener_group.h).
  std::vector<PageContents*> GetOpenedPages() const;
  // Whether a window.open() of another page made this page: such a page's opener may close it.
  bool WasOpenedByScript() const { return opened_by_script_; }
  // Whether the page asked its delegate to close it (its script's window.closed is true then).
  bool IsCloseRequested() const { return close_requested_; }

  // Saves the shown document to `main_file` (a complete save also makes `resources_dir`) as one
  // download item of the context's download manager (download_manager.h), announced to the
  // manager's observers before this returns. False when there is nothing to save: no committed
  // document, an empty file path, an unknown type, or a manager that shut down.
  bool SavePage(const base::FilePath& main_file,
                const base::FilePath& resources_dir,
                SavePageType type);

  // The user agent the page's requests and navigator carry instead of the context's (an empty
  // text: none), with the client-hints record that goes with it. `override_in_new_tabs`: the pages
  // that this one opens start with the same override.
  const UserAgentOverride& GetUserAgentOverride() const { return user_agent_override_; }
  void SetUserAgentOverride(UserAgentOverride user_agent, bool override_in_new_tabs) {
    user_agent_override_ = std::move(user_agent);
    override_user_agent_in_new_tabs_ = override_in_new_tabs;
  }
  bool ShouldOverrideUserAgentInNewTabs() const { return override_user_agent_in_new_tabs_; }
  // What the page's media layer reports: whether the page makes sound now, and its media
  // elements starting and stopping to play. The stand-in's pages have no media elements: only
  // tests report these. Each change is told to the observers; reporting the same state again is no
  // change.
  bool IsCurrentlyAudible() const { return audible_; }
  void SetAudible(bool audible);
  void NotifyMediaPlaying(bool playing);
  // The page's muted setting: kept across navigations, a muted page's sound is silenced whatever
  // it plays (its audible state still says whether it plays sound).
  void SetAudioMuted(bool muted) { audio_muted_ = muted; }
  bool IsAudioMuted() const { return audio_muted_; }

  // The theme colour of the main frame's document, as its renderer reports it; none when the
  // document names none. A change is told to the observers.
  std::optional<uint32_t> GetThemeColor() const { return theme_color_; }
  void SetThemeColor(std::optional<uint32_t> argb);

  // A plug-in process at `plugin_path` that served the page crashed: the observers are told.
  void NotifyPluginCrashed(const base::FilePath& plugin_path, int plugin_pid);

  // What the page lets its capturers learn of it (capture_handle_config.h), as its main
  // document set it; a new main document starts without one.
  const CaptureHandleConfig& GetCaptureHandleConfig() const { return capture_handle_config_; }
  void SetCaptureHandleConfig(CaptureHandleConfig config) {
    capture_handle_config_ = std::move(config);
  }

  // The page's own widget took or lost the input focus: the observers are told.
  void NotifyFocusChanged(bool focused);

  // The client hints beside GetUserAgent(): the override's record where the override carries
  // one, else the browser client's.
  UserAgentMetadata GetUserAgentMetadata() const;
  // What the page's requests send and its documents' navigator.userAgent says, so that a
  // server and the page never see two agents: the override where one is set, else the browser
  // client's; empty when neither has one (the request then goes without the header).
  std::string GetUserAgent() const;

  // The colour the page's documents are drawn on where they leave the background unset (ARGB);
  // none: the engine's default, opaque white.
  void SetPageBaseBackgroundColor(std::optional<uint32_t> color) { base_background_color_ = color; }
  const std::optional<uint32_t>& GetPageBaseBackgroundColor() const {
    return base_background_color_;
  }

  // The colour the main document reports it is drawn on (ARGB); none until it reports one.
  const std::optional<uint32_t>& GetBackgroundColor() const { return background_color_; }

  // A new document of the main frame takes the keyboard focus: the page's main widget gets it.
  // TODO: the document's first focusable element, once documents have a focus order.
  void SetInitialFocus();

  // Preferred-size mode: the renderer reports the size the document would like as it changes.
  // TODO: the renderer's reports, once documents are laid out.
  void EnablePreferredSizeMode() { preferred_size_mode_ = true; }
  bool IsPreferredSizeModeEnabled() const { return preferred_size_mode_; }
  // The size the document would like; empty until the renderer reports one.
  const gfx::Size& GetPreferredSize() const { return preferred_size_; }

  // The part of the page's window that the window's caption buttons cover, in window
  // coordinates; empty while none do. TODO: sent to the page's renderers, once documents expose
  // the area to their script.
  void UpdateWindowControlsOverlay(const gfx::Rect& area) { window_controls_overlay_ = area; }
  const gfx::Rect& window_controls_overlay() const { return window_controls_overlay_; }

  // The user's settings the page's renderers are told (renderer_preferences.h); the embedder
  // fills them and then asks for them to be sent on.
  RendererPreferences* GetMutableRendererPrefs() { return &renderer_prefs_; }
  // TODO: send the preferences to the page's renderers, once they read them.
  void SyncRendererPrefs() {}

  // The page's engine preferences (web_preferences.h): the engine's defaults as the embedder
  // overrides them (ContentBrowserClient::OverrideWebPreferences), computed on first use and
  // again after every document that the main frame commits, so that they follow the origin the
  // page shows.
  const WebPreferences& GetWebPreferences();
  // Asks the embedder again at once.
  void NotifyPreferencesChanged();

  // How long the hang monitor waits; tests shorten it (testing/page_contents_testing.h).
  base::TimeDelta hang_timeout() const { return hang_timeout_; }

  // For tests: whether any observer follows the page.
  bool HasObserversForTesting() const { return !observers_.empty(); }

  // The engine's own reports, from the navigator and the render process hosts.
  base::ObserverList<PageContentsObserver>& observers() { return observers_; }
  Navigator& navigator() { return *navigator_; }
  void SetIsLoading(bool loading);
  void SetContentsMimeType(std::string mime_type) { contents_mime_type_ = std::move(mime_type); }
  void SetMainFrameUnloadHandlers(bool before_unload, bool unload);
  void OnRenderProcessGone(RenderProcessHost* process, const ChildProcessTerminationInfo& info);
  void ClearCrashed() {
    crashed_status_ = TerminationStatus::kStillRunning;
    crashed_error_code_ = 0;
  }
  void UpdateTitle(FrameHost* frame_host, std::u16string title);
  // The main document's report; observers hear of a change (OnBackgroundColorChanged).
  void OnBackgroundColorChanged(uint32_t argb);
  void StartHangMonitor();
  void set_hang_timeout(base::TimeDelta timeout) { hang_timeout_ = timeout; }
  // A script dialog of the page waits for its answer: the render thread is blocked on purpose, and
  // the hang monitor does not count it as a hang.
  void DialogOpened() { ++open_dialogs_; }
  void DialogClosed() { --open_dialogs_; }
  base::WeakPtr<PageContents> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }
  // A frame's requests (from its render process host).
  void OnEnterFullscreen(FrameHost* frame, const FullscreenOptions& options);
  void OnExitFullscreen(FrameHost* frame);
  void OnRequestPointerLock(FrameHost* frame, bool user_gesture, bool last_unlocked_by_target);
  void OnUnlockPointer(FrameHost* frame);
  void OnRequestKeyboardLock(FrameHost* frame, bool esc_key_locked);
  void OnCancelKeyboardLock(FrameHost* frame);
  // window.open() of `opener`: a frame of the name it asks for is navigated when the opener's
  // group has one, else a new page is made when the browser client allows it (CanCreateWindow),
  // the delegate does not make it itself (IsPageContentsCreationOverridden) and it keeps the
  // page (PageContentsCreated, then AddNewContents). Answers the frame tree node id of the window
  // that the opener's script may reach, or -1 (nothing opened, or noopener).
  int OnCreateNewWindow(FrameHost* opener, const WindowOpenRequest& request);
  // The page asks its delegate to close it (window.close(), or the unload of ClosePage()).
  void OnCloseRequested();
  void OnFindReply(FrameHost* frame,
                   int request_id,
                   int number_of_matches,
                   const gfx::Rect& selection_rect,
                   int active_match_ordinal,
                   bool final_update);

 private:
  friend void AllowFileAccessFromFilesForTesting(PageContents* page);

  friend class PageContentsObserver;
  // Through PageContentsObserver::Observe().
  void AddObserver(PageContentsObserver* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(PageContentsObserver* observer) { observers_.RemoveObserver(observer); }

  void ProbeRenderer();
  void OnProbeAnswered(int probe);
  void OnProbeTimedOut(int probe);
  // The beforeunload handlers' answer: a request to stay goes to the before-unload dialog.
  void AnswerBeforeUnload(bool proceed);
  void FinishClosing(bool proceed);
  // window.open() of a name that `named` (a frame of the opener's group) has: loads the URL there.
  int NavigateNamedWindow(FrameHost* opener,
                          FrameTreeNode* named,
                          const WindowOpenRequest& request);

  BrowserContext* const browser_context_;
  const CreateParams create_params_;
  PageContentsDelegate* delegate_ = nullptr;
  base::ObserverList<PageContentsObserver> observers_;
  std::unique_ptr<NavigationController> controller_;
  std::unique_ptr<Navigator> navigator_;
  std::unique_ptr<FrameTreeNode> root_;
  std::unique_ptr<PageContentsView> view_;
  std::unique_ptr<WidgetHost> widget_host_;
  std::string contents_mime_type_;
  bool audible_ = false;
  bool audio_muted_ = false;
  std::optional<uint32_t> theme_color_;
  CaptureHandleConfig capture_handle_config_;
  UserAgentOverride user_agent_override_;
  bool override_user_agent_in_new_tabs_ = false;
  std::optional<uint32_t> base_background_color_;
  std::optional<uint32_t> background_color_;
  bool preferred_size_mode_ = false;
  gfx::Size preferred_size_;
  gfx::Rect window_controls_overlay_;
  RendererPreferences renderer_prefs_;
  std::unique_ptr<WebPreferences> web_prefs_;
  // AllowFileAccessFromFilesForTesting(): kept by the pages it opens too.
  bool file_access_from_files_for_testing_ = false;
  bool is_loading_ = false;
  bool hidden_;
  bool has_before_unload_handler_ = false;
  bool has_unload_handler_ = false;
  bool closing_ = false;
  TerminationStatus crashed_status_ = TerminationStatus::kStillRunning;
  int crashed_error_code_ = 0;
  base::TimeDelta hang_timeout_ = kDefaultHangTimeout;
  bool hang_monitor_running_ = false;
  int probe_ = 0;
  bool probe_outstanding_ = false;
  bool unresponsive_ = false;
  int open_dialogs_ = 0;
  // The node of the opener frame; -1: none.
  int opener_node_id_ = -1;
  bool opened_by_script_ = false;
  bool close_requested_ = false;
  std::vector<base::WeakPtr<PageContents>> opened_pages_;
  // Moves `inner`'s view to the place of its outer frame, when the frame reported one.
  void PlaceInnerPage(PageContents* inner);

  std::vector<std::unique_ptr<PageContents>> inner_pages_;
  base::WeakPtr<PageContents> outer_page_;
  int outer_node_id_ = -1;
  // The frame whose full-screen request waits until the page is in full screen.
  GlobalFrameId fullscreen_request_frame_;
  // The frame whose pointer-lock or keyboard-lock request waits for the delegate, or holds it.
  GlobalFrameId pointer_lock_frame_;
  bool pointer_locked_ = false;
  GlobalFrameId keyboard_lock_frame_;
  bool keyboard_locked_ = false;
  base::WeakPtrFactory<PageContents> weak_factory_{this};
};

}  // namespace content

#endif  // ENGINE_CONTENT_PAGE_CONTENTS_H_
