/*
 * Addresses pass between text and network-order bytes through inet_pton and inet_ntop, with the
 * byte count alone deciding the family on the way back. Telling an address host from a domain is a
 * separate check on characters, which parses nothing.
 */
#include "engine/net/ip_endpoint.h"

#include <arpa/inet.h>

#include <algorithm>
#include <string>

#include "engine/base/string_util.h"

namespace net {

bool IPAddress::FromText(std::string_view text, IPAddress* address) {
  // inet_pton needs a terminated text; a text holding a zero is no address anyway.
  const std::string terminated(text);
  if (terminated.find('\0') != std::string::npos)
    return false;
  uint8_t bytes[kIPv6Size];
  if (inet_pton(AF_INET, terminated.c_str(), bytes) == 1) {
    *address = IPAddress(std::vector<uint8_t>(bytes, bytes + kIPv4Size));
    return true;
  }
  if (inet_pton(AF_INET6, terminated.c_str(), bytes) == 1) {
    *address = IPAddress(std::vector<uint8_t>(bytes, bytes + kIPv6Size));
    return true;
  }
  return false;
}

std::string IPAddress::ToString() const {
  char text[INET6_ADDRSTRLEN] = {};
  if (IsIPv4())
    return inet_ntop(AF_INET, bytes_.data(), text, sizeof(text)) ? text : std::string();
  if (IsIPv6())
    return inet_ntop(AF_INET6, bytes_.data(), text, sizeof(text)) ? text : std::string();
  return std::string();
}

bool HostIsIPLiteral(std::string_view host) {
  // all_of holds for an empty range and front() needs a character, so the empty host is answered
  // first.
  if (host.empty())
    return false;
  if (host.front() == '[')
    return true;
  return std::all_of(host.begin(), host.end(),
                     [](char c) { return c == '.' || base::IsAsciiDigit(c); });
}

}  // namespace net
