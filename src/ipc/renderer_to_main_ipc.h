// RendererToMainIpc: what a page's scripts send to the main process over channels: one-way
// messages, invocations that answer with a value, synchronous messages, channel-port messages
// and messages for the page's embedder. Associated with the frame's channel, so that it keeps
// order with the frame's other messages.
//
// Methods (ordinal, id, kind; parameter record; answer record):
//   0 SendMessage      0x587d7c19 no answer    32: 8 internal, 16 channel, 24 arguments
//   1 InvokeMessage    0x2600163c answer       32: as 0; answer 16: 8 result
//   2 PostPortMessage  0x210e7f7e no answer    24: 8 channel, 16 message (transferable)
//   3 SendMessageSync  0x44192aec synchronous  32: as 0; answer 16: 8 result
//   4 SendToEmbedder   0x685a832f no answer    24: 8 channel, 16 arguments
//
// Implemented in the main process (one handler per frame connection); called by the renderer's
// messaging object, which makes synchronous sends through the out-parameter form.
//
// Threading: proxy and stub run on the sequence their endpoint is bound on (the renderer's and
// the main process's main threads).
#ifndef SRC_IPC_RENDERER_TO_MAIN_IPC_H_
#define SRC_IPC_RENDERER_TO_MAIN_IPC_H_

#include <cstdint>
#include <string>

#include "engine/base/callback.h"
#include "engine/ipc/interface_endpoint_client.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/responder.h"
#include "src/bindings/structured_clone_message.h"
#include "src/bindings/transferable_message.h"
#include "src/ipc/interface_support.h"

namespace brindlex {

class RendererToMainIpcProxy;
class RendererToMainIpcStub;

class RendererToMainIpc {
 public:
  static constexpr char Name_[] = "brindlex.ipc.RendererToMainIpc";
  static const ipc::InterfaceInfo& Info_();
  static MethodHashRoutine MessageToMethodInfo_(uint32_t message_id);
  using Proxy_ = RendererToMainIpcProxy;
  using Stub_ = RendererToMainIpcStub;

  enum MessageId : uint32_t {
    kSendMessageId = 0x587d7c19,
    kInvokeMessageId = 0x2600163c,
    kPostPortMessageId = 0x210e7f7e,
    kSendMessageSyncId = 0x44192aec,
    kSendToEmbedderId = 0x685a832f,
  };

  // Runs once, with the listener's answer serialised.
  using InvokeMessageCallback = base::OnceCallback<void(StructuredCloneMessage result)>;
  using SendMessageSyncCallback = base::OnceCallback<void(StructuredCloneMessage result)>;

  virtual ~RendererToMainIpc() = default;

  virtual void SendMessage(bool internal,
                           const std::string& channel,
                           StructuredCloneMessage arguments) = 0;
  virtual void InvokeMessage(bool internal,
                             const std::string& channel,
                             StructuredCloneMessage arguments,
                             InvokeMessageCallback callback) = 0;
  virtual void PostPortMessage(const std::string& channel, TransferableMessage message) = 0;
  // What implementations override: answer through `callback`.
  virtual void SendMessageSync(bool internal,
                               const std::string& channel,
                               StructuredCloneMessage arguments,
                               SendMessageSyncCallback callback) = 0;
  // What callers use: blocks until the answer is read into `result` (true) or the connection
  // closes (false, `result` untouched). Only proxies implement it.
  virtual bool SendMessageSync(bool internal,
                               const std::string& channel,
                               StructuredCloneMessage arguments,
                               StructuredCloneMessage* result);
  virtual void SendToEmbedder(const std::string& channel, StructuredCloneMessage arguments) = 0;
};

class RendererToMainIpcProxy : public RendererToMainIpc {
 public:
  // `client` is the bound endpoint; it outlives the proxy.
  explicit RendererToMainIpcProxy(ipc::InterfaceEndpointClient* client) : client_(client) {}

  void SendMessage(bool internal,
                   const std::string& channel,
                   StructuredCloneMessage arguments) override;
  void InvokeMessage(bool internal,
                     const std::string& channel,
                     StructuredCloneMessage arguments,
                     InvokeMessageCallback callback) override;
  void PostPortMessage(const std::string& channel, TransferableMessage message) override;
  void SendMessageSync(bool internal,
                       const std::string& channel,
                       StructuredCloneMessage arguments,
                       SendMessageSyncCallback callback) override;
  bool SendMessageSync(bool internal,
                       const std::string& channel,
                       StructuredCloneMessage arguments,
                       StructuredCloneMessage* result) override;
  void SendToEmbedder(const std::string& channel, StructuredCloneMessage arguments) override;

 private:
  ipc::InterfaceEndpointClient* const client_;
};

class RendererToMainIpcStub {
 public:
  // False for an id that is not a one-way method of the interface, or a record that cannot be
  // read; nothing is dispatched then.
  static bool Accept(RendererToMainIpc* impl, ipc::Message* message);
  // The same for the methods that answer; the responder answers through the callback.
  static bool AcceptWithResponder(RendererToMainIpc* impl,
                                  ipc::Message* message,
                                  ipc::Responder responder);
};

}  // namespace brindlex

#endif  // SRC_IPC_RENDERER_TO_MAIN_IPC_H_
