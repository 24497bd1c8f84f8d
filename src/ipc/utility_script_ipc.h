// UtilityScriptIpc: the service interface of a utility process started to run the application's
// script; the main process's launcher binds it by name and starts the script.
//
// Methods (ordinal, id, kind; parameter record):
//   0 StartScriptService  0x119d7f no answer  16: 8 params (UtilityScriptParams)
//
// The script's exit code comes back as the custom reason with which the service closes the
// connection (the engine's disconnect-with-reason).
//
// Threading: proxy and stub run on the sequence their endpoint is bound on (the launcher's main
// thread; the utility process's main thread).
#ifndef SRC_IPC_UTILITY_SCRIPT_IPC_H_
#define SRC_IPC_UTILITY_SCRIPT_IPC_H_

#include <cstdint>

#include "engine/ipc/interface_endpoint_client.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/responder.h"
#include "src/ipc/interface_records.h"
#include "src/ipc/interface_support.h"

namespace brindlex {

class UtilityScriptIpcProxy;
class UtilityScriptIpcStub;

class UtilityScriptIpc {
 public:
  static constexpr char Name_[] = "brindlex.ipc.UtilityScriptIpc";
  // Has no answer layouts: every answer arriving for this interface is refused.
  static const ipc::InterfaceInfo& Info_();
  static MethodHashRoutine MessageToMethodInfo_(uint32_t message_id);
  using Proxy_ = UtilityScriptIpcProxy;
  using Stub_ = UtilityScriptIpcStub;

  enum MessageId : uint32_t {
    kStartScriptServiceId = 0x119d7f,
  };

  virtual ~UtilityScriptIpc() = default;

  virtual void StartScriptService(UtilityScriptParams params) = 0;
};

class UtilityScriptIpcProxy : public UtilityScriptIpc {
 public:
  // `client` is the bound endpoint; it outlives the proxy.
  explicit UtilityScriptIpcProxy(ipc::InterfaceEndpointClient* client) : client_(client) {}

  // Moves the parent port and both network endpoints into the message.
  void StartScriptService(UtilityScriptParams params) override;

 private:
  ipc::InterfaceEndpointClient* const client_;
};

class UtilityScriptIpcStub {
 public:
  // As every stub: false for an id that is not the interface's (or not of this kind), or a
  // record that cannot be read; nothing is dispatched then.
  static bool Accept(UtilityScriptIpc* impl, ipc::Message* message);
  static bool AcceptWithResponder(UtilityScriptIpc* impl,
                                  ipc::Message* message,
                                  ipc::Responder responder);
};

}  // namespace brindlex

#endif  // SRC_IPC_UTILITY_SCRIPT_IPC_H_
