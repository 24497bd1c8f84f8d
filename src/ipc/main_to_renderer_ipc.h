// MainToRendererIpc: what the main process sends to a page's renderer: channel messages for the
// page's scripts, channel-port messages, and the request for a heap snapshot. Associated with the
// frame's channel.
//
// Methods (ordinal, id, kind; parameter record; answer record):
//   0 DeliverMessage      0x5ae7b6e9 no answer  32: 8 internal, 16 channel, 24 arguments
//   1 DeliverPortMessage  0x4f784d68 no answer  24: 8 channel, 16 message (transferable)
//   2 TakeHeapSnapshot    0x67f9196b answer     16: 8 file (handle); answer 16: 8 success
//
// Implemented by the renderer's message receiver; called by the main process's frame and
// contents objects.
//
// Threading: proxy and stub run on the sequence their endpoint is bound on.
#ifndef SRC_IPC_MAIN_TO_RENDERER_IPC_H_
#define SRC_IPC_MAIN_TO_RENDERER_IPC_H_

#include <cstdint>
#include <string>

#include "engine/base/callback.h"
#include "engine/base/file.h"
#include "engine/ipc/interface_endpoint_client.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/responder.h"
#include "src/bindings/structured_clone_message.h"
#include "src/bindings/transferable_message.h"
#include "src/ipc/interface_support.h"

namespace brindlex {

class MainToRendererIpcProxy;
class MainToRendererIpcStub;

class MainToRendererIpc {
 public:
  static constexpr char Name_[] = "brindlex.ipc.MainToRendererIpc";
  static const ipc::InterfaceInfo& Info_();
  static MethodHashRoutine MessageToMethodInfo_(uint32_t message_id);
  using Proxy_ = MainToRendererIpcProxy;
  using Stub_ = MainToRendererIpcStub;

  enum MessageId : uint32_t {
    kDeliverMessageId = 0x5ae7b6e9,
    kDeliverPortMessageId = 0x4f784d68,
    kTakeHeapSnapshotId = 0x67f9196b,
  };

  using TakeHeapSnapshotCallback = base::OnceCallback<void(bool success)>;

  virtual ~MainToRendererIpc() = default;

  virtual void DeliverMessage(bool internal,
                              const std::string& channel,
                              StructuredCloneMessage arguments) = 0;
  virtual void DeliverPortMessage(const std::string& channel, TransferableMessage message) = 0;
  // `file` is open for writing; the snapshot goes into it. Sending an invalid file makes the
  // renderer refuse the message (and close the frame's channel): callers check it first.
  virtual void TakeHeapSnapshot(base::File file, TakeHeapSnapshotCallback callback) = 0;
};

class MainToRendererIpcProxy : public MainToRendererIpc {
 public:
  // `client` is the bound endpoint; it outlives the proxy.
  explicit MainToRendererIpcProxy(ipc::InterfaceEndpointClient* client) : client_(client) {}

  void DeliverMessage(bool internal,
                      const std::string& channel,
                      StructuredCloneMessage arguments) override;
  void DeliverPortMessage(const std::string& channel, TransferableMessage message) override;
  void TakeHeapSnapshot(base::File file, TakeHeapSnapshotCallback callback) override;

 private:
  ipc::InterfaceEndpointClient* const client_;
};

class MainToRendererIpcStub {
 public:
  // As every stub: false for an id that is not the interface's (or not of this kind), or a
  // record that cannot be read; nothing is dispatched then.
  static bool Accept(MainToRendererIpc* impl, ipc::Message* message);
  static bool AcceptWithResponder(MainToRendererIpc* impl,
                                  ipc::Message* message,
                                  ipc::Responder responder);
};

}  // namespace brindlex

#endif  // SRC_IPC_MAIN_TO_RENDERER_IPC_H_
