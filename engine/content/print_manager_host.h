// PrintManagerHost: what a frame's document tells the print manager of its page, on the frame's
// channel: window.print(). The embedder serves it with one print manager per page, which knows
// the frame of each of its connections and so which frame asked.
//
// Methods (ordinal, id, kind; parameter record):
//   0 ScriptedPrint  0x504d0001 no answer  8: no fields
//
// TODO: the rest of the print flow (the pages the document laid out, a print that failed), with
// printing.
//
// Threading: proxy and stub run on the sequence their endpoint is bound on.
#ifndef ENGINE_CONTENT_PRINT_MANAGER_HOST_H_
#define ENGINE_CONTENT_PRINT_MANAGER_HOST_H_

#include <cstdint>

#include "engine/ipc/interface_endpoint_client.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/responder.h"

namespace content {

class PrintManagerHostProxy;
class PrintManagerHostStub;

class PrintManagerHost {
 public:
  static constexpr char Name_[] = "brindlex.engine.PrintManagerHost";
  static const ipc::InterfaceInfo& Info_();
  using Proxy_ = PrintManagerHostProxy;
  using Stub_ = PrintManagerHostStub;

  enum MessageId : uint32_t {
    kScriptedPrintId = 0x504d0001,
  };

  virtual ~PrintManagerHost() = default;
  // The document called window.print(); the script goes on without waiting for the print.
  virtual void ScriptedPrint() = 0;
};

class PrintManagerHostProxy : public PrintManagerHost {
 public:
  // `client` is the bound endpoint; it outlives the proxy.
  explicit PrintManagerHostProxy(ipc::InterfaceEndpointClient* client) : client_(client) {}

  void ScriptedPrint() override;

 private:
  ipc::InterfaceEndpointClient* const client_;
};

class PrintManagerHostStub {
 public:
  static bool Accept(PrintManagerHost* impl, ipc::Message* message);
  static bool AcceptWithResponder(PrintManagerHost* impl,
                                  ipc::Message* message,
                                  ipc::Responder responder);
};

}  // namespace content

#endif  // ENGINE_CONTENT_PRINT_MANAGER_HOST_H_
