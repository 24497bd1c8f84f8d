// The engine's own interfaces between the main process and a renderer process: what the main
// process asks of a renderer (mojom::Renderer) and what a renderer tells and asks the main
// process (mojom::RendererHost). Both travel on the one channel of a render process host, so the
// messages of all frames of a process keep their order with each other; frame messages name
// their frame by its routing id in that process. A message for a routing id that the receiving
// side does not know (the frame has gone) is dropped there.
//
// Where a call has an answer, the answer callback runs once, on the caller's thread; when the
// channel breaks first it is dropped unrun (navigations that waited on the renderer fail in the
// render process host's exit handling).
//
// Threading: the main process's side on its UI thread; the renderer's side on its render thread.
#ifndef ENGINE_CONTENT_RENDERER_INTERFACES_H_
#define ENGINE_CONTENT_RENDERER_INTERFACES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/ipc/endpoint_handle.h"
#include "engine/ipc/interface_endpoint_client.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/responder.h"
#include "engine/net/net_errors.h"

namespace content::mojom {

// What a renderer needs to make one frame.
struct CreateFrameParams {
  int32_t routing_id = -1;
  // -1 for a main frame.
  int32_t parent_routing_id = -1;
  int32_t frame_tree_node_id = -1;
  std::string name;
  // Initially hidden pages report "hidden" to their documents.
  bool hidden = false;
};

// What a page's media queries answer from (matchMedia): the page's viewport in CSS pixels (0 by
// 0 while the page has no view size), the display's device pixel ratio, and the page's
// preferences for dark colours and reduced motion.
struct MediaValues {
  int32_t viewport_width = 0;
  int32_t viewport_height = 0;
  float device_scale_factor = 1.0f;
  bool prefers_dark_color_scheme = false;
  bool prefers_reduced_motion = false;

  friend bool operator==(const MediaValues&, const MediaValues&) = default;
};

// A response to a navigation, and its body.
struct CommitNavigationParams {
  int64_t navigation_id = 0;
  // The URL the document commits at (after redirects).
  std::string url;
  // The origin the document gets ("null" for an opaque one).
  std::string origin;
  int32_t http_status = 200;
  std::string mime_type;
  std::string charset;
  // The document's bytes; empty for an error page, whose text the renderer makes.
  std::string body;
  // Non-zero: the navigation failed with this network error and an error page commits.
  int32_t net_error = 0;
  // The page's preferences that the renderer reads (web_preferences.h). TODO: the others, as
  // the renderer comes to read them.
  bool context_isolation = false;
  bool node_integration = false;
  bool node_integration_in_sub_frames = false;
  bool node_integration_in_worker = false;
  std::string preload_script_path;
  // The preload's text, read by the main process (a sandboxed renderer cannot open files), and
  // whether it could be read.
  bool preload_script_read = false;
  std::string preload_script_source;
  // What the document's navigator.userAgent says: the agent its page's requests send.
  std::string user_agent;
  // The colour (ARGB) the document is drawn on where it sets none: opaque white, or the page's
  // own base colour (none at all for a transparent window).
  uint32_t base_background_color = 0xFFFFFFFFu;
  MediaValues media;
};

// A console message of a page (levels as the engine's console: 0 verbose, 1 info, 2 warning,
// 3 error).
inline constexpr int32_t kConsoleLevelInfo = 1;
inline constexpr int32_t kConsoleLevelWarning = 2;
inline constexpr int32_t kConsoleLevelError = 3;
struct ConsoleMessage {
  int32_t level = 1;
  std::u16string message;
  int32_t line = 0;
  std::u16string source;
};

// The kinds of script dialog a page can open.
enum class DialogKind : int32_t { kAlert = 0, kConfirm = 1, kPrompt = 2 };

// A resource a document asks for before it goes on (a classic script's source).
struct FetchedResource {
  int32_t net_error = 0;
  int32_t http_status = 0;
  std::string mime_type;
  std::string body;
};

// A page's own request (fetch(), XMLHttpRequest), as its script checked it; the main process
// checks it again and applies the cross-origin rules to what it answers. Modes in the fetch
// standard's sense.
enum class FetchRequestMode : int32_t { kSameOrigin = 0, kNoCors = 1, kCors = 2 };
enum class FetchCredentialsMode : int32_t { kOmit = 0, kSameOrigin = 1, kInclude = 2 };
enum class FetchRedirectMode : int32_t { kFollow = 0, kError = 1, kManual = 2 };
// What the page may read of a response: all but its cookies (basic), what the server let it
// (cors), nothing (opaque, opaqueredirect).
enum class FetchResponseType : int32_t {
  kBasic = 0,
  kCors = 1,
  kOpaque = 2,
  kOpaqueRedirect = 3,
};
using HeaderList = std::vector<std::pair<std::string, std::string>>;
struct FetchRequestParams {
  // The renderer's number for the fetch, unique in its process.
  int32_t fetch_id = 0;
  std::string method = "GET";
  std::string url;
  HeaderList headers;
  std::string body;
  FetchRequestMode mode = FetchRequestMode::kCors;
  FetchCredentialsMode credentials = FetchCredentialsMode::kSameOrigin;
  FetchRedirectMode redirect = FetchRedirectMode::kFollow;
};
// The response as the page may see it: an opaque one has status 0, no headers and no body.
struct FetchResponseHead {
  int32_t fetch_id = 0;
  FetchResponseType type = FetchResponseType::kBasic;
  int32_t status = 200;
  std::string status_text;
  // The URL it came from, after the redirects it followed.
  std::string url;
  bool redirected = false;
  HeaderList headers;
};
// A synchronous request's whole answer: `net_error` non-zero for a network error (the
// cross-origin check's refusal is one).
struct FetchResult {
  int32_t net_error = 0;
  FetchResponseHead head;
  std::string body;
};

// What a page's WebSocket says or is told after it opened (RendererHost::WebSocketConnect).
enum class WebSocketEventKind : int32_t {
  // Main process → renderer: the handshake ended, `data` the server's chosen protocol.
  kOpened = 0,
  // Both ways: a message.
  kTextMessage = 1,
  kBinaryMessage = 2,
  // Main process → renderer: `code` bytes of what the page sent went out.
  kSent = 3,
  // Main process → renderer: the handshake or the connection failed (kClosed follows).
  kFailed = 4,
  // Main process → renderer: the socket ended, `code` and `data` the close code and reason;
  // kClosedUncleanly when no closing handshake ended it. Renderer → main process: close
  // with `code` (0: none) and `data` the reason.
  kClosed = 5,
  kClosedUncleanly = 6,
};
struct WebSocketEvent {
  // The renderer's number for the socket, unique in its process.
  int32_t socket_id = 0;
  WebSocketEventKind kind = WebSocketEventKind::kOpened;
  int32_t code = 0;
  std::string data;
};

// A key event for a page, as the renderer dispatches it.
struct KeyboardEventParams {
  // The engine's WebInputEvent::Type: raw key down and key down dispatch "keydown", key up
  // "keyup", char "keypress".
  int32_t type = 0;
  int32_t modifiers = 0;
  int32_t windows_key_code = 0;
  // The characters the key types.
  std::u16string text;
};

// A mouse event for a page's main frame, as the renderer dispatches it.
struct MouseEventParams {
  // The engine's WebInputEvent::Type, kMouseDown to kMouseLeave.
  int32_t type = 0;
  // WebMouseEvent::Button: -1 none, 0 left, 1 middle, 2 right.
  int32_t button = -1;
  // In the widget.
  float x = 0;
  float y = 0;
  int32_t modifiers = 0;
  int32_t click_count = 0;
};

// What a page's getUserMedia() asks for (MediaStreamType values).
struct MediaAccessParams {
  int32_t audio_type = 0;
  int32_t video_type = 0;
  bool user_gesture = false;
};

// The embedder's answer to a getUserMedia() or getDisplayMedia(): a MediaStreamRequestResult and,
// for kOk, the names of the granted devices with, beside each, the captured page's handle as a
// JSON object {origin, handle} ("origin" left out where the page does not expose it), or an empty
// text where the device carries none.
struct MediaAccessAnswer {
  int32_t result = 0;
  std::vector<std::string> devices;
  std::vector<std::string> capture_handles;
};

// A page's navigator.mediaDevices.setCaptureHandleConfig(), as its script checked it; the main
// process checks it again.
struct CaptureHandleConfigParams {
  bool expose_origin = false;
  std::u16string capture_handle;
  // Serialised origins, or the one text "*" for every origin.
  std::vector<std::string> permitted_origins;
};

// What a file input's chooser asks for.
struct FileChooserRequest {
  // FileChooserParams::Mode.
  int32_t mode = 0;
  std::u16string title;
  std::string default_file_name;
  std::vector<std::u16string> accept_types;
};

// A window.open() request.
struct CreateNewWindowParams {
  std::string url;
  std::string frame_name;
  std::string features;
  // ui::WindowOpenDisposition.
  int32_t disposition = 0;
  bool user_gesture = false;
};

// A new child frame, as the main process made it (CreateChildFrame).
struct ChildFrame {
  // -1: refused.
  int32_t routing_id = -1;
  int32_t frame_tree_node_id = -1;
  // The URL of the document that session history keeps for the frame; empty: it loads its own
  // src.
  std::string history_url;
};

// A window's postMessage() to a window of another page, as the main process passes it on. Windows
// of other pages are named by the frame tree node id of their frame (never reused, kept across
// process swaps); -1: none.
struct WindowMessage {
  // Towards the main process: the window it is for; towards a renderer: the window it came from.
  int32_t node_id = -1;
  // Towards the main process: the target origin the sender gave ("*" for any, else a serialised
  // origin); towards a renderer: the sender's origin, as the main process knows it.
  std::string origin;
  // The message, in the script engine's serialisation.
  std::string data;
  // The message ports its transfer list handed over, in order (the recipient's event.ports).
  std::vector<ipc::MessagePortDescriptor> ports;
};

// A find request's options (FindOptions).
struct FindParams {
  int32_t request_id = 0;
  std::u16string text;
  bool forward = true;
  bool match_case = false;
  bool new_session = true;
};

// A find reply: the match count, the active match (1-based) and its rectangle.
struct FindReplyParams {
  int32_t request_id = 0;
  int32_t number_of_matches = 0;
  int32_t active_match_ordinal = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool final_update = true;
};

// An editing command on the frame's focused text field, else on its document's selection (the
// selection's editable part, where it changes the document).
enum class EditCommand : int32_t {
  kUndo = 0,
  kRedo,
  kCut,
  kCopy,
  kPaste,
  kPasteAndMatchStyle,
  kDelete,
  kSelectAll,
  kUnselect,
  kReplace,
  kReplaceMisspelling,
  kInsertText,
  kAdjustSelection,
  kCenterSelection,
  kScrollToTop,
  kScrollToBottom,
  kLast = kScrollToBottom,
};

// Whose rules a style sheet the embedder adds holds: the document's author's, or the user's
// (which give way to the document's own).
enum class CssOrigin : int32_t { kAuthor = 0, kUser = 1 };

struct EditCommandParams {
  EditCommand command = EditCommand::kUndo;
  // What paste, replace and insert put in place of the selection.
  std::u16string text;
  // How far adjust-selection moves the selection's start and end, in characters.
  int32_t start_adjust = 0;
  int32_t end_adjust = 0;
};

// A page's call on its `localStorage` or `sessionStorage`. The main process answers for the
// frame's committed origin, whatever the renderer believes it to be.
enum class StorageKind : int32_t { kLocal = 0, kSession = 1 };
enum class StorageOperation : int32_t {
  // number: the item count.
  kLength = 0,
  // text: the key at `index`; kNone past the end.
  kKey = 1,
  // text: the value of `key`; kNone when there is none.
  kGetItem = 2,
  kSetItem = 3,
  kRemoveItem = 4,
  kClear = 5,
};
struct StorageRequest {
  StorageKind kind = StorageKind::kLocal;
  StorageOperation operation = StorageOperation::kLength;
  int32_t index = 0;
  std::u16string key;
  std::u16string value;
};
enum class StorageStatus : int32_t {
  kOk = 0,
  kNone = 1,
  // A set that would take the area past its quota; nothing changed.
  kQuotaExceeded = 2,
  // A document of an opaque origin, which has no storage.
  kDenied = 3,
  // The storage cannot be reached (its database is locked by another program, the frame went).
  kUnavailable = 4,
};
struct StorageAnswer {
  StorageStatus status = StorageStatus::kUnavailable;
  int32_t number = 0;
  std::u16string text;
};

class RendererProxy;
class RendererStub;
class RendererHostProxy;
class RendererHostStub;

// Main process → renderer.
class Renderer {
 public:
  static constexpr char Name_[] = "brindlex.engine.Renderer";
  static const ::ipc::InterfaceInfo& Info_();
  using Proxy_ = RendererProxy;
  using Stub_ = RendererStub;

  using BoolCallback = base::OnceCallback<void(bool)>;
  using ScriptResultCallback = base::OnceCallback<void(bool ok, const std::string& json)>;
  // `copied`: the command copied `text` (copy, cut), which goes on the clipboard.
  using EditCommandCallback = base::OnceCallback<void(bool copied, const std::u16string& text)>;
  using StyleSheetKeyCallback = base::OnceCallback<void(const std::string& key)>;

  virtual ~Renderer() = default;

  virtual void CreateFrame(const CreateFrameParams& params) = 0;
  // The frame and every child it has go; their documents are not unloaded first.
  virtual void DeleteFrame(int32_t routing_id) = 0;
  virtual void CommitNavigation(int32_t routing_id, const CommitNavigationParams& params) = 0;
  // The frame's navigation ended without a document (handed to another program, a download,
  // stopped or refused): the frame keeps the document it has, or gets its initial empty one, and
  // its parent's load no longer waits for it.
  virtual void NavigationEndedWithoutCommit(int32_t routing_id) = 0;
  // Runs the document's beforeunload listeners; answers whether the page lets the unload go on.
  virtual void DispatchBeforeUnload(int32_t routing_id, BoolCallback callback) = 0;
  // Runs pagehide and unload in the frame and its children; answers when done.
  virtual void DispatchUnload(int32_t routing_id, base::OnceClosure callback) = 0;
  // Runs `script` in world `world_id` of the frame; answers the completion value as JSON (a
  // returned promise is awaited), or ok = false with the exception's text.
  virtual void ExecuteScript(int32_t routing_id,
                             int32_t world_id,
                             const std::string& script,
                             ScriptResultCallback callback) = 0;
  virtual void SetPageHidden(int32_t routing_id, bool hidden) = 0;
  // Answers as soon as the render thread gets to it; the hang monitor's probe.
  virtual void Ping(base::OnceClosure callback) = 0;
  // Binds `handle` with the frame's binder for `name` (RenderFrame's associated-interface
  // registry); closes it when the frame or the binder is missing.
  virtual void GetAssociatedInterface(int32_t routing_id,
                                      const std::string& name,
                                      ::ipc::EndpointHandle handle) = 0;
  // Whether the page is in full screen now; settles a pending requestFullscreen().
  virtual void UpdateVisualProperties(int32_t routing_id, bool fullscreen) = 0;
  // What the frame's media queries answer from now on.
  virtual void UpdateMediaValues(int32_t routing_id, const MediaValues& media) = 0;
  // The answer to the frame's pointer-lock request (PointerLockResult), and the lock's end.
  virtual void PointerLockResponse(int32_t routing_id, int32_t result) = 0;
  virtual void PointerLockLost(int32_t routing_id) = 0;
  // The user interacted with the frame on the embedder's behalf: the document counts as activated
  // by the user from now on (navigator.userActivation.hasBeenActive).
  virtual void NotifyUserActivation(int32_t routing_id) = 0;
  virtual void KeyboardLockResponse(int32_t routing_id, bool allowed) = 0;
  // Dispatches a key, wheel or mouse event to the document; answers whether a listener prevented
  // its default.
  virtual void DispatchKeyboardEvent(int32_t routing_id,
                                     const KeyboardEventParams& event,
                                     BoolCallback callback) = 0;
  virtual void DispatchWheelEvent(int32_t routing_id,
                                  int32_t modifiers,
                                  float delta_x,
                                  float delta_y,
                                  BoolCallback callback) = 0;
  virtual void DispatchMouseEvent(int32_t routing_id,
                                  const MouseEventParams& event,
                                  BoolCallback callback) = 0;
  // Searches the document; the replies come as RendererHost::FindReply.
  virtual void Find(int32_t routing_id, const FindParams& params) = 0;
  virtual void StopFinding(int32_t routing_id, int32_t action) = 0;
  // Runs the editing command in the frame; answers what it copied. A renderer without documents
  // to edit copies nothing.
  virtual void ExecuteEditCommand(int32_t routing_id,
                                  const EditCommandParams& params,
                                  EditCommandCallback callback) {
    std::move(callback).Run(false, std::u16string());
  }
  // Adds a style sheet (`origin`: a CssOrigin) to the frame's document after its own; answers its
  // key, empty without a document. Removing takes the sheet of that key away.
  virtual void InsertStyleSheet(int32_t routing_id,
                                const std::string& css,
                                int32_t origin,
                                StyleSheetKeyCallback callback) {
    std::move(callback).Run(std::string());
  }
  virtual void RemoveInsertedStyleSheet(int32_t routing_id, const std::string& key) {}
  // A message event for the frame's window from the window of frame tree node
  // `message.node_id`, sent from a document of `message.origin`.
  virtual void DeliverWindowMessage(int32_t routing_id, WindowMessage message) = 0;
  // A page's fetch (RendererHost::StartFetch) goes on: its head once, its body in chunks in
  // order, then its end with 0 or the network error that ended it (alone when it failed before
  // a head). A renderer that makes no fetches ignores them.
  virtual void FetchResponseStarted(int32_t routing_id, const FetchResponseHead& head) {}
  virtual void FetchBodyChunk(int32_t routing_id, int32_t fetch_id, std::string_view chunk) {}
  virtual void FetchFinished(int32_t routing_id, int32_t fetch_id, int32_t net_error) {}
  // A page's WebSocket opened, heard a message, sent, failed or closed.
  virtual void WebSocketEventReceived(int32_t routing_id, const WebSocketEvent& event) {}
};

// Renderer → main process. CreateChildFrame, RunScriptDialog, FetchResource, CreateNewWindow,
// GetHistoryLength, GetOpener, IsWindowClosed, GetRelatedWindow, QueryPermissionStatus and
// StorageCall are synchronous across processes: the proxy blocks the render thread until the
// answer (or a broken channel, which answers -1, "cancelled", net::ERR_FAILED, -1, 1, -1, true,
// denied and kUnavailable) and runs the callback before it returns.
class RendererHost {
 public:
  static constexpr char Name_[] = "brindlex.engine.RendererHost";
  static const ::ipc::InterfaceInfo& Info_();
  using Proxy_ = RendererHostProxy;
  using Stub_ = RendererHostStub;

  using DialogCallback = base::OnceCallback<void(bool success, const std::u16string& input)>;
  using ChildFrameCallback = base::OnceCallback<void(const ChildFrame& child)>;
  using FetchCallback = base::OnceCallback<void(const FetchedResource& resource)>;
  using BoolCallback = base::OnceCallback<void(bool)>;
  // A window of another page, by its frame tree node id; -1: none.
  using WindowIdCallback = base::OnceCallback<void(int32_t node_id)>;
  using MediaAccessCallback = base::OnceCallback<void(const MediaAccessAnswer& answer)>;
  // The chosen files' paths; `selected` false: cancelled.
  using FileChooserCallback =
      base::OnceCallback<void(bool selected, const std::vector<std::string>& files)>;

  virtual ~RendererHost() = default;

  // The render thread runs and answers.
  virtual void RendererReady() = 0;
  // The frame was made (CreateFrame, or a child the renderer announced).
  virtual void FrameCreated(int32_t routing_id) = 0;
  // A document for `navigation_id` replaced the frame's.
  virtual void DidCommitNavigation(int32_t routing_id,
                                   int64_t navigation_id,
                                   const std::string& url) = 0;
  // The document's markup is parsed and its scripts have run (DOMContentLoaded).
  virtual void DocumentParsed(int32_t routing_id) = 0;
  // The document and all its sub-resources and frames finished loading (load).
  virtual void DidFinishLoad(int32_t routing_id, const std::string& url) = 0;
  virtual void DidFailLoad(int32_t routing_id, const std::string& url, int32_t net_error) = 0;
  virtual void UpdateTitle(int32_t routing_id, const std::u16string& title) = 0;
  virtual void UpdateFaviconURLs(int32_t routing_id, const std::vector<std::string>& urls) = 0;
  virtual void AddConsoleMessage(int32_t routing_id, const ConsoleMessage& message) = 0;
  // Whether the document has beforeunload and unload listeners.
  virtual void UpdateUnloadHandlers(int32_t routing_id, bool before_unload, bool unload) = 0;
  // An <iframe> (`fenced`: a <fencedframe>) was inserted: the main process makes the frame tree
  // node and answers the child's routing id (-1: refused); the renderer has the child frame from
  // then on. A parent document that came from session history gets the child's document from
  // there too.
  virtual void CreateChildFrame(int32_t parent_routing_id,
                                const std::string& name,
                                bool fenced,
                                ChildFrameCallback callback) = 0;
  virtual void FrameDetached(int32_t routing_id) = 0;
  // The page asks to load `url` in the frame (location, a link, a form);
  // `user_gesture`: it asked while the user's input was being dispatched to it.
  virtual void BeginNavigation(int32_t routing_id,
                               const std::string& url,
                               bool replace,
                               bool user_gesture) = 0;
  // The document of the frame's parent asks to load `url` in the frame (an iframe's src): the
  // parent, not the frame's own empty document, is who asked.
  virtual void BeginChildNavigation(int32_t child_routing_id, const std::string& url) = 0;
  // The document moved within itself (a fragment, history.pushState / replaceState).
  virtual void DidNavigateSameDocument(int32_t routing_id,
                                       const std::string& url,
                                       bool replace) = 0;
  // history.back(), forward(), go(n).
  virtual void GoToOffset(int32_t routing_id, int32_t offset) = 0;
  // alert, confirm, prompt: the render thread waits for the answer.
  virtual void RunScriptDialog(int32_t routing_id,
                               DialogKind kind,
                               const std::u16string& message,
                               const std::u16string& default_prompt,
                               DialogCallback callback) = 0;
  // A classic script's source: the render thread waits for it.
  virtual void FetchResource(int32_t routing_id,
                             const std::string& url,
                             FetchCallback callback) = 0;
  // URL.createObjectURL(): `url` names the blob (`bytes`, `type`) for the frame's document; the
  // host registers it only when it is a blob: URL of the frame's committed origin.
  // URL.revokeObjectURL(): forgets it. A host that serves no blobs ignores both.
  virtual void RegisterBlobURL(int32_t routing_id,
                               const std::string& url,
                               const std::string& type,
                               const std::string& bytes) {}
  virtual void RevokeBlobURL(int32_t routing_id, const std::string& url) {}
  // A page's storage call (StorageRequest); the render thread waits for the answer. A host that
  // keeps no storage answers kUnavailable.
  using StorageCallback = base::OnceCallback<void(const StorageAnswer& answer)>;
  virtual void StorageCall(int32_t routing_id,
                           const StorageRequest& request,
                           StorageCallback callback) {
    std::move(callback).Run(StorageAnswer());
  }
  // fetch() and XMLHttpRequest: the main process loads `params` for the frame's document,
  // through its loader factories and the cross-origin rules, and answers with the Renderer's
  // Fetch* messages; CancelFetch() stops it (the end then says net::ERR_ABORTED). FetchSync() is
  // a synchronous XMLHttpRequest's: the render thread waits for the whole answer. A host that
  // serves no fetches ends each with net::ERR_FAILED.
  using FetchSyncCallback = base::OnceCallback<void(const FetchResult& result)>;
  virtual void StartFetch(int32_t routing_id, const FetchRequestParams& params) {}
  virtual void CancelFetch(int32_t routing_id, int32_t fetch_id) {}
  virtual void FetchSync(int32_t routing_id,
                         const FetchRequestParams& params,
                         FetchSyncCallback callback);
  // new WebSocket(): the main process opens `url` (ws: or wss:) for the frame's document,
  // offering `protocols`, and tells the renderer what follows (WebSocketEventReceived);
  // WebSocketSend() sends a message (kTextMessage or kBinaryMessage) or starts the closing
  // handshake (kClosed). A host that opens none ignores them.
  virtual void WebSocketConnect(int32_t routing_id,
                                int32_t socket_id,
                                const std::string& url,
                                const std::vector<std::string>& protocols) {}
  virtual void WebSocketSend(int32_t routing_id, const WebSocketEvent& event) {}
  // window.close() from a page's main frame.
  virtual void RequestClose(int32_t routing_id) = 0;
  // Binds `handle` with the frame host's binder for `name` (the browser client registers them);
  // closes it when the frame or the binder is missing.
  virtual void GetAssociatedInterface(int32_t routing_id,
                                      const std::string& name,
                                      ::ipc::EndpointHandle handle) = 0;
  // element.requestFullscreen(): answers whether the request goes on (the outcome follows as
  // Renderer::UpdateVisualProperties); document.exitFullscreen().
  virtual void EnterFullscreen(int32_t routing_id,
                               bool prefers_navigation_bar,
                               int64_t display_id,
                               BoolCallback callback) = 0;
  virtual void ExitFullscreen(int32_t routing_id) = 0;
  // element.requestPointerLock(), document.exitPointerLock().
  virtual void RequestPointerLock(int32_t routing_id,
                                  bool user_gesture,
                                  bool last_unlocked_by_target) = 0;
  virtual void UnlockPointer(int32_t routing_id) = 0;
  // navigator.keyboard.lock() and unlock().
  virtual void RequestKeyboardLock(int32_t routing_id, bool esc_key_locked) = 0;
  virtual void CancelKeyboardLock(int32_t routing_id) = 0;
  // window.open(): answers the window the page can reach: the new page's main frame, or the
  // frame of the name it asked for; -1 when nothing opened or the opener link is suppressed
  // (noopener). The render thread waits for it.
  virtual void CreateNewWindow(int32_t routing_id,
                               const CreateNewWindowParams& params,
                               WindowIdCallback callback) = 0;
  // window.focus() of a main frame.
  virtual void RequestActivate(int32_t routing_id) = 0;
  virtual void RequestMediaAccess(int32_t routing_id,
                                  const MediaAccessParams& params,
                                  MediaAccessCallback callback) = 0;
  virtual void RunFileChooser(int32_t routing_id,
                              const FileChooserRequest& request,
                              FileChooserCallback callback) = 0;
  virtual void FindReply(int32_t routing_id, const FindReplyParams& reply) = 0;
  // history.length: the entries of the frame's page. The render thread waits for it.
  using LengthCallback = base::OnceCallback<void(int32_t length)>;
  virtual void GetHistoryLength(int32_t routing_id, LengthCallback callback) = 0;
  // Cross-page windows: postMessage() to the window of `message.node_id`, window.opener of a
  // main frame (-1: none), whether the window of `node_id` is closed, and its close(). The main
  // process drops what the frame may not reach.
  virtual void PostWindowMessage(int32_t routing_id, WindowMessage message) = 0;
  virtual void GetOpener(int32_t routing_id, WindowIdCallback callback) = 0;
  virtual void IsWindowClosed(int32_t routing_id, int32_t node_id, BoolCallback callback) = 0;
  virtual void CloseWindow(int32_t routing_id, int32_t node_id) = 0;
  // focus() of the window of `node_id` by script of another page: the main process brings that
  // window forward (its page delegate's ActivateContents) when the frame may reach it and either
  // is its opener or acts for the user (`user_gesture`); otherwise nothing happens.
  virtual void FocusWindow(int32_t routing_id, int32_t node_id, bool user_gesture) = 0;
  // What a script of another origin may still ask of the window of `node_id`: the node id of its
  // `relation` (a child frame's index, or one of kRelatedWindow*), or the count of its child
  // frames for kRelatedWindowFrameCount; -1 for none, or for a window out of the frame's reach.
  static constexpr int32_t kRelatedWindowParent = -1;
  static constexpr int32_t kRelatedWindowTop = -2;
  static constexpr int32_t kRelatedWindowOpener = -3;
  static constexpr int32_t kRelatedWindowFrameCount = -4;
  virtual void GetRelatedWindow(int32_t routing_id,
                                int32_t node_id,
                                int32_t relation,
                                WindowIdCallback callback) = 0;
  // The location of the window of `node_id` set (`replace`: replaced): the main process
  // navigates that window when the frame may reach it, as the frame's own navigation.
  virtual void NavigateWindow(int32_t routing_id,
                              int32_t node_id,
                              const std::string& url,
                              bool replace,
                              bool user_gesture) = 0;
  // A link followed with a disposition (ui::WindowOpenDisposition) other than into the frame
  // itself: the page's delegate decides (OpenURLFromTab).
  virtual void OpenURL(int32_t routing_id,
                       const std::string& url,
                       int32_t disposition,
                       bool user_gesture) = 0;
  // Binds `pipe` with the binder for `name` in the frame host's binder map (the browser client
  // fills it); closes it when the frame or the binder is missing.
  virtual void GetBrowserInterface(int32_t routing_id,
                                   const std::string& name,
                                   ::ipc::MessagePipeHandle pipe) = 0;
  // The colour the main document is drawn on changed (ARGB).
  // TODO: the renderer's reports, once documents have computed styles.
  virtual void DidChangeBackgroundColor(int32_t routing_id, uint32_t argb) = 0;
  // What the main document lets its capturers learn of its page; dropped for any other frame,
  // and for a configuration the page's script could not have passed.
  virtual void SetCaptureHandleConfig(int32_t routing_id,
                                      const CaptureHandleConfigParams& config) = 0;
  // Interfaces of the process as a whole, of no one frame. Binds `handle` with the render process
  // host's binder for `name` (the browser client registers them); closes it when there is none.
  virtual void GetProcessAssociatedInterface(const std::string& name,
                                             ::ipc::EndpointHandle handle) = 0;
  // A receiver for one of the process's services, on a pipe of its own: the browser client binds
  // it or lets it go, which closes the pipe.
  virtual void BindHostReceiver(const std::string& name, ::ipc::MessagePipeHandle pipe) = 0;
  // navigator.permissions.query(): the status (PermissionStatus) of permission kind `kind`
  // (PermissionType) for the frame's document, as its browser context's permission delegate
  // answers; denied without one. The render thread waits for it.
  using StatusCallback = base::OnceCallback<void(int32_t status)>;
  virtual void QueryPermissionStatus(int32_t routing_id, int32_t kind, StatusCallback callback) = 0;
};

// The proxies and stubs of the two interfaces, as every interface of the engine has them.
class RendererProxy : public Renderer {
 public:
  explicit RendererProxy(::ipc::InterfaceEndpointClient* client) : client_(client) {}

  void CreateFrame(const CreateFrameParams& params) override;
  void DeleteFrame(int32_t routing_id) override;
  void CommitNavigation(int32_t routing_id, const CommitNavigationParams& params) override;
  void DispatchBeforeUnload(int32_t routing_id, BoolCallback callback) override;
  void DispatchUnload(int32_t routing_id, base::OnceClosure callback) override;
  void ExecuteScript(int32_t routing_id,
                     int32_t world_id,
                     const std::string& script,
                     ScriptResultCallback callback) override;
  void SetPageHidden(int32_t routing_id, bool hidden) override;
  void Ping(base::OnceClosure callback) override;
  void GetAssociatedInterface(int32_t routing_id,
                              const std::string& name,
                              ::ipc::EndpointHandle handle) override;
  void UpdateVisualProperties(int32_t routing_id, bool fullscreen) override;
  void UpdateMediaValues(int32_t routing_id, const MediaValues& media) override;
  void PointerLockResponse(int32_t routing_id, int32_t result) override;
  void PointerLockLost(int32_t routing_id) override;
  void NotifyUserActivation(int32_t routing_id) override;
  void NavigationEndedWithoutCommit(int32_t routing_id) override;
  void KeyboardLockResponse(int32_t routing_id, bool allowed) override;
  void DispatchKeyboardEvent(int32_t routing_id,
                             const KeyboardEventParams& event,
                             BoolCallback callback) override;
  void DispatchWheelEvent(int32_t routing_id,
                          int32_t modifiers,
                          float delta_x,
                          float delta_y,
                          BoolCallback callback) override;
  void DispatchMouseEvent(int32_t routing_id,
                          const MouseEventParams& event,
                          BoolCallback callback) override;
  void Find(int32_t routing_id, const FindParams& params) override;
  void StopFinding(int32_t routing_id, int32_t action) override;
  void ExecuteEditCommand(int32_t routing_id,
                          const EditCommandParams& params,
                          EditCommandCallback callback) override;
  void InsertStyleSheet(int32_t routing_id,
                        const std::string& css,
                        int32_t origin,
                        StyleSheetKeyCallback callback) override;
  void RemoveInsertedStyleSheet(int32_t routing_id, const std::string& key) override;
  void DeliverWindowMessage(int32_t routing_id, WindowMessage message) override;
  void FetchResponseStarted(int32_t routing_id, const FetchResponseHead& head) override;
  void FetchBodyChunk(int32_t routing_id, int32_t fetch_id, std::string_view chunk) override;
  void FetchFinished(int32_t routing_id, int32_t fetch_id, int32_t net_error) override;
  void WebSocketEventReceived(int32_t routing_id, const WebSocketEvent& event) override;

 private:
  ::ipc::InterfaceEndpointClient* const client_;
};

class RendererStub {
 public:
  static bool Accept(Renderer* impl, ::ipc::Message* message);
  static bool AcceptWithResponder(Renderer* impl,
                                  ::ipc::Message* message,
                                  ::ipc::Responder responder);
};

class RendererHostProxy : public RendererHost {
 public:
  explicit RendererHostProxy(::ipc::InterfaceEndpointClient* client) : client_(client) {}

  void RendererReady() override;
  void FrameCreated(int32_t routing_id) override;
  void DidCommitNavigation(int32_t routing_id,
                           int64_t navigation_id,
                           const std::string& url) override;
  void DocumentParsed(int32_t routing_id) override;
  void DidFinishLoad(int32_t routing_id, const std::string& url) override;
  void DidFailLoad(int32_t routing_id, const std::string& url, int32_t net_error) override;
  void UpdateTitle(int32_t routing_id, const std::u16string& title) override;
  void UpdateFaviconURLs(int32_t routing_id, const std::vector<std::string>& urls) override;
  void AddConsoleMessage(int32_t routing_id, const ConsoleMessage& message) override;
  void UpdateUnloadHandlers(int32_t routing_id, bool before_unload, bool unload) override;
  void CreateChildFrame(int32_t parent_routing_id,
                        const std::string& name,
                        bool fenced,
                        ChildFrameCallback callback) override;
  void FrameDetached(int32_t routing_id) override;
  void BeginNavigation(int32_t routing_id,
                       const std::string& url,
                       bool replace,
                       bool user_gesture) override;
  void BeginChildNavigation(int32_t child_routing_id, const std::string& url) override;
  void DidNavigateSameDocument(int32_t routing_id, const std::string& url, bool replace) override;
  void GoToOffset(int32_t routing_id, int32_t offset) override;
  void RunScriptDialog(int32_t routing_id,
                       DialogKind kind,
                       const std::u16string& message,
                       const std::u16string& default_prompt,
                       DialogCallback callback) override;
  void FetchResource(int32_t routing_id, const std::string& url, FetchCallback callback) override;
  void RegisterBlobURL(int32_t routing_id,
                       const std::string& url,
                       const std::string& type,
                       const std::string& bytes) override;
  void RevokeBlobURL(int32_t routing_id, const std::string& url) override;
  void StorageCall(int32_t routing_id,
                   const StorageRequest& request,
                   StorageCallback callback) override;
  void StartFetch(int32_t routing_id, const FetchRequestParams& params) override;
  void CancelFetch(int32_t routing_id, int32_t fetch_id) override;
  void FetchSync(int32_t routing_id,
                 const FetchRequestParams& params,
                 FetchSyncCallback callback) override;
  void WebSocketConnect(int32_t routing_id,
                        int32_t socket_id,
                        const std::string& url,
                        const std::vector<std::string>& protocols) override;
  void WebSocketSend(int32_t routing_id, const WebSocketEvent& event) override;
  void RequestClose(int32_t routing_id) override;
  void GetAssociatedInterface(int32_t routing_id,
                              const std::string& name,
                              ::ipc::EndpointHandle handle) override;
  void EnterFullscreen(int32_t routing_id,
                       bool prefers_navigation_bar,
                       int64_t display_id,
                       BoolCallback callback) override;
  void ExitFullscreen(int32_t routing_id) override;
  void RequestPointerLock(int32_t routing_id,
                          bool user_gesture,
                          bool last_unlocked_by_target) override;
  void UnlockPointer(int32_t routing_id) override;
  void RequestKeyboardLock(int32_t routing_id, bool esc_key_locked) override;
  void CancelKeyboardLock(int32_t routing_id) override;
  void CreateNewWindow(int32_t routing_id,
                       const CreateNewWindowParams& params,
                       WindowIdCallback callback) override;
  void RequestActivate(int32_t routing_id) override;
  void RequestMediaAccess(int32_t routing_id,
                          const MediaAccessParams& params,
                          MediaAccessCallback callback) override;
  void RunFileChooser(int32_t routing_id,
                      const FileChooserRequest& request,
                      FileChooserCallback callback) override;
  void FindReply(int32_t routing_id, const FindReplyParams& reply) override;
  void GetHistoryLength(int32_t routing_id, LengthCallback callback) override;
  void PostWindowMessage(int32_t routing_id, WindowMessage message) override;
  void GetOpener(int32_t routing_id, WindowIdCallback callback) override;
  void IsWindowClosed(int32_t routing_id, int32_t node_id, BoolCallback callback) override;
  void GetRelatedWindow(int32_t routing_id,
                        int32_t node_id,
                        int32_t relation,
                        WindowIdCallback callback) override;
  void CloseWindow(int32_t routing_id, int32_t node_id) override;
  void FocusWindow(int32_t routing_id, int32_t node_id, bool user_gesture) override;
  void NavigateWindow(int32_t routing_id,
                      int32_t node_id,
                      const std::string& url,
                      bool replace,
                      bool user_gesture) override;
  void OpenURL(int32_t routing_id,
               const std::string& url,
               int32_t disposition,
               bool user_gesture) override;
  void GetBrowserInterface(int32_t routing_id,
                           const std::string& name,
                           ::ipc::MessagePipeHandle pipe) override;
  void DidChangeBackgroundColor(int32_t routing_id, uint32_t argb) override;
  void SetCaptureHandleConfig(int32_t routing_id, const CaptureHandleConfigParams& config) override;
  void GetProcessAssociatedInterface(const std::string& name,
                                     ::ipc::EndpointHandle handle) override;
  void BindHostReceiver(const std::string& name, ::ipc::MessagePipeHandle pipe) override;
  void QueryPermissionStatus(int32_t routing_id, int32_t kind, StatusCallback callback) override;

 private:
  ::ipc::InterfaceEndpointClient* const client_;
};

class RendererHostStub {
 public:
  static bool Accept(RendererHost* impl, ::ipc::Message* message);
  static bool AcceptWithResponder(RendererHost* impl,
                                  ::ipc::Message* message,
                                  ::ipc::Responder responder);
};

}  // namespace content::mojom

#endif  // ENGINE_CONTENT_RENDERER_INTERFACES_H_
