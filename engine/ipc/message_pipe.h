// Message pipes: the two connected ends of a Unix stream socket pair that carry framed messages
// (bytes and descriptors) both ways.
//
// A MessagePipeHandle owns one end. It is bound to a Connector (or a Remote or Receiver) to talk,
// travels inside a message to another thread or process, or is handed to a child process as a
// descriptor number on its command line:
//
//   ipc::MessagePipe pipe;
//   int child_fd = pipe.handle1.get();  // make it inheritable in the child, pass the number
//   ... after the child started: pipe.handle1.reset();
//   // in the child:
//   ipc::MessagePipeHandle end = ipc::MessagePipeHandle::FromInheritedDescriptor(fd_number);
//
// Why a stream socket with our own framing and not SOCK_SEQPACKET: a sequenced packet must fit
// the socket's send buffer in one piece (a few hundred KiB unless raised with privileges), so
// larger messages would need a fragmentation layer anyway. A stream carries a length-prefixed
// frame of any size with partial writes, and the descriptors of a frame ride on its first bytes.
//
// Threading: thread-compatible; a handle may move between threads.
#ifndef ENGINE_IPC_MESSAGE_PIPE_H_
#define ENGINE_IPC_MESSAGE_PIPE_H_

#include <cstdint>
#include <string>

#include "engine/ipc/platform_handle.h"

namespace ipc {

class MessagePipeHandle {
 public:
  MessagePipeHandle() = default;
  explicit MessagePipeHandle(PlatformHandle socket) : socket_(std::move(socket)) {}
  MessagePipeHandle(MessagePipeHandle&&) noexcept = default;
  MessagePipeHandle& operator=(MessagePipeHandle&&) noexcept = default;

  // Adopts a pipe end that a parent process left open across exec. Refuses (invalid handle) a
  // descriptor that is not an open Unix stream socket, so that a wrong number on a command line
  // cannot make the process write messages into some other file.
  static MessagePipeHandle FromInheritedDescriptor(int fd);

  bool is_valid() const { return socket_.is_valid(); }
  int get() const { return socket_.get(); }
  void reset() { socket_.Reset(); }
  PlatformHandle TakePlatformHandle() { return std::move(socket_); }

 private:
  PlatformHandle socket_;
};

// A new pipe; both handles are invalid when the system refuses one (logged).
struct MessagePipe {
  MessagePipe();
  MessagePipe(MessagePipe&&) noexcept = default;
  MessagePipe& operator=(MessagePipe&&) noexcept = default;

  MessagePipeHandle handle0;
  MessagePipeHandle handle1;
};

// Sends the peer a closing reason and closes the pipe: the peer's connection-error-with-reason
// handler receives `custom_reason` and `description`. Best effort: when the pipe's buffer is full
// or the peer is gone the pipe is just closed. For pipes that are not bound to a Connector (a
// Connector closes with a reason itself).
void ClosePipeWithReason(MessagePipeHandle pipe,
                         uint32_t custom_reason,
                         const std::string& description);

}  // namespace ipc

#endif  // ENGINE_IPC_MESSAGE_PIPE_H_
