/*
 * Each handle closes or gives up its side of a shared link by moving link_ out first, so the
 * handle is already invalid when Close runs and cannot close the same end twice. Moves and
 * ReleaseLink also leave the source without a link, and its destructor then does nothing.
 * Assignment closes the end it held before taking the new one.
 */
#include "engine/ipc/endpoint_handle.h"

#include "engine/base/task_runner.h"
#include "engine/ipc/interface_link.h"

namespace ipc {

EndpointHandle::EndpointHandle() = default;

EndpointHandle::EndpointHandle(std::shared_ptr<InterfaceLink> link, int side)
    : link_(std::move(link)), side_(side) {}

EndpointHandle::EndpointHandle(EndpointHandle&& other) noexcept
    : link_(std::move(other.link_)), side_(other.side_) {}

EndpointHandle& EndpointHandle::operator=(EndpointHandle&& other) noexcept {
  if (this != &other) {
    reset();
    link_ = std::move(other.link_);
    side_ = other.side_;
  }
  return *this;
}

EndpointHandle::~EndpointHandle() {
  reset();
}

// Both handles share one link and differ in their side.
std::pair<EndpointHandle, EndpointHandle> EndpointHandle::CreatePair() {
  std::shared_ptr<InterfaceLink> link =
      InterfaceLink::CreateLocal(base::SequencedTaskRunner::GetCurrentDefault());
  return {EndpointHandle(link, 0), EndpointHandle(link, 1)};
}

void EndpointHandle::reset() {
  if (std::shared_ptr<InterfaceLink> link = std::move(link_))
    link->Close(side_, std::nullopt);
}

void EndpointHandle::ResetWithReason(uint32_t custom_reason, const std::string& description) {
  if (std::shared_ptr<InterfaceLink> link = std::move(link_))
    link->Close(side_, DisconnectReason{custom_reason, description});
}

std::shared_ptr<InterfaceLink> EndpointHandle::ReleaseLink(int* side) {
  *side = side_;
  return std::move(link_);
}

}  // namespace ipc
