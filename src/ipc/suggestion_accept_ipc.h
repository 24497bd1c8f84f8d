// SuggestionAcceptIpc: the form suggestion the user picked in the main process's popup, sent
// back to the renderer whose form element asked for it. Associated with the frame's channel.
//
// Methods (ordinal, id, kind; parameter record):
//   0 AcceptSuggestion  0x17c6634a no answer  16: 8 value (16-bit text)
//
// Implemented by the renderer's form suggestion helper; called by the suggestion popup model.
//
// Threading: proxy and stub run on the sequence their endpoint is bound on.
#ifndef SRC_IPC_SUGGESTION_ACCEPT_IPC_H_
#define SRC_IPC_SUGGESTION_ACCEPT_IPC_H_

#include <cstdint>
#include <string>

#include "engine/ipc/interface_endpoint_client.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/responder.h"
#include "src/ipc/interface_support.h"

namespace brindlex {

class SuggestionAcceptIpcProxy;
class SuggestionAcceptIpcStub;

class SuggestionAcceptIpc {
 public:
  static constexpr char Name_[] = "brindlex.ipc.SuggestionAcceptIpc";
  // Has no answer layouts: every answer arriving for this interface is refused.
  static const ipc::InterfaceInfo& Info_();
  static MethodHashRoutine MessageToMethodInfo_(uint32_t message_id);
  using Proxy_ = SuggestionAcceptIpcProxy;
  using Stub_ = SuggestionAcceptIpcStub;

  enum MessageId : uint32_t {
    kAcceptSuggestionId = 0x17c6634a,
  };

  virtual ~SuggestionAcceptIpc() = default;

  virtual void AcceptSuggestion(const std::u16string& value) = 0;
};

class SuggestionAcceptIpcProxy : public SuggestionAcceptIpc {
 public:
  // `client` is the bound endpoint; it outlives the proxy.
  explicit SuggestionAcceptIpcProxy(ipc::InterfaceEndpointClient* client) : client_(client) {}

  void AcceptSuggestion(const std::u16string& value) override;

 private:
  ipc::InterfaceEndpointClient* const client_;
};

class SuggestionAcceptIpcStub {
 public:
  // As every stub: false for an id that is not the interface's (or not of this kind), or a
  // record that cannot be read; nothing is dispatched then.
  static bool Accept(SuggestionAcceptIpc* impl, ipc::Message* message);
  static bool AcceptWithResponder(SuggestionAcceptIpc* impl,
                                  ipc::Message* message,
                                  ipc::Responder responder);
};

}  // namespace brindlex

#endif  // SRC_IPC_SUGGESTION_ACCEPT_IPC_H_
