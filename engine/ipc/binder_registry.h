// Binder registries: bind incoming interface requests by the interface's name.
//
// BinderRegistry binds pipes (the primary interface of a new pipe); AssociatedInterfaceRegistry
// binds associated ends (interfaces that share a frame's channel). A request for a name without
// a binder closes the end with kUnknownInterfaceReason and a description naming the interface,
// so the requesting side's disconnect-with-reason handler learns why.
//
//   registry.Add<EchoService>(base::BindRepeating(&BindEcho));
//   registry.TryBind(name, std::move(pipe));
//
// Threading: one sequence; binders run on it, inside TryBind.
#ifndef ENGINE_IPC_BINDER_REGISTRY_H_
#define ENGINE_IPC_BINDER_REGISTRY_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "engine/base/callback.h"
#include "engine/ipc/endpoint_handle.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/pending_endpoints.h"

namespace ipc {

// The custom reason given when no binder exists for a requested interface.
inline constexpr uint32_t kUnknownInterfaceReason = 1;
// Followed by the interface's name.
inline constexpr char kUnknownInterfaceDescription[] = "no binder for interface ";

class BinderRegistry {
 public:
  using Binder = base::RepeatingCallback<void(MessagePipeHandle pipe)>;

  BinderRegistry();
  BinderRegistry(const BinderRegistry&) = delete;
  BinderRegistry& operator=(const BinderRegistry&) = delete;
  ~BinderRegistry();

  // Replaces an earlier binder of the same name.
  void Add(const std::string& name, Binder binder);
  template <typename Interface>
  void Add(base::RepeatingCallback<void(PendingReceiver<Interface>)> binder) {
    Add(Interface::Name_,
        base::BindRepeating(
            [](const base::RepeatingCallback<void(PendingReceiver<Interface>)>& binder,
               MessagePipeHandle pipe) { binder.Run(PendingReceiver<Interface>(std::move(pipe))); },
            std::move(binder)));
  }
  bool Remove(const std::string& name);
  bool CanBind(const std::string& name) const;

  // Hands `pipe` to the binder for `name`. Without one, closes the pipe with a reason and
  // returns false.
  bool TryBind(const std::string& name, MessagePipeHandle pipe);
  template <typename Interface>
  bool TryBind(PendingReceiver<Interface> receiver) {
    return TryBind(Interface::Name_, receiver.PassPipe());
  }

 private:
  std::map<std::string, Binder> binders_;
};

class AssociatedInterfaceRegistry {
 public:
  using Binder = base::RepeatingCallback<void(EndpointHandle handle)>;

  AssociatedInterfaceRegistry();
  AssociatedInterfaceRegistry(const AssociatedInterfaceRegistry&) = delete;
  AssociatedInterfaceRegistry& operator=(const AssociatedInterfaceRegistry&) = delete;
  ~AssociatedInterfaceRegistry();

  void Add(const std::string& name, Binder binder);
  template <typename Interface>
  void Add(base::RepeatingCallback<void(PendingAssociatedReceiver<Interface>)> binder) {
    Add(Interface::Name_,
        base::BindRepeating(
            [](const base::RepeatingCallback<void(PendingAssociatedReceiver<Interface>)>& binder,
               EndpointHandle handle) {
              binder.Run(PendingAssociatedReceiver<Interface>(std::move(handle)));
            },
            std::move(binder)));
  }
  bool Remove(const std::string& name);
  bool CanBind(const std::string& name) const;

  // Hands `handle` to the binder for `name`. Without one, closes the end with a reason and
  // returns false.
  bool TryBind(const std::string& name, EndpointHandle handle);

 private:
  std::map<std::string, Binder> binders_;
};

}  // namespace ipc

#endif  // ENGINE_IPC_BINDER_REGISTRY_H_
