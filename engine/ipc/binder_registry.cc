/*
 * Looks up a requested interface name in a map of callbacks and moves the incoming handle either
 * into the match or into a close with a reason, with separate maps for pipes and associated
 * endpoints.
 */
#include "engine/ipc/binder_registry.h"

#include "engine/base/logging.h"

namespace ipc {

BinderRegistry::BinderRegistry() = default;
BinderRegistry::~BinderRegistry() = default;

void BinderRegistry::Add(const std::string& name, Binder binder) {
  binders_[name] = std::move(binder);
}

bool BinderRegistry::Remove(const std::string& name) {
  // A map holds at most one entry per name, so erase() gives 0 or 1; a second removal returns
  // false.
  return binders_.erase(name) > 0;
}

bool BinderRegistry::CanBind(const std::string& name) const {
  return binders_.count(name) > 0;
}

bool BinderRegistry::TryBind(const std::string& name, MessagePipeHandle pipe) {
  auto it = binders_.find(name);
  if (it == binders_.end()) {
    LOG(WARNING) << "refused a request for interface \"" << name << "\"";
    ClosePipeWithReason(std::move(pipe), kUnknownInterfaceReason,
                        kUnknownInterfaceDescription + name);
    return false;
  }
  // True means only that a binder ran, whatever it did with the pipe; the entry stays for later
  // requests.
  it->second.Run(std::move(pipe));
  return true;
}

AssociatedInterfaceRegistry::AssociatedInterfaceRegistry() = default;
AssociatedInterfaceRegistry::~AssociatedInterfaceRegistry() = default;

void AssociatedInterfaceRegistry::Add(const std::string& name, Binder binder) {
  binders_[name] = std::move(binder);
}

bool AssociatedInterfaceRegistry::Remove(const std::string& name) {
  return binders_.erase(name) > 0;
}

bool AssociatedInterfaceRegistry::CanBind(const std::string& name) const {
  return binders_.count(name) > 0;
}

bool AssociatedInterfaceRegistry::TryBind(const std::string& name, EndpointHandle handle) {
  auto it = binders_.find(name);
  if (it == binders_.end()) {
    LOG(WARNING) << "refused a request for associated interface \"" << name << "\"";
    // For the name "Echo" the description reads "no binder for interface Echo".
    handle.ResetWithReason(kUnknownInterfaceReason, kUnknownInterfaceDescription + name);
    return false;
  }
  it->second.Run(std::move(handle));
  return true;
}

}  // namespace ipc
