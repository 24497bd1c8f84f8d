// IPAddress and IPEndPoint: an address the host resolver answered or a socket is connected to,
// and that address with a port.
//
// An address is its bytes in network order: 4 for IPv4, 16 for IPv6; any other length (none
// included) is an address of neither family, which a resolver never answers but a record may
// carry.
//
// Threading: any; plain values.
#ifndef ENGINE_NET_IP_ENDPOINT_H_
#define ENGINE_NET_IP_ENDPOINT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace net {

class IPAddress {
 public:
  static constexpr size_t kIPv4Size = 4;
  static constexpr size_t kIPv6Size = 16;

  IPAddress() = default;
  explicit IPAddress(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  // False, and `address` untouched, for a text that is neither a dotted-decimal IPv4 address
  // nor an IPv6 address (without brackets).
  static bool FromText(std::string_view text, IPAddress* address);

  bool IsIPv4() const { return bytes_.size() == kIPv4Size; }
  bool IsIPv6() const { return bytes_.size() == kIPv6Size; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // Dotted decimal for IPv4, the shortest text form (no brackets) for IPv6, empty otherwise.
  std::string ToString() const;

 private:
  std::vector<uint8_t> bytes_;
};

class IPEndPoint {
 public:
  IPEndPoint() = default;
  IPEndPoint(IPAddress address, uint16_t port) : address_(std::move(address)), port_(port) {}

  const IPAddress& address() const { return address_; }
  uint16_t port() const { return port_; }
  std::string ToStringWithoutPort() const { return address_.ToString(); }

 private:
  IPAddress address_;
  uint16_t port_ = 0;
};

// Whether a URL's host names an address rather than a domain: an IPv6 address in brackets, or a
// host of digits and dots only, which a URL's host parser takes for IPv4 even where it is no
// valid address. Such a host has no parent domain nor a name a TLS server could be asked for.
bool HostIsIPLiteral(std::string_view host);

}  // namespace net

#endif  // ENGINE_NET_IP_ENDPOINT_H_
