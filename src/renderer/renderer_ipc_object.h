// RendererIpcObject: what a page's scripts send to the main process with, over their frame's
// RendererToMainIpc (associated with the frame, so that it keeps order with the frame's other
// messages): one-way messages, invocations that answer through a promise, synchronous messages
// that block the page for the answer, messages for the embedding page, and messages that carry
// transferred ports. What the main process does with them: src/api/contents_ipc_dispatch.h.
//
// One object per script context it was made for. It stops working for good (every method throws
// kIpcUnboundError) when its frame goes or its own context is released; another context of the
// frame going leaves it alone.
//
// Nothing a page waits on is left hanging: an invocation whose answer cannot come (the interface
// closed, the object went) rejects its promise with kInvokeNotAnsweredError; a synchronous send
// that gets no answer throws kSyncNotAnsweredError.
//
// Ownership: owned by its script wrapper. Threading: the renderer's main thread.
#ifndef SRC_RENDERER_RENDERER_IPC_OBJECT_H_
#define SRC_RENDERER_RENDERER_IPC_OBJECT_H_

#include <v8.h>

#include <string_view>
#include <utility>

#include "engine/ipc/remote.h"
#include "engine/renderer/render_frame_observer.h"
#include "engine/v8/arguments.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/ipc/renderer_to_main_ipc.h"

namespace brindlex {

inline constexpr char kRendererIpcTypeName[] = "PageIpc";
// What the messaging module (kRendererIpcModuleName) exports its RendererIpcObject under.
inline constexpr std::string_view kIpcExportKey = "ipc";

// Script-facing names, in the order the template binds them.
inline constexpr std::string_view kRendererIpcSendMethod = "send";
inline constexpr std::string_view kRendererIpcSendSyncMethod = "sendSync";
inline constexpr std::string_view kRendererIpcSendToEmbedderMethod = "sendToHost";
inline constexpr std::string_view kRendererIpcInvokeMethod = "invoke";
inline constexpr std::string_view kRendererIpcPostMessageMethod = "postMessage";

inline constexpr std::string_view kIpcUnboundError = "The messaging of this frame has been closed.";
static_assert(kIpcUnboundError.size() == 44);
// What a refused transfer list throws (a TypeError).
inline constexpr std::string_view kIpcTransferError = "Transfer list is not valid";
static_assert(kIpcTransferError.size() == 26);
inline constexpr std::string_view kInvokeNotAnsweredError =
    "The main process did not answer the invocation";
inline constexpr std::string_view kSyncNotAnsweredError =
    "The main process did not answer the synchronous message";

// The module's initialiser: `exports.ipc` becomes a new RendererIpcObject for `context`, when
// `context` is a context of a frame's document (else the exports stay empty).
void InitializeRendererIpcModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context,
                                 void* priv);

class RendererIpcObject final : public WrappedNativeObject, public content::RenderFrameObserver {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kRendererIpcTypeName};

  // A new object for `context` of `frame`, bound to the frame's RendererToMainIpc, and its
  // wrapper (which owns it); {} when no wrapper can be made. Needs `context` entered.
  static std::pair<v8::Local<v8::Object>, RendererIpcObject*> Create(
      content::RenderFrame* frame,
      v8::Local<v8::Context> context);

  ~RendererIpcObject() override;

  bool is_bound() const { return remote_.is_bound(); }

  // Script methods: (internal, channel, arguments) for send, sendSync and invoke; (channel,
  // arguments) for sendToHost; (channel, message, transfer?) for postMessage.
  void Send(v8_helpers::Arguments* arguments);
  void SendSync(v8_helpers::Arguments* arguments);
  void SendToEmbedder(v8_helpers::Arguments* arguments);
  void Invoke(v8_helpers::Arguments* arguments);
  void PostMessage(v8_helpers::Arguments* arguments);

  // content::RenderFrameObserver:
  void OnDestruct() override;
  void WillReleaseScriptContext(v8::Local<v8::Context> context, int world_id) override;

 private:
  RendererIpcObject(content::RenderFrame* frame, v8::Local<v8::Context> context);

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);
  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);

  // False (kIpcUnboundError thrown) once the remote is reset.
  bool CheckBound(v8_helpers::Arguments* arguments) const;

  v8::Global<v8::Context> context_;
  ipc::AssociatedRemote<RendererToMainIpc> remote_;
};

}  // namespace brindlex

#endif  // SRC_RENDERER_RENDERER_IPC_OBJECT_H_
