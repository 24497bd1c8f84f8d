// AssociatedInterfaceChannel: a frame's channel. One pipe carries any number of associated
// interfaces in both directions, so that their messages keep their order with each other.
//
// Each side registers binders by interface name in registry(); the other side asks for an
// interface by name with GetInterface (or GetRemoteAssociatedInterface), and the request travels
// on the channel's own primary interface, ahead of any call made on the new remote. Calls made
// before the far side binds its receiver are held there and delivered once it does. A name
// without a binder closes the new end with kUnknownInterfaceReason.
//
//   ipc::AssociatedInterfaceChannel channel(std::move(pipe), Side::kFirst);
//   ipc::AssociatedRemote<EchoService> echo;
//   channel.GetInterface(&echo);
//   echo->Echo("hello", ...);
//
// Destroying the channel closes the pipe: every associated interface on it disconnects.
//
// Threading: one sequence, that of construction (or `task_runner`); every interface on the
// channel is bound and used there.
#ifndef ENGINE_IPC_ASSOCIATED_INTERFACE_CHANNEL_H_
#define ENGINE_IPC_ASSOCIATED_INTERFACE_CHANNEL_H_

#include <memory>
#include <string>

#include "engine/base/callback.h"
#include "engine/base/task_runner.h"
#include "engine/ipc/binder_registry.h"
#include "engine/ipc/endpoint_handle.h"
#include "engine/ipc/interface_endpoint_client.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/remote.h"

namespace ipc {

class AssociatedInterfaceChannel {
 public:
  // The two ends of one pipe pass different sides (they split the id space).
  enum class Side { kFirst, kSecond };

  static constexpr char kProviderInterfaceName[] = "brindlex.ipc.AssociatedInterfaceProvider";

  AssociatedInterfaceChannel(MessagePipeHandle pipe,
                             Side side,
                             std::shared_ptr<base::SequencedTaskRunner> task_runner = nullptr);
  AssociatedInterfaceChannel(const AssociatedInterfaceChannel&) = delete;
  AssociatedInterfaceChannel& operator=(const AssociatedInterfaceChannel&) = delete;
  ~AssociatedInterfaceChannel();

  // Binders for the other side's requests.
  AssociatedInterfaceRegistry* registry() { return &registry_; }

  // Asks the other side to bind `receiver` (an associated end not yet on any pipe) by `name`.
  void GetRemoteAssociatedInterface(const std::string& name, EndpointHandle receiver);
  template <typename Interface>
  void GetInterface(AssociatedRemote<Interface>* remote) {
    GetRemoteAssociatedInterface(Interface::Name_,
                                 remote->BindNewEndpointAndPassReceiver().PassHandle());
  }

  void set_disconnect_handler(base::OnceClosure handler);
  bool is_connected() const;

 private:
  class ProviderStub;

  AssociatedInterfaceRegistry registry_;
  std::unique_ptr<ProviderStub> stub_;
  std::unique_ptr<InterfaceEndpointClient> client_;
};

}  // namespace ipc

#endif  // ENGINE_IPC_ASSOCIATED_INTERFACE_CHANNEL_H_
