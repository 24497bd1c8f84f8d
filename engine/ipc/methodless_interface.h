// MethodlessInterface: the base of an interface that a side serves under its name before any of
// its methods exists here. The interface binds and keeps its connection like any other, so the
// peer's end stays connected; every message that arrives is refused, which closes the
// connection as an unknown method does.
//
//   class PrintManagerHost : public ipc::MethodlessInterface<PrintManagerHost> {
//    public:
//     static constexpr char Name_[] = "brindlex.engine.PrintManagerHost";
//   };
//
// Threading: as the receiver that binds it.
#ifndef ENGINE_IPC_METHODLESS_INTERFACE_H_
#define ENGINE_IPC_METHODLESS_INTERFACE_H_

#include "engine/ipc/message.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/responder.h"

namespace ipc {

template <typename Interface>
class MethodlessInterface {
 public:
  static const InterfaceInfo& Info_() {
    static const InterfaceInfo info{.name = Interface::Name_};
    return info;
  }

  struct Stub_ {
    static bool Accept(Interface* impl, Message* message) { return false; }
    static bool AcceptWithResponder(Interface* impl, Message* message, Responder responder) {
      return false;
    }
  };

  virtual ~MethodlessInterface() = default;
};

}  // namespace ipc

#endif  // ENGINE_IPC_METHODLESS_INTERFACE_H_
