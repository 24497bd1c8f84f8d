// ContentsObjectImpl: the main process's script object of one page contents (a page below): the
// object that the main script sees for the page, at most one per page.
//
// Three ways make one:
//   - from a script options dictionary (the script's constructor; windows and views through
//     OptionsGetContentsObject): MakeFromOptions, which makes the page;
//   - with an explicit kind, for a page that the engine made as the child of another page:
//     CreateWithKind;
//   - by adoption, for a page that the engine made by itself, the first time native code needs
//     its script object: FromOrCreate.
// Each registers the object in ContentsIdMap under a new id and links it to its page (page user
// data), so that FromPage() finds it. Right after construction the object's script object gets a
// call of kContentsInitMethodName (the script layer's initialiser).
//
// The object observes its page and turns what the page reports into events on its script object
// (contents_names.h has every name; docs/api/contents.md every argument). It is the page's
// delegate whenever it has a DevTools host, that is for every object but an adopted kind-3 one.
// The DevTools host (PageDevTools) owns the page; an adopted kind-3 object owns nothing.
//
// Life:
//   made -> page gone (PageDestroyed: out of the id map, the wrapper reads as destroyed, the
//   "destroyed" event) -> destroy requested (Destroy: at once for kind 4 and after shutdown, else
//   from a posted task) -> torn down (the destructor; the page goes with the DevTools host).
// Besides Destroy, the collector freeing the wrapper (a kind-0 wrapper is pinned) and the exit
// clean-up list tear an object down.
//
// Ownership: once bound, the wrapper owns the object (WrappedNativeObject). Threading: UI thread
// of the main process, in the main isolate.
#ifndef SRC_API_CONTENTS_OBJECT_IMPL_H_
#define SRC_API_CONTENTS_OBJECT_IMPL_H_

#include <v8.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/observer_list.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/find_options.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents_delegate.h"
#include "engine/content/page_contents_observer.h"
#include "engine/content/renderer_interfaces.h"
#include "engine/content/widget_host.h"
#include "engine/v8/converter.h"
#include "engine/v8/wrapper_info.h"
#include "src/api/contents_names.h"
#include "src/bindings/exit_cleanup_object.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/browser/contents_object.h"
#include "src/browser/contents_object_observer.h"
#include "src/browser/exclusive_access_manager.h"
#include "src/services/page_devtools.h"
#include "src/ui/contents_flag_source.h"

namespace content {
class NavigationEntry;
}

namespace gfx {
class MultiScaleImage;
}

namespace v8_helpers {
class Arguments;
}

namespace brindlex {

class FrameCaptureSink;
class GuestContentsDelegate;
class HostWindow;
class OffscreenContentsView;
class OffscreenHostView;
class PageZoomController;
class ScriptDialogManager;
class SessionContext;

class ContentsObjectImpl : public ContentsObject,
                           public WrappedNativeObject,
                           public ExitCleanupObject,
                           public content::PageContentsObserver,
                           public content::PageContentsDelegate,
                           public content::WidgetInputObserver,
                           public PageDevToolsViewDelegate,
                           public PageDevToolsHostDelegate,
                           public ContentsFlagSource {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kContentsTypeName};

  // An object and its script object; both empty when none could be made.
  struct Created {
    v8::Local<v8::Object> wrapper;
    ContentsObjectImpl* object = nullptr;
  };

  // The class template (inherits the event emitter's); needs the emitter prototype.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  // Makes an object and its page from `options`; the caller binds it (to a constructor's
  // receiver, or a new wrapper through BindNewWrapper) and then calls RunScriptInitializer().
  // Null, with the error text in `error`, for options that ask for a webview without a live
  // embedder.
  static std::unique_ptr<ContentsObjectImpl> MakeFromOptions(v8::Isolate* isolate,
                                                             const ScriptDictionary& options,
                                                             std::string* error);
  // MakeFromOptions, a new wrapper and the initialiser; empty with `error` set on refusal.
  static Created CreateFromOptions(v8::Isolate* isolate,
                                   const ScriptDictionary& options,
                                   std::string* error);
  // For a page the engine made as the child of another page; the object owns it.
  static Created CreateWithKind(v8::Isolate* isolate,
                                std::unique_ptr<content::PageContents> page,
                                ContentsKind kind);
  // The page's linked object, else a new adopted one: kind 0 for a page that the extension layer
  // marks as its background page (pinned, with a DevTools host), kind 3 for any other.
  static Created FromOrCreate(v8::Isolate* isolate, content::PageContents* page);
  // The contents object that a window's options name under kContentsOptionPrivateKey (the
  // options then merge into its page's web settings), else a new one from the options.
  static Created OptionsGetContentsObject(v8::Isolate* isolate,
                                          const ScriptDictionary& options,
                                          std::string* error);

  // The page's linked object; null for a null page, none or a dead link. Never makes one.
  static ContentsObjectImpl* FromPage(content::PageContents* page);
  // The object of `id`; null for unknown ids and objects whose page went.
  static ContentsObjectImpl* Lookup(int32_t id);
  static std::vector<ContentsObjectImpl*> ListAll();
  // Destroys `object` at once (after shutdown; kind 4) or from a posted task.
  static void Destroy(ContentsObjectImpl* object);

  ContentsObjectImpl(const ContentsObjectImpl&) = delete;
  ContentsObjectImpl& operator=(const ContentsObjectImpl&) = delete;
  // The teardown.
  ~ContentsObjectImpl() override;

  // Binds to a new wrapper of the class; empty when none can be made.
  v8::Local<v8::Object> BindNewWrapper(v8::Isolate* isolate);
  // Calls kContentsInitMethodName on the script object; an exception is the script runtime's
  // uncaught exception and is not rethrown.
  void RunScriptInitializer();

  int32_t id() const { return id_; }
  ContentsKind kind() const { return kind_; }
  bool IsOffscreen() const { return kind_ == ContentsKind::kOffscreen; }
  // The page; null once it went.
  content::PageContents* page() const { return page_.get(); }
  content::FrameHost* MainFrame() const;
  int MainFrameProcessId() const;
  ContentsObjectImpl* embedder() const { return embedder_.get(); }
  // Kind 4: attaches the page into the frame of `embedder_page` that has `frame_routing_id` (in
  // the process of that page's main frame); the embedder page owns the page from then on. Nothing
  // for other kinds, or when no such frame lives.
  void AttachToFrame(content::PageContents* embedder_page, int frame_routing_id);
  bool attached() const { return attached_; }
  GuestContentsDelegate* guest_delegate() const { return guest_delegate_.get(); }
  bool pinned() const { return !pin_.IsEmpty(); }
  // Holds the wrapper strongly until the page goes (every wrapper is held so once it is bound).
  void PinWrapperWhilePageLives();
  bool devtools_allowed() const { return devtools_allowed_; }
  PageDevTools* devtools() const { return devtools_.get(); }
  bool html_fullscreen() const { return html_fullscreen_; }
  bool native_fullscreen() const { return native_fullscreen_; }
  base::WeakPtr<ContentsObjectImpl> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  // The DevTools panel that shows this page's DevTools laid itself out again: tells the
  // observers.
  void NotifyContentsObservers();
  void AddContentsObserver(ContentsObjectObserver* observer) { observers_.AddObserver(observer); }
  void RemoveContentsObserver(ContentsObjectObserver* observer) {
    observers_.RemoveObserver(observer);
  }

  // Page settings.
  // False, and the page's agent unchanged, for a text holding CR, LF or NUL: no request could
  // send it.
  bool SetUserAgent(const std::string& user_agent);
  void SetThrottling(bool allowed);
  // With kWaitForBeforeUnloadKey true (and handlers on the page) the page runs its before-unload
  // handlers first; else it closes at once.
  void Close(const std::optional<ScriptDictionary>& options);
  // The window that shows the page acts for the user in it (a user activation of the main
  // frame), so that what the page may do only for the user, such as asking to stay before it
  // unloads, it may do now.
  void PageViewUpdate();
  void SetOwnerWindow(HostWindow* window);
  void AttachOwnerWindow(content::PageContents* page, HostWindow* window);
  HostWindow* owner_window() const;
  // Keeps `settings` (replacing earlier ones) as the web settings of the next page that this
  // page opens; that page's creation takes them.
  void SetPendingChildSettings(const ScriptDictionary& settings);
  // A frame of this page asks for a new window that nothing made (the application object's
  // window-creation query): emits kOpenWindowEvent with (URL, frame name, disposition name,
  // features, referrer, post body).
  void EmitNewWindowRequest(const url::Url& url,
                            const std::string& frame_name,
                            ui::WindowOpenDisposition disposition,
                            const std::string& features,
                            const content::Referrer& referrer,
                            const std::string& post_body);
  // Sets up the view of a new render frame (background colour, throttling).
  void PrepareFrameView(content::FrameHost* frame);

  // Offscreen painting (kind 5; every other kind does nothing, answers false or 0): the page's
  // view (null for other kinds) and its painting switch and frame rate.
  OffscreenContentsView* OffscreenViewGet() const;
  OffscreenHostView* OffscreenPageViewGet() const;
  void StartPainting();
  void StopPainting();
  bool IsPainting() const;
  void SetFrameRate(int32_t frame_rate);
  int32_t GetFrameRate() const;
  // A whole new frame: kind 5 through the page's offscreen view; others repaint the owner window.
  void Invalidate();
  // A synthetic input event from `value` (input_event_converter.h) for the page's main widget:
  // kind 5 routes mouse and wheel events through its offscreen view; keyboard events always go
  // to the widget. False, sending nothing, when `value` is not an event.
  bool SendInputEvent(v8::Isolate* isolate, v8::Local<v8::Value> value);

  // Page operations (contents_page_operations.cc). Each does nothing (or answers false, 0, an
  // empty text) once the page is gone.

  // Loads `url` into the page with the load options (kLoadReferrerKey and the others of
  // contents_names.h). A URL that is invalid or too long, or a load while the page goes to an
  // entry of its history, is no load: kDidFailLoadEvent says why (ERR_INVALID_URL, ERR_FAILED).
  // A bad option throws a TypeError through `thrower` and loads nothing.
  void LoadUrl(v8::Isolate* isolate, const std::string& url, const ScriptDictionary& options);
  // The load failure event of a load that never started: (code, its text, the URL, main frame).
  void EmitLoadFailure(int error_code, const std::string& url);
  std::string GetUrl() const;
  std::u16string GetTitle() const;
  bool IsLoading() const;
  bool IsLoadingMainFrame() const;
  bool IsWaitingForResponse() const;
  void Stop();
  void Reload();
  void ReloadIgnoringCache();
  // downloadURL(url[, {headers}]): a download of `url` in the page's session, for the page; the
  // session's will-download names this object. A URL that does not parse, or headers that are
  // not all texts, throw a TypeError through `args` and download nothing.
  void DownloadUrl(v8_helpers::Arguments* args, const std::string& url);
  // History: each move first asks whether it can, and does nothing when it cannot.
  bool CanGoBack() const;
  void GoBack();
  bool CanGoForward() const;
  void GoForward();
  bool CanGoToOffset(int32_t offset) const;
  void GoToOffset(int32_t offset);
  bool CanGoToIndex(int32_t index) const;
  void GoToIndex(int32_t index);
  int32_t GetActiveIndex() const;
  void ClearHistory();
  int32_t GetEntryCount() const;
  // { url, title } of the history entry at `index`; null out of range.
  v8::Local<v8::Value> GetHistoryEntry(v8::Isolate* isolate, int32_t index) const;
  bool IsCrashed() const;
  void ForcefullyCrashRenderer();
  // The operating system's id of the main frame's renderer process; 0 without one.
  int32_t GetOsProcessId() const;
  bool IsSameContents(ContentsObjectImpl* other) const { return other && other->id() == id_; }
  // The page's own agent: its override, else the browser client's.
  std::string GetUserAgent() const;
  void SetAudioMuted(bool muted);
  bool IsAudioMuted() const;
  bool IsCurrentlyAudible() const;
  // findInPage(text, options): the request id (1, 2, ... for accepted searches); an empty text
  // throws kFindEmptyTextError and answers 0. Replies come as kFoundInPageEvent.
  int32_t FindInPage(v8_helpers::Arguments* args);
  void StopFindInPage(content::StopFindAction action);
  // Editing commands on the page's focused text field, else its selection
  // (content::PageContents::ExecuteEditCommand); `text` for those that put text in place.
  void ExecuteEditCommand(content::mojom::EditCommand command,
                          std::u16string text = std::u16string());
  // adjustSelection({start, end}): moves the selection's ends by that many characters; keys that
  // are missing, or an argument that is no object, move nothing.
  void AdjustSelection(v8_helpers::Arguments* args);
  // insertText(text): a promise, resolved once the text is sent to take the selection's place.
  v8::Local<v8::Promise> InsertText(v8::Isolate* isolate, const std::u16string& text);
  // insertCSS(css[, {cssOrigin}]): a promise of the key of the style sheet added to the main
  // frame's document (rejected without a main frame); removeInsertedCSS(key) a promise resolved
  // once the removal is sent.
  v8::Local<v8::Value> InsertCss(v8_helpers::Arguments* args);
  v8::Local<v8::Promise> RemoveInsertedCss(v8::Isolate* isolate, const std::string& key);
  void Focus();
  bool IsFocused() const;
  // Zoom: levels are the engine's (0 is 100 %); a level set for a page is kept for its host, so
  // every page of that host follows it.
  void SetZoomLevel(double level);
  double GetPageZoomLevel() const;
  // A factor at or below 0, or NaN, throws a RangeError.
  void SetZoomFactor(v8::Isolate* isolate, double factor);
  double GetZoomFactor() const;
  // DevTools (nothing for kind 3 or when DevTools is not allowed).
  void OpenDevTools(v8_helpers::Arguments* args);
  void CloseDevTools();
  bool IsDevToolsOpened() const;
  bool IsDevToolsFocused() const;
  std::u16string GetDevToolsTitle() const;
  void SetDevToolsTitle(const std::u16string& title);
  void ToggleDevTools();
  void InspectElement(int32_t x, int32_t y);
  // capturePage([rect]): a promise of the page's image (its view's size, or the rectangle's).
  v8::Local<v8::Promise> CapturePage(v8_helpers::Arguments* args);
  bool IsBeingCaptured() const;
  // beginFrameSubscription([onlyDirty], callback): every frame the page's view shows reaches the
  // callback as (image, rectangle), replacing an earlier subscription; endFrameSubscription()
  // ends it.
  void BeginFrameSubscription(v8_helpers::Arguments* args);
  void EndFrameSubscription();
  void OnSubscribedFrame(const gfx::MultiScaleImage& image, const gfx::Rect& rect);
  // A promise of the renderer's memory figures (kilobytes): rejected without a renderer.
  v8::Local<v8::Promise> GetProcessMemoryInfo(v8::Isolate* isolate);
  // The web setting kWebSettingsIgnoreMenuShortcutsKey of the page.
  void SetIgnoreMenuShortcuts(bool ignore);
  // The script object of the window that shows the page; null without a live one.
  v8::Local<v8::Value> GetOwnerWindowObject(v8::Isolate* isolate) const;
  // The web preferences last applied to the page, as given (what converts of them); null when
  // the page has no settings record.
  v8::Local<v8::Value> GetLastWebPreferences(v8::Isolate* isolate) const;
  // The scripts that run in the page before its own: its preload, when it has one.
  std::vector<std::string> GetPreloadPaths() const;
  // startDrag({file | files, icon}): a drag of local files from the page's view, showing the
  // icon. No icon, or no file, throws an Error; an icon that is no image does nothing.
  void StartDrag(v8_helpers::Arguments* args);
  // The renderer's network settings: the IP handling policy and the UDP port range
  // ({ min, max }; a bad range throws and keeps the one before). A change reaches the renderer.
  void SetWebRtcIpHandlingPolicy(const std::string& policy);
  std::string GetWebRtcIpHandlingPolicy() const;
  void SetWebRtcUdpPortRange(v8_helpers::Arguments* args);
  v8::Local<v8::Value> GetWebRtcUdpPortRange(v8::Isolate* isolate) const;
  // `embedder`'s window becomes the window of this page.
  void SetEmbedder(ContentsObjectImpl* embedder);
  // `front_end`'s page shows this page's DevTools from now on.
  void SetDevToolsContents(ContentsObjectImpl* front_end);
  // Kind 4: attaches the page into the frame of `embedder`'s page that has `frame_routing_id`
  // (its delegate emits kDidAttachEvent); nothing for other kinds or an unknown frame.
  void AttachToIframe(ContentsObjectImpl* embedder, int32_t frame_routing_id);
  // The script objects of what the page belongs to: the session it was made in (undefined
  // without one), the page that embeds it, the page that shows its DevTools and the frame that
  // opened it (null for none).
  v8::Local<v8::Value> GetSessionObject(v8::Isolate* isolate) const;
  v8::Local<v8::Value> GetHostContents(v8::Isolate* isolate) const;
  v8::Local<v8::Value> GetDevToolsContents(v8::Isolate* isolate) const;
  v8::Local<v8::Value> GetOpenerFrame(v8::Isolate* isolate) const;
  // The page's debugger object (debugger_object.h): made on the first read, the same object for
  // the contents object's life.
  v8::Local<v8::Value> GetDebugger(v8::Isolate* isolate);

  // HTML full screen. The page's window counts as full screen when the owner window is, or while
  // the page holds HTML full screen; false without a live owner window.
  bool IsWindowFullscreen() const;
  // A frame of the page asks for full screen: the page's permission helper decides, and a grant
  // enters it (EnterFullscreenGranted), unless the owner window went meanwhile.
  void RequestFullscreen(content::FrameHost* frame, const content::FullscreenOptions& options);
  void EnterFullscreenGranted(content::GlobalFrameId frame_id,
                              const content::FullscreenOptions& options,
                              bool granted);
  // The page leaves full screen.
  void ExitFullscreen();
  // Enters or leaves HTML full screen: a window already in full screen by other means stays so
  // when the page leaves (native full screen); the web setting kWebSettingsFullscreenKeepsWindowKey
  // keeps the window out of it altogether.
  void SetHtmlFullscreen(bool fullscreen);

  // Emits `event_name` with `arguments` converted (v8_helpers::ConvertToV8); true when a
  // listener prevented it. Nothing is emitted once the object has no script object.
  template <typename... Arguments>
  bool Emit(std::string_view event_name, const Arguments&... arguments) {
    if (!CanEmit())
      return false;
    v8::HandleScope handle_scope(isolate());
    v8::Context::Scope context_scope(WrapperContext());
    return EmitValues(event_name, {v8_helpers::ConvertToV8(isolate(), arguments)...});
  }

  // ContentsObject:
  void EmitFirstLayout(content::FrameHost* frame) override;
  void UpdateDraggableRegions(content::FrameHost* frame,
                              std::vector<DraggableRegion> regions) override;
  void SetTemporaryZoom(double level) override;
  void GetZoomLevel(ZoomLevelReply reply) override;
  bool Emit(std::string_view event_name) override;
  bool EmitNavigationEvent(std::string_view event_name,
                           content::NavigationHandle* navigation) override;
  bool EmitDeviceChooserEvent(std::string_view event_name,
                              const base::Value& details,
                              content::FrameHost* frame,
                              ChooseDeviceCallback choose) override;
  bool EmitWithScriptArguments(std::string_view event_name,
                               ScriptArgumentsBuilder make_arguments) override;
  void EmitDeviceEvent(std::string_view event_name,
                       const base::Value::Dict& details,
                       content::FrameHost* frame) override;
  v8::Local<v8::Object> GetScriptObject(v8::Isolate* isolate) override;
  bool AllowsSubframeMessaging() const override;
  std::optional<bool> GetNewWindowsDisabled() const override;
  HostWindow* GetOwnerWindow() const override { return owner_window(); }
  const ScriptDialogWebSettings* GetDialogWebSettings() const override;
  std::optional<SuggestionPopupPlacement> PlaceSuggestionPopup(
      const gfx::RectF& element_bounds) const override;
  bool IsBeingDestroyed() const override { return being_destroyed_; }

  // ContentsFlagSource:
  bool ContentsFlagGet() const override { return throttling_; }

  // The draggable region is the union of what each frame marked, where a frame's later entries
  // add to or cut out of its earlier ones.
  bool IsDraggableAt(const gfx::Point& point) const override;

 private:
  explicit ContentsObjectImpl(ContentsKind kind);

  // Kind 5: the view that takes the page's frames, and the paint event of each frame.
  OffscreenContentsView* MakeOffscreenView(bool transparent);
  void OnOffscreenPaint(const gfx::Rect& damage, const gfx::Bitmap& bitmap);

  // The steps the three ways share after the page exists.
  void InitWithPage(std::unique_ptr<content::PageContents> page,
                    SessionContext* session,
                    const ScriptDictionary& options);
  void InitAdopted(v8::Isolate* isolate, content::PageContents* page);
  // `devtools` inspects `page` (and owns it, but for a background page).
  void AttachDevToolsHost(std::unique_ptr<PageDevTools> devtools,
                          content::PageContents* page,
                          SessionContext* session);
  void AttachZoom(content::PageContents* page, const ScriptDictionary& options);
  void LinkToPage(content::PageContents* page);
  // The contents-destroyed notification (also run by the teardown).
  void PageDestroyed();

  // Whether the object still has its script object; opens its own handle scope, since engine
  // notifications arrive outside script.
  bool CanEmit() const;
  v8::Local<v8::Context> WrapperContext() const;
  bool EmitValues(std::string_view event_name, std::vector<v8::Local<v8::Value>> arguments);
  // A device event's details as script sees them, with the frame's object in a dictionary.
  v8::Local<v8::Value> DeviceDetailsToScript(const base::Value& details, content::FrameHost* frame);
  bool EmitWithDictionary(
      std::string_view event_name,
      const std::vector<std::pair<std::string_view, v8::Local<v8::Value>>>& entries);
  void EmitTitle(content::NavigationEntry* entry);
  // The flag's change: events, the owner window's observers, the embedder and the guests.
  void UpdateHtmlFullscreen(bool fullscreen);
  void EmitFinishedNavigation(content::NavigationHandle* navigation);
  // An object that reads the frame of `frame_id` again on every read of `key`.
  void SetLazyFrameGetter(v8::Local<v8::Object> target,
                          std::string_view key,
                          content::GlobalFrameId frame_id);

  // content::PageContentsObserver:
  void RenderFrameCreated(content::FrameHost* frame_host) override;
  void RenderFrameDeleted(content::FrameHost* frame_host) override;
  void RenderFrameHostChanged(content::FrameHost* old_host, content::FrameHost* new_host) override;
  void FrameDeleted(int frame_tree_node_id) override;
  void RenderViewDeleted(int process_id) override;
  void PrimaryMainFrameRenderProcessGone(content::TerminationStatus status) override;
  void DidStartNavigation(content::NavigationHandle* navigation) override;
  void DidRedirectNavigation(content::NavigationHandle* navigation) override;
  void ReadyToCommitNavigation(content::NavigationHandle* navigation) override;
  void DidFinishNavigation(content::NavigationHandle* navigation) override;
  void NavigationEntryCommitted(const content::LoadCommittedDetails& details) override;
  void DidStartLoading() override;
  void DidStopLoading() override;
  void DOMContentLoaded(content::FrameHost* frame_host) override;
  void DidFinishLoad(content::FrameHost* frame_host, const url::Url& validated_url) override;
  void DidFailLoad(content::FrameHost* frame_host,
                   const url::Url& validated_url,
                   int error_code) override;
  void TitleWasSet(content::NavigationEntry* entry) override;
  void DidUpdateFaviconURL(content::FrameHost* frame_host,
                           const std::vector<content::FaviconURL>& candidates) override;
  void OnBackgroundColorChanged() override;
  void DidAcquireFullscreen(content::FrameHost* frame_host) override;
  void OnPageContentsFocused() override;
  void OnPageContentsLostFocus() override;
  void OnAudioStateChanged(bool audible) override;
  void MediaStartedPlaying() override;
  void MediaStoppedPlaying() override;
  void DidChangeThemeColor() override;
  void PluginCrashed(const base::FilePath& plugin_path, int plugin_pid) override;
  void PageContentsDestroyed() override;

  // content::PageContentsDelegate:
  bool DidAddMessageToConsole(content::PageContents* source,
                              int level,
                              const std::u16string& message,
                              int line,
                              const std::u16string& source_id) override;
  void RunScriptDialog(content::PageContents* source,
                       content::FrameHost* frame,
                       content::mojom::DialogKind kind,
                       const std::u16string& message,
                       const std::u16string& default_prompt,
                       DialogCallback callback) override;
  void RunBeforeUnloadDialog(content::PageContents* source,
                             content::FrameHost* frame,
                             bool is_reload,
                             DialogCallback callback) override;
  void BeforeUnloadFired(content::PageContents* source,
                         bool proceed,
                         bool* proceed_to_fire_unload) override;
  void CloseContents(content::PageContents* source) override;
  void ActivateContents(content::PageContents* source) override;
  void SetContentsBounds(content::PageContents* source, const gfx::Rect& bounds) override;
  void UpdateTargetURL(content::PageContents* source, const url::Url& url) override;
  bool HandleContextMenu(content::FrameHost* frame,
                         const content::ContextMenuParams& params) override;
  void ContentsZoomChange(bool zoom_in) override;
  void EnterFullscreenModeForTab(content::FrameHost* requesting_frame,
                                 const content::FullscreenOptions& options) override;
  void ExitFullscreenModeForTab(content::PageContents* source) override;
  bool IsFullscreenForTabOrPending(const content::PageContents* source) override;
  void RendererUnresponsive(content::PageContents* source) override;
  void RendererResponsive(content::PageContents* source) override;
  void RequestPointerLock(content::PageContents* source,
                          bool user_gesture,
                          bool last_unlocked_by_target) override;
  void RequestKeyboardLock(content::PageContents* source, bool esc_key_locked) override;
  bool CheckMediaAccessPermission(content::FrameHost* frame,
                                  const url::Origin& security_origin,
                                  content::MediaStreamType type) override;
  void RequestMediaAccessPermission(content::PageContents* source,
                                    const content::MediaStreamRequest& request,
                                    content::MediaResponseCallback callback) override;
  void RunFileChooser(content::FrameHost* frame,
                      std::shared_ptr<content::FileSelectListener> listener,
                      const content::FileChooserParams& params) override;
  void EnumerateDirectory(content::PageContents* source,
                          std::shared_ptr<content::FileSelectListener> listener,
                          const base::FilePath& directory_path) override;
  content::KeyboardEventProcessingResult PreHandleKeyboardEvent(
      content::PageContents* source,
      const content::NativeWebKeyboardEvent& event) override;
  bool HandleKeyboardEvent(content::PageContents* source,
                           const content::NativeWebKeyboardEvent& event) override;
  gfx::AcceleratedWidget GetNativeWindowHandle(content::PageContents* source) override;
  void FindReply(content::PageContents* source,
                 int request_id,
                 int number_of_matches,
                 const gfx::Rect& selection_rect,
                 int active_match_ordinal,
                 bool final_update) override;
  // New windows (contents_new_windows.cc): the creation-override query emits
  // kCreateWindowOverrideEvent (prevented: the engine makes no page); the page the engine made
  // gets the child-page record and the pending child settings; handed over, it becomes a kind-1
  // object and kDidCreateWindowEvent is emitted (prevented: the new object is destroyed); an
  // open-URL request loads into this page for the current-tab disposition, and emits
  // kOpenWindowEvent for the others.
  bool IsPageContentsCreationOverridden(content::PageContents* source,
                                        content::FrameHost* opener,
                                        const content::WindowOpenRequest& request) override;
  void PageContentsCreated(content::PageContents* source,
                           int opener_process_id,
                           int opener_routing_id,
                           const content::WindowOpenRequest& request,
                           content::PageContents* new_contents) override;
  void AddNewContents(content::PageContents* source,
                      std::unique_ptr<content::PageContents> new_contents,
                      const url::Url& target_url,
                      ui::WindowOpenDisposition disposition,
                      const gfx::Rect& initial_rect,
                      bool user_gesture,
                      bool* was_blocked) override;
  content::PageContents* OpenURLFromTab(content::PageContents* source,
                                        const content::OpenURLParams& params) override;

  // content::WidgetInputObserver: every input event that the page's widget routes to the page.
  void OnInputEvent(const content::WebInputEvent& event) override;

  // PageDevToolsViewDelegate:
  void DevToolsOpened() override;
  void DevToolsClosed() override;
  void DevToolsFocused() override;

  // PageDevToolsHostDelegate:
  void DevToolsReloadPageRequested() override;

  const ContentsKind kind_;
  const int32_t id_;
  bool throttling_ = true;
  bool devtools_allowed_ = true;
  bool attached_ = false;
  bool offscreen_ = false;
  bool html_fullscreen_ = false;
  bool native_fullscreen_ = false;
  // The frame that holds full screen.
  content::GlobalFrameId fullscreen_frame_;
  // Full screen and the locks as the page holds them, and Escape as the way out of them.
  ExclusiveAccessManager exclusive_access_;
  bool being_destroyed_ = false;
  bool page_gone_ = false;
  base::WeakPtr<ContentsObjectImpl> embedder_;
  base::WeakPtr<content::PageContents> page_;
  SessionContext* session_ = nullptr;
  // Keeps the wrapper alive while the page lives, and a background page's (kind 0) as long as the
  // object.
  v8::Global<v8::Object> pin_;
  // The DevTools front end's contents object while DevTools is open.
  v8::Global<v8::Object> devtools_page_;
  v8::Global<v8::Object> debugger_;
  v8::Global<v8::Object> pending_child_settings_;
  std::unique_ptr<PageDevTools> devtools_;
  // Kind 4 only.
  std::unique_ptr<GuestContentsDelegate> guest_delegate_;
  std::unique_ptr<ScriptDialogManager> script_dialog_manager_;
  // What GetDialogWebSettings() answered last: read from the page's web settings on each call.
  mutable ScriptDialogWebSettings dialog_web_settings_;
  PageZoomController* zoom_controller_ = nullptr;
  // findInPage's last request id: it counts the searches that were accepted.
  int32_t find_request_id_ = 0;
  // Captures in progress keep the page counted as captured.
  int32_t capturer_count_ = 0;
  // The frame subscription and its script function.
  std::unique_ptr<FrameCaptureSink> frame_capture_sink_;
  base::RepeatingCallback<void(v8::Local<v8::Value>, v8::Local<v8::Value>)> frame_subscriber_;
  base::WeakPtr<HostWindow> owner_window_;
  base::ObserverList<ContentsObjectObserver> observers_{base::ObserverListPolicy::kAll};
  // What one frame marked draggable, and the document (frame host) that marked it.
  struct FrameDraggableRegions {
    content::GlobalFrameId frame_host;
    std::vector<DraggableRegion> regions;
  };
  // By frame-tree node, so that a frame's report replaces only its own, and the regions go with
  // the document that reported them or with the frame.
  std::map<int, FrameDraggableRegions> draggable_regions_;
  base::WeakPtrFactory<ContentsObjectImpl> weak_factory_{this};
};

}  // namespace brindlex

namespace v8_helpers {

template <>
struct Converter<brindlex::ContentsKind> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, brindlex::ContentsKind kind);
};

}  // namespace v8_helpers

#endif  // SRC_API_CONTENTS_OBJECT_IMPL_H_
