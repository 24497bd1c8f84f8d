// AssociatedInterfaceProvider: asks the far side of a channel to bind an associated end by the
// interface's name, for one object on that channel (a frame: both its main-process host and its
// renderer frame offer one for the other side's binders).
//
//   ipc::AssociatedRemote<EchoService> echo;
//   frame->GetRemoteAssociatedInterfaces()->GetInterface(&echo);
//   echo->Echo("hello", ...);
//
// The request travels on the channel ahead of any call made on the new remote, so calls keep
// their order with everything else the channel carries. When the far side has no binder for the
// name, or the object is gone there, the end is closed and the remote disconnects.
//
// Ownership: the object the provider belongs to owns it. Threading: the channel's sequence.
#ifndef ENGINE_IPC_ASSOCIATED_INTERFACE_PROVIDER_H_
#define ENGINE_IPC_ASSOCIATED_INTERFACE_PROVIDER_H_

#include <string>

#include "engine/ipc/endpoint_handle.h"
#include "engine/ipc/remote.h"

namespace ipc {

class AssociatedInterfaceProvider {
 public:
  virtual ~AssociatedInterfaceProvider() = default;

  // Hands `handle` (an associated end not yet on any pipe) to the far side's binder for `name`.
  virtual void GetInterface(const std::string& name, EndpointHandle handle) = 0;

  template <typename Interface>
  void GetInterface(AssociatedRemote<Interface>* remote) {
    GetInterface(Interface::Name_, remote->BindNewEndpointAndPassReceiver().PassHandle());
  }
};

}  // namespace ipc

#endif  // ENGINE_IPC_ASSOCIATED_INTERFACE_PROVIDER_H_
