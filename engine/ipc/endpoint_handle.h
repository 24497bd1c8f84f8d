// EndpointHandle: owns one end of an interface: the primary end of a pipe, an associated
// endpoint riding a pipe, or one of two in-process ends that no pipe carries yet.
//
// Associated ends are made in pairs (CreatePair) on the current sequence. Both may be bound in
// this process; or one is written into a message (RecordWriter::SetAssociatedEndpoint) and the
// router that sends it attaches the pair to its pipe, with a new interface id. Messages sent
// before that wait and follow the carrying message. Destroying a handle closes its end: the peer
// learns of it (with a reason from ResetWithReason).
//
// Threading: both ends of a pair, and every end on one pipe, live on one sequence.
#ifndef ENGINE_IPC_ENDPOINT_HANDLE_H_
#define ENGINE_IPC_ENDPOINT_HANDLE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace ipc {

class InterfaceLink;

class EndpointHandle {
 public:
  EndpointHandle();
  EndpointHandle(std::shared_ptr<InterfaceLink> link, int side);
  EndpointHandle(EndpointHandle&& other) noexcept;
  EndpointHandle& operator=(EndpointHandle&& other) noexcept;
  EndpointHandle(const EndpointHandle&) = delete;
  EndpointHandle& operator=(const EndpointHandle&) = delete;
  ~EndpointHandle();

  // Two connected ends, on the current sequence, not yet on any pipe.
  static std::pair<EndpointHandle, EndpointHandle> CreatePair();

  bool is_valid() const { return link_ != nullptr; }
  void reset();
  void ResetWithReason(uint32_t custom_reason, const std::string& description);

  InterfaceLink* link() const { return link_.get(); }
  int side() const { return side_; }
  // Gives up the end without closing it (a router took it over).
  std::shared_ptr<InterfaceLink> ReleaseLink(int* side);

 private:
  std::shared_ptr<InterfaceLink> link_;
  int side_ = 0;
};

}  // namespace ipc

#endif  // ENGINE_IPC_ENDPOINT_HANDLE_H_
