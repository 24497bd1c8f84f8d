// TcpServerSocket: a listening TCP socket on one address, whose connections are accepted without
// blocking (for a server that waits for them on its loop).
//
//   net::TcpServerSocket socket;
//   if (socket.Listen("127.0.0.1", 0, /*backlog=*/10)) ... socket.GetLocalPort() ...
//   ipc::PlatformHandle connection = socket.Accept(&peer);
//
// Threading: thread-compatible; the socket may be made on one thread and used on another.
#ifndef ENGINE_NET_TCP_SERVER_SOCKET_H_
#define ENGINE_NET_TCP_SERVER_SOCKET_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ipc/platform_handle.h"

namespace net {

class TcpServerSocket {
 public:
  TcpServerSocket() = default;
  TcpServerSocket(const TcpServerSocket&) = delete;
  TcpServerSocket& operator=(const TcpServerSocket&) = delete;
  ~TcpServerSocket() = default;

  // Listens on `address` (an IPv4 or IPv6 literal) and `port` (0: one the system chooses); false
  // (logged) when the address is no literal or the system refuses. Once only.
  bool Listen(std::string_view address, uint16_t port, int backlog);
  // The port listened on; 0 before Listen().
  uint16_t GetLocalPort() const;
  // The descriptor to wait on for connections; -1 before Listen().
  int fd() const { return socket_.get(); }

  // The next waiting connection, non-blocking and close-on-exec, with its peer's address as a
  // literal; invalid when none waits (or the system refused it).
  ipc::PlatformHandle Accept(std::string* peer_address);

 private:
  ipc::PlatformHandle socket_;
};

// Whether `address` (an IP literal) is one of this machine's loopback addresses: 127.0.0.0/8, ::1
// and IPv4 loopback mapped into IPv6.
bool IsLoopbackAddress(std::string_view address);

}  // namespace net

#endif  // ENGINE_NET_TCP_SERVER_SOCKET_H_
