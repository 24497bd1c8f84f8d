// RenderFrame: a frame in the renderer: its document (parsed into the engine's node tree, which
// every script world of the frame wraps as its DOM), the document's script contexts (one per
// world), its loading state (parsed, loaded once every child frame has loaded) and the frame's
// children.
//
// Worlds: the main world (kMainWorldId) is the page's own, made with each document. An isolated
// world (a positive id) has its own context, global object and built-in prototypes over the same
// nodes, on the same isolate and thread; the embedder describes it (SetIsolatedWorldInfo) and the
// frame makes its context the first time something runs in it or asks for it, once per document.
// Every context is announced to the frame's observers and the renderer client when made and before
// it is released; the events the engine fires for the document (DOMContentLoaded, load, unload,
// visibility) reach the listeners of every world that has a context, the main world's first.
//
// A committed document runs in this order: the previous document's pagehide and unload, its
// contexts released (announced to the renderer client first); the new main-world context made and
// announced; the DOM script installed; then the parser appends the document's nodes one by one,
// making child frames for <iframe>s and running each script as it arrives (a src script is
// fetched through the main process first; document.write() adds to what the parser has); then
// deferred scripts, DOMContentLoaded, async scripts; then, once the children have loaded, load.
//
// Each frame has associated interfaces of its own with its frame host in the main process: the
// main process's requests bind with GetAssociatedInterfaceRegistry(), and the frame asks the
// frame host's binders through GetRemoteAssociatedInterfaces(). They share the process's channel,
// so their messages keep their order with the frame's own.
//
// Ownership: the render thread owns its frames. Threading: render thread.
#ifndef ENGINE_RENDERER_RENDER_FRAME_H_
#define ENGINE_RENDERER_RENDER_FRAME_H_

#include <v8.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/observer_list.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/badge_service.h"
#include "engine/content/print_manager_host.h"
#include "engine/content/renderer_interfaces.h"
#include "engine/content/web_preferences.h"
#include "engine/ipc/associated_interface_provider.h"
#include "engine/ipc/binder_registry.h"
#include "engine/ipc/remote.h"
#include "engine/renderer/document_background.h"
#include "engine/renderer/document_timing.h"
#include "engine/renderer/html_document.h"
#include "engine/renderer/node_tree.h"
#include "engine/renderer/render_frame_observer.h"

namespace content {

class RenderThread;

// The main world's id; isolated worlds have positive ids of their own.
inline constexpr int kMainWorldId = 0;

// What the embedder tells the engine about one isolated world of a frame.
struct IsolatedWorldInfo {
  // The origin the world's scripts act for; empty: the document's.
  std::string security_origin;
  // A name for tools (the DevTools context list).
  std::string human_readable_name;
  // The world's own Content-Security-Policy (its eval rule binds the world); empty: none.
  std::string content_security_policy;
};

// What a page's eval (or new Function, or a string timer) throws when its Content-Security-Policy
// leaves out 'unsafe-eval'.
inline constexpr char kEvalRefusedMessage[] =
    "Code generation from strings is refused: the page's Content-Security-Policy does not allow "
    "'unsafe-eval'";

class RenderFrame {
 public:
  RenderFrame(RenderThread* thread,
              int routing_id,
              int frame_tree_node_id,
              RenderFrame* parent,
              std::string name,
              bool hidden);
  RenderFrame(const RenderFrame&) = delete;
  RenderFrame& operator=(const RenderFrame&) = delete;
  // Releases the document's context (announced first).
  ~RenderFrame();

  int routing_id() const { return routing_id_; }
  // The main process's name of the frame's place in its page, kept across process swaps (-1 when
  // the main process gave none).
  int frame_tree_node_id() const { return frame_tree_node_id_; }
  RenderFrame* parent() const { return parent_; }
  const std::string& name() const { return name_; }
  // Renames the frame (what lookups by name find it by).
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& url() const { return url_; }
  // The document's clock and the resources it loaded, for its performance timeline.
  const DocumentTiming& document_timing() const { return document_timing_; }
  // What navigator.userAgent says: the agent the last commit brought, which is what the page's
  // requests send. A frame with no commit yet (its first empty document) says its parent's.
  const std::string& user_agent() const;
  bool hidden() const { return hidden_; }
  // The serialised origin of the document ("null" for an opaque one); an about:blank document has
  // its parent's.
  std::string origin() const;
  // The same origin as a key that compares equal only for documents of one origin: each opaque
  // origin is its own document's (and its about:blank frames'), however it serialises.
  std::string OriginKey() const;
  const std::vector<RenderFrame*>& children() const { return children_; }
  // The frame tree as the page's script sees it: a fenced frame is the top of a tree of its own,
  // and its embedder's document counts it neither among its frames nor among the frames its links
  // and window.open() may name.
  bool fenced() const { return fenced_; }
  void set_fenced(bool fenced) { fenced_ = fenced; }
  RenderFrame* script_parent() const { return fenced_ ? nullptr : parent_; }
  RenderFrame* ScriptTop();
  std::vector<RenderFrame*> ScriptChildren() const;
  // The main world's context of the current document; empty before the first.
  v8::Local<v8::Context> GetMainWorldContext() const;

  // Describes isolated world `world_id` (> 0) for this frame's documents from now on; a context
  // already made keeps what it was made with.
  void SetIsolatedWorldInfo(int world_id, const IsolatedWorldInfo& info);
  // Null when the world was not described.
  const IsolatedWorldInfo* GetIsolatedWorldInfo(int world_id) const;
  // The current document's context of `world_id`: the main world's, or an isolated world's, made
  // (and announced) on first use. Empty without a document, or for a negative id. The caller holds
  // a handle scope.
  v8::Local<v8::Context> GetScriptContextFromWorldId(int world_id);
  // The context of `world_id` when it was made already; empty otherwise.
  v8::Local<v8::Context> GetExistingScriptContext(int world_id) const;
  // Whether the current document's Content-Security-Policy lets its scripts evaluate strings.
  bool eval_allowed() const { return eval_allowed_; }
  // Runs `source` (named `url` in stack traces) in world `world_id` (the main world or an
  // isolated one), making an isolated world's context on first use; its completion value in that
  // world, or empty when there is no document or the script threw (reported as the world's uncaught
  // error). The caller holds a handle scope.
  v8::MaybeLocal<v8::Value> ExecuteScriptInIsolatedWorld(int world_id,
                                                         const std::string& source,
                                                         const std::string& url);
  // The ids of the worlds that have a context for the current document, in order.
  std::vector<int> GetWorldIds() const;

  // The current document's nodes; null before the first document.
  renderer::NodeTree* node_tree() { return tree_.get(); }

  // Style sheets the embedder adds to the current document, after the document's own. A sheet of
  // the user's origin gives way to the document's rules (but for its !important ones). Answers the
  // sheet's key (unique in the process), empty without a document; a new document has none.
  enum class StyleOrigin { kAuthor, kUser };
  std::string InsertStyleSheet(const std::string& css, StyleOrigin origin);
  void RemoveInsertedStyleSheet(const std::string& key);

  // What document.write() did with its markup.
  enum class WriteOutcome {
    // Parsed where the parser is: after the parser's script that is running.
    kInserted,
    // After load: the markup replaces the document, once the running task is done.
    kReplacing,
    // Between the end of parsing and load there is no place to write to.
    kIgnored,
  };
  WriteOutcome DocumentWrite(const std::string& html);

  void CommitNavigation(const mojom::CommitNavigationParams& params);
  // The page's preferences as the current document committed with them; an initial empty
  // document has its parent's. TODO: every field but the embedder's isolation flag keeps its
  // default until the main process sends it.
  const WebPreferences& GetWebPreferences() const { return web_prefs_; }
  // A document without a navigation: the initial empty document of an <iframe> without a source.
  void CommitInitialDocument();
  // The navigation the frame waited for brought no document: a frame that has none yet gets its
  // initial empty one, and its parent's load stops waiting for it.
  void NavigationEndedWithoutCommit();
  // What the document's media queries answer from (matchMedia): what its commit brought, or for
  // an initial empty document its parent's, until the main process sends new values.
  const mojom::MediaValues& media_values() const { return media_values_; }
  // New values from the main process; each world's media query lists hear of a change.
  void UpdateMediaValues(const mojom::MediaValues& media);
  // A script set or removed the attribute `name` of an element: a main document that has loaded
  // tells the main process of a new background colour (document_background.h).
  void DidChangeAttribute(std::string_view name);
  bool DispatchBeforeUnload();
  void DispatchUnload();
  void ExecuteScript(int world_id,
                     const std::string& script,
                     mojom::Renderer::ScriptResultCallback callback);
  void SetHidden(bool hidden);

  // Associated interfaces (see above). A request of the main process for a name without a binder
  // closes its end.
  ipc::AssociatedInterfaceRegistry* GetAssociatedInterfaceRegistry() { return &interfaces_; }
  ipc::AssociatedInterfaceProvider* GetRemoteAssociatedInterfaces();
  // Asks the frame host's binder map for an interface on a pipe of its own; a frame host without
  // the binder closes the pipe.
  void GetBrowserInterface(const std::string& name, ipc::MessagePipeHandle pipe);
  template <typename Interface>
  void GetBrowserInterface(ipc::PendingReceiver<Interface> receiver) {
    GetBrowserInterface(Interface::Name_, receiver.PassPipe());
  }
  // The application badge of the document's navigator.setAppBadge(), asked for on first use.
  BadgeService* GetBadgeService();
  // The page's print manager, for the document's window.print(), asked for on first use.
  PrintManagerHost* GetPrintManagerHost();

  void AddObserver(RenderFrameObserver* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(RenderFrameObserver* observer) { observers_.RemoveObserver(observer); }

  // Calls the document's hook `name` in its main world (the DOM script's answers to the main
  // process: full screen, locks, input, find); empty when there is no document or it threw.
  v8::MaybeLocal<v8::Value> CallHook(const char* name, std::vector<v8::Local<v8::Value>> arguments);
  // The same in world `world_id`; empty when that world has no context.
  v8::MaybeLocal<v8::Value> CallWorldHook(int world_id,
                                          const char* name,
                                          std::vector<v8::Local<v8::Value>> arguments);
  // Runs the script engine's pending work after a hook ran page script.
  void AfterScript();
  base::WeakPtr<RenderFrame> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }
  // A value of world `world_id` as the page's console would write it (an error with its stack).
  std::string Describe(v8::Local<v8::Value> value, int world_id = kMainWorldId);

  void AddChild(RenderFrame* child);
  void RemoveChild(RenderFrame* child);
  // Whether the document (and every child's) has fired load.
  bool HasFinishedLoading() const { return load_fired_; }
  // A child finished loading (or went): the document's load may now be due.
  void MaybeFinishLoad();

  // What the DOM script's native functions reach: the frame while its document lives. The render
  // thread keeps every link for the process's life, so that a function called from another
  // context after the document went finds a cleared link rather than freed memory.
  struct NativeLink {
    RenderFrame* frame = nullptr;
    int world_id = kMainWorldId;
  };
  // The slot of a context's embedder data that holds its document's link.
  static constexpr int kFrameLinkSlot = 16;
  // The link of `context`, a document's context of some world; null for another context (a
  // worker's, a Node environment's own) and for an empty handle.
  static NativeLink* LinkOfContext(v8::Local<v8::Context> context);

 private:
  // One script context of the document.
  struct World {
    v8::Global<v8::Context> context;
    // What the DOM script answered: the functions the frame calls in this world.
    v8::Global<v8::Object> hooks;
    NativeLink* link = nullptr;
  };

  void ReleaseContexts();
  void ReleaseContext(int world_id);
  void InstallDocument(std::unique_ptr<renderer::DomNode> document);
  // Makes the context of `world_id` for the current document and announces it; false when the DOM
  // could not be installed in it.
  bool CreateWorldContext(int world_id);
  // The security token of a world's context: frames of one origin reach each other's windows in
  // the same world only.
  v8::Local<v8::Value> SecurityTokenFor(int world_id);
  const World* FindWorld(int world_id) const;
  // Appends the parser's nodes one by one, running each script as it arrives (it sees only the
  // nodes before it), then finishes parsing: deferred scripts, DOMContentLoaded, async scripts.
  void RunParse();
  // Appends one node of the parser; false when it could not go in.
  bool AppendParserStep(const renderer::NodeTree::ParserStep& step);
  // The markup written after load becomes the document.
  void ReplaceWithWrittenDocument();
  void FireLoad();
  // Sends the main document's background colour when it differs from the one last sent.
  void ReportBackgroundColor();
  v8::Local<v8::Function> Hook(const World& world, const char* name);
  class RemoteInterfaces;

  RenderThread* const thread_;
  const int routing_id_;
  const int frame_tree_node_id_;
  RenderFrame* const parent_;
  std::string name_;
  bool hidden_;
  std::string url_;
  // The origin the main process gave the document at its commit; empty: the URL's.
  std::string committed_origin_;
  // Tells this document's opaque origin from every other one of the process.
  uint64_t origin_serial_ = 0;
  DocumentTiming document_timing_;
  std::string user_agent_;
  WebPreferences web_prefs_;
  mojom::MediaValues media_values_;
  uint32_t base_background_color_ = renderer::kDefaultBaseBackgroundColor;
  // What the current document last sent; none before its load.
  std::optional<uint32_t> reported_background_color_;
  std::vector<RenderFrame*> children_;
  std::map<int, World> worlds_;
  std::map<int, IsolatedWorldInfo> world_infos_;
  std::unique_ptr<renderer::NodeTree> tree_;
  bool eval_allowed_ = true;
  // The parser of the current document: the nodes it still has to append, in document order.
  std::deque<renderer::NodeTree::ParserStep> parser_steps_;
  bool parsing_ = false;
  // The parser-inserted script that is running (where document.write() writes); 0 when none.
  int parser_script_ = 0;
  bool document_element_announced_ = false;
  // Counts documents: a parse that outlives its document stops.
  int document_serial_ = 0;
  // Markup written after load, for the document that replaces this one.
  std::string written_document_;
  // The document came from document.write() after load: it is not a navigation's, and the main
  // process hears nothing of its parse and load.
  bool written_document_loading_ = false;
  bool has_document_ = false;
  bool parsed_ = false;
  bool load_fired_ = false;
  // True between a navigation the frame's document asked for and its commit.
  bool awaiting_commit_ = false;
  bool fenced_ = false;
  ipc::AssociatedInterfaceRegistry interfaces_;
  std::unique_ptr<RemoteInterfaces> remote_interfaces_;
  ipc::Remote<BadgeService> badge_service_;
  ipc::AssociatedRemote<PrintManagerHost> print_manager_host_;
  base::ObserverList<RenderFrameObserver> observers_;
  base::WeakPtrFactory<RenderFrame> weak_factory_{this};

  friend struct NativeLink;
  friend class RenderThread;
  friend class DomNatives;
};

}  // namespace content

#endif  // ENGINE_RENDERER_RENDER_FRAME_H_
