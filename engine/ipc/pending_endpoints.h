// Pending endpoints: interface ends that are not bound yet, typed by their interface.
//
// PendingRemote / PendingReceiver hold one end of a message pipe (the primary interface of the
// pipe); PendingAssociatedRemote / PendingAssociatedReceiver hold an associated end (an
// EndpointHandle) that rides a pipe shared with other interfaces. Any of them can be moved into
// a message (as an interface endpoint or an associated endpoint field), or bound by a Remote or
// Receiver of the same interface. Destroying one unbound closes the end.
//
// Threading: thread-compatible; the associated forms stay on their pipe's sequence.
#ifndef ENGINE_IPC_PENDING_ENDPOINTS_H_
#define ENGINE_IPC_PENDING_ENDPOINTS_H_

#include <cstdint>
#include <string>
#include <utility>

#include "engine/ipc/endpoint_handle.h"
#include "engine/ipc/message_pipe.h"

namespace ipc {

template <typename Interface>
class PendingRemote {
 public:
  PendingRemote() = default;
  PendingRemote(MessagePipeHandle pipe, uint32_t version)
      : pipe_(std::move(pipe)), version_(version) {}
  PendingRemote(PendingRemote&&) noexcept = default;
  PendingRemote& operator=(PendingRemote&&) noexcept = default;

  bool is_valid() const { return pipe_.is_valid(); }
  explicit operator bool() const { return is_valid(); }
  uint32_t version() const { return version_; }
  MessagePipeHandle PassPipe() { return std::move(pipe_); }
  void reset() { pipe_.reset(); }

 private:
  MessagePipeHandle pipe_;
  uint32_t version_ = 0;
};

template <typename Interface>
class PendingReceiver {
 public:
  PendingReceiver() = default;
  explicit PendingReceiver(MessagePipeHandle pipe) : pipe_(std::move(pipe)) {}
  PendingReceiver(PendingReceiver&&) noexcept = default;
  PendingReceiver& operator=(PendingReceiver&&) noexcept = default;

  bool is_valid() const { return pipe_.is_valid(); }
  explicit operator bool() const { return is_valid(); }
  MessagePipeHandle PassPipe() { return std::move(pipe_); }
  void reset() { pipe_.reset(); }
  // The remote's disconnect-with-reason handler gets the reason.
  void ResetWithReason(uint32_t custom_reason, const std::string& description) {
    ClosePipeWithReason(std::move(pipe_), custom_reason, description);
  }

 private:
  MessagePipeHandle pipe_;
};

template <typename Interface>
class PendingAssociatedRemote {
 public:
  PendingAssociatedRemote() = default;
  PendingAssociatedRemote(EndpointHandle handle, uint32_t version)
      : handle_(std::move(handle)), version_(version) {}
  PendingAssociatedRemote(PendingAssociatedRemote&&) noexcept = default;
  PendingAssociatedRemote& operator=(PendingAssociatedRemote&&) noexcept = default;

  bool is_valid() const { return handle_.is_valid(); }
  explicit operator bool() const { return is_valid(); }
  uint32_t version() const { return version_; }
  EndpointHandle PassHandle() { return std::move(handle_); }
  void reset() { handle_.reset(); }

 private:
  EndpointHandle handle_;
  uint32_t version_ = 0;
};

template <typename Interface>
class PendingAssociatedReceiver {
 public:
  PendingAssociatedReceiver() = default;
  explicit PendingAssociatedReceiver(EndpointHandle handle) : handle_(std::move(handle)) {}
  PendingAssociatedReceiver(PendingAssociatedReceiver&&) noexcept = default;
  PendingAssociatedReceiver& operator=(PendingAssociatedReceiver&&) noexcept = default;

  bool is_valid() const { return handle_.is_valid(); }
  explicit operator bool() const { return is_valid(); }
  EndpointHandle PassHandle() { return std::move(handle_); }
  void reset() { handle_.reset(); }
  void ResetWithReason(uint32_t custom_reason, const std::string& description) {
    handle_.ResetWithReason(custom_reason, description);
  }

 private:
  EndpointHandle handle_;
};

// A receiver of an interface known only by its name until its taker tests it: As<Interface>()
// yields the typed receiver when the name is the interface's (and leaves this one empty), or an
// empty one, leaving this one as it was. Destroying it unbound closes the pipe.
class GenericPendingReceiver {
 public:
  GenericPendingReceiver() = default;
  GenericPendingReceiver(std::string interface_name, MessagePipeHandle pipe)
      : interface_name_(std::move(interface_name)), pipe_(std::move(pipe)) {}
  template <typename Interface>
  explicit GenericPendingReceiver(PendingReceiver<Interface> receiver)
      : GenericPendingReceiver(Interface::Name_, receiver.PassPipe()) {}
  GenericPendingReceiver(GenericPendingReceiver&&) noexcept = default;
  GenericPendingReceiver& operator=(GenericPendingReceiver&&) noexcept = default;

  bool is_valid() const { return pipe_.is_valid(); }
  const std::string& interface_name() const { return interface_name_; }
  // The pipe, to send on; the receiver is empty after.
  MessagePipeHandle PassPipe() {
    interface_name_.clear();
    return std::move(pipe_);
  }

  template <typename Interface>
  PendingReceiver<Interface> As() {
    if (!is_valid() || interface_name_ != Interface::Name_)
      return PendingReceiver<Interface>();
    interface_name_.clear();
    return PendingReceiver<Interface>(std::move(pipe_));
  }

 private:
  std::string interface_name_;
  MessagePipeHandle pipe_;
};

}  // namespace ipc

#endif  // ENGINE_IPC_PENDING_ENDPOINTS_H_
