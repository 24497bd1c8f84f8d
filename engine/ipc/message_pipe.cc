/*
 * Makes a pipe from a connected pair of non-blocking Unix stream sockets, adopts one end from a
 * bare descriptor number, and closes an end after trying to send a reason. Failures to make or
 * adopt a pipe are logged and leave invalid handles, so callers test is_valid().
 */
#include "engine/ipc/message_pipe.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/base/logging.h"
#include "engine/ipc/channel.h"
#include "engine/ipc/control_messages.h"

namespace ipc {

MessagePipeHandle MessagePipeHandle::FromInheritedDescriptor(int fd) {
  struct stat info;
  int type = 0;
  socklen_t length = sizeof(type);
  // The tests run left to right: SO_TYPE is asked only of a socket. A refused descriptor stays
  // open and unowned.
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode) ||
      getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
    LOG(ERROR) << "descriptor " << fd << " is not a message pipe";
    return MessagePipeHandle();
  }
  int domain = 0;
  // getsockopt writes the result's size back into length, so it is set afresh for each call.
  length = sizeof(domain);
  if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0 || domain != AF_UNIX) {
    LOG(ERROR) << "descriptor " << fd << " is not a local socket";
    return MessagePipeHandle();
  }
  // Not handed on to grandchildren unless asked for.
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  return MessagePipeHandle(PlatformHandle(fd));
}

MessagePipe::MessagePipe() {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) {
    LOG(ERROR) << "socketpair: " << std::strerror(errno);
    return;
  }
  handle0 = MessagePipeHandle(PlatformHandle(fds[0]));
  handle1 = MessagePipeHandle(PlatformHandle(fds[1]));
}

void ClosePipeWithReason(MessagePipeHandle pipe,
                         uint32_t custom_reason,
                         const std::string& description) {
  if (!pipe.is_valid())
    return;
  Message message = internal::BuildPipeClosedMessage({custom_reason, description});
  if (!Channel::TryWriteMessageNow(pipe.get(), message))
    LOG(WARNING) << "the closing reason could not be sent: " << std::strerror(errno);
}

}  // namespace ipc
