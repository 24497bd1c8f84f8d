/*
 * Opens a non-blocking TCP listener on a numeric IPv4 or IPv6 address, hands out its connections
 * and tells loopback addresses from others. Listen() must succeed before Accept() is of use, and
 * GetLocalPort() then asks the system which port was bound. Addresses pass through
 * sockaddr_storage, which has room for either family.
 */
#include "engine/net/tcp_server_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/eintr_wrapper.h"
#include "engine/base/logging.h"

namespace net {
namespace {

std::string AddressText(const sockaddr_storage& storage) {
  char text[INET6_ADDRSTRLEN] = {};
  if (storage.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&storage);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
  } else if (storage.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&storage);
    inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text));
  }
  // Still empty for a family other than the two above.
  return text;
}

}  // namespace

bool TcpServerSocket::Listen(std::string_view address, uint16_t port, int backlog) {
  // A second call after a success ends the process; after a failure the call may be repeated,
  // since socket_ is set only at the end.
  CHECK(!socket_.is_valid());
  const std::string text(address);
  sockaddr_storage storage = {};
  socklen_t length = 0;
  auto* in = reinterpret_cast<sockaddr_in*>(&storage);
  auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
  // inet_pton reads numeric addresses only and looks up no names, so "localhost" is refused.
  if (inet_pton(AF_INET, text.c_str(), &in->sin_addr) == 1) {
    in->sin_family = AF_INET;
    in->sin_port = htons(port);
    length = sizeof(sockaddr_in);
  } else if (inet_pton(AF_INET6, text.c_str(), &in6->sin6_addr) == 1) {
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    length = sizeof(sockaddr_in6);
  } else {
    LOG(ERROR) << "not an address to listen on: " << text;
    return false;
  }
  ipc::PlatformHandle socket(
      ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  // Lets a restarted server bind its port while old connections on it are still in TIME_WAIT.
  const int reuse = 1;
  // The chain stops at the first step that fails, so errno below belongs to that step.
  if (!socket.is_valid() ||
      setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse)) != 0 ||
      bind(socket.get(), reinterpret_cast<const sockaddr*>(&storage), length) != 0 ||
      listen(socket.get(), backlog) != 0) {
    LOG(ERROR) << "cannot listen on " << text << " port " << port << ": " << std::strerror(errno);
    return false;
  }
  socket_ = std::move(socket);
  return true;
}

// Needed after Listen() with port 0, where the system picks the port. 0 as the answer means there
// is no bound socket to ask.
uint16_t TcpServerSocket::GetLocalPort() const {
  sockaddr_storage storage = {};
  socklen_t length = sizeof(storage);
  if (!socket_.is_valid() ||
      getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
    return 0;
  }
  if (storage.ss_family == AF_INET)
    return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
  return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
}

ipc::PlatformHandle TcpServerSocket::Accept(std::string* peer_address) {
  sockaddr_storage storage = {};
  socklen_t length = sizeof(storage);
  // Linux does not pass the listener's flags on to accepted sockets, so both are asked for again.
  // With no connection pending the call fails at once and the handle is invalid.
  ipc::PlatformHandle connection(
      HANDLE_EINTR(accept4(socket_.get(), reinterpret_cast<sockaddr*>(&storage), &length,
                           SOCK_NONBLOCK | SOCK_CLOEXEC)));
  if (connection.is_valid() && peer_address)
    *peer_address = AddressText(storage);
  return connection;
}

bool IsLoopbackAddress(std::string_view address) {
  const std::string text(address);
  in_addr v4 = {};
  // The whole 127 block counts: 0x7f000001 shifted right by 24 leaves 0x7f, which is 127.
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
    return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6 = {};
  if (inet_pton(AF_INET6, text.c_str(), &v6) != 1)
    return false;
  if (IN6_IS_ADDR_LOOPBACK(&v6))
    return true;
  // An IPv4-mapped IPv6 address carries the IPv4 one in its last four bytes, so byte 12 is the
  // first of these and gets the same test.
  return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

}  // namespace net
