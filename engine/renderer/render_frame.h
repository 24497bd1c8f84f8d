// RenderFrame: a frame in the renderer: its document (parsed into the engine's node tree, then
// given to its main-world script context as the DOM), the context, the document's loading state
// (parsed, loaded once every child frame has loaded) and the frame's children.
//
// A committed document runs in this order: the previous document's pagehide and unload, its
// context released (announced to the renderer client first); the new context made and announced;
// the DOM script installed; child frames made for the document's <iframe>s; scripts run in
// document order (a src script is fetched through the main process first); DOMContentLoaded;
// then, once the children have loaded, load.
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

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/observer_list.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/renderer_interfaces.h"
#include "engine/ipc/associated_interface_provider.h"
#include "engine/ipc/binder_registry.h"
#include "engine/renderer/html_document.h"
#include "engine/renderer/render_frame_observer.h"

namespace content {

class RenderThread;

// The main world's id; isolated worlds have ids of their own.
inline constexpr int kMainWorldId = 0;

// What a page's eval (or new Function, or a string timer) throws when its Content-Security-Policy
// leaves out 'unsafe-eval'.
inline constexpr char kEvalRefusedMessage[] =
    "Code generation from strings is refused: the page's Content-Security-Policy does not allow "
    "'unsafe-eval'";

class RenderFrame {
 public:
  RenderFrame(RenderThread* thread,
              int routing_id,
              RenderFrame* parent,
              std::string name,
              bool hidden);
  RenderFrame(const RenderFrame&) = delete;
  RenderFrame& operator=(const RenderFrame&) = delete;
  // Releases the document's context (announced first).
  ~RenderFrame();

  int routing_id() const { return routing_id_; }
  RenderFrame* parent() const { return parent_; }
  const std::string& name() const { return name_; }
  const std::string& url() const { return url_; }
  const std::vector<RenderFrame*>& children() const { return children_; }
  // The main world's context of the current document; empty before the first.
  v8::Local<v8::Context> GetMainWorldContext() const;

  void CommitNavigation(const mojom::CommitNavigationParams& params);
  // A document without a navigation: the initial empty document of an <iframe> without a source.
  void CommitInitialDocument();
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

  void AddObserver(RenderFrameObserver* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(RenderFrameObserver* observer) { observers_.RemoveObserver(observer); }

  // Calls the document's hook `name` in its main world (the DOM script's answers to the main
  // process: full screen, locks, input, find); empty when there is no document or it threw.
  v8::MaybeLocal<v8::Value> CallHook(const char* name, std::vector<v8::Local<v8::Value>> arguments);
  // Runs the script engine's pending work after a hook ran page script.
  void AfterScript();
  // A value as the page's console would write it (an error with its stack).
  std::string Describe(v8::Local<v8::Value> value);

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
  };
  // The slot of a context's embedder data that holds its document's link.
  static constexpr int kFrameLinkSlot = 16;

 private:
  void ReleaseContext();
  void InstallDocument(std::unique_ptr<renderer::DomNode> document);
  void RunParse();
  void FireLoad();
  v8::Local<v8::Function> Hook(const char* name);
  class RemoteInterfaces;

  RenderThread* const thread_;
  const int routing_id_;
  RenderFrame* const parent_;
  const std::string name_;
  bool hidden_;
  std::string url_;
  std::vector<RenderFrame*> children_;
  v8::Global<v8::Context> context_;
  v8::Global<v8::Object> hooks_;
  NativeLink* link_ = nullptr;
  bool has_document_ = false;
  bool parsed_ = false;
  bool load_fired_ = false;
  // True between a navigation the frame's document asked for and its commit.
  bool awaiting_commit_ = false;
  ipc::AssociatedInterfaceRegistry interfaces_;
  std::unique_ptr<RemoteInterfaces> remote_interfaces_;
  base::ObserverList<RenderFrameObserver> observers_;
  base::WeakPtrFactory<RenderFrame> weak_factory_{this};

  friend struct NativeLink;
  friend class RenderThread;
  friend class DomNatives;
};

}  // namespace content

#endif  // ENGINE_RENDERER_RENDER_FRAME_H_
