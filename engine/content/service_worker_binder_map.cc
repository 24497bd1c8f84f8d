/*
 * Keeps one callback per interface name; TryBind takes the pipe by value, so the caller has given
 * it up whether or not a binder is found.
 */
#include "engine/content/service_worker_binder_map.h"

#include "engine/ipc/binder_registry.h"

namespace content {

ServiceWorkerBinderMap::ServiceWorkerBinderMap() = default;
ServiceWorkerBinderMap::~ServiceWorkerBinderMap() = default;

void ServiceWorkerBinderMap::Add(const std::string& name, Binder binder) {
  binders_[name] = std::move(binder);
}

bool ServiceWorkerBinderMap::CanBind(const std::string& name) const {
  return binders_.contains(name);
}

bool ServiceWorkerBinderMap::TryBind(const ServiceWorkerInfo& worker,
                                     const std::string& name,
                                     ipc::MessagePipeHandle pipe) {
  auto it = binders_.find(name);
  if (it == binders_.end()) {
    ipc::ClosePipeWithReason(std::move(pipe), ipc::kUnknownInterfaceReason,
                             ipc::kUnknownInterfaceDescription + name);
    return false;
  }
  // The binder runs before this returns; true tells only that one was found, not what it did with
  // the pipe.
  it->second.Run(worker, std::move(pipe));
  return true;
}

}  // namespace content
