// HttpVersion: the HTTP version of a response, kept as the network service keeps it: one 32-bit
// value, the major number in the high 16 bits and the minor in the low 16.
//
// Threading: any; a plain value.
#ifndef ENGINE_NET_HTTP_VERSION_H_
#define ENGINE_NET_HTTP_VERSION_H_

#include <cstdint>

namespace net {

class HttpVersion {
 public:
  // 0.0: no version known.
  constexpr HttpVersion() = default;
  constexpr HttpVersion(uint16_t major, uint16_t minor)
      : value_(static_cast<uint32_t>(major) << 16 | minor) {}

  constexpr uint16_t major_value() const { return static_cast<uint16_t>(value_ >> 16); }
  constexpr uint16_t minor_value() const { return static_cast<uint16_t>(value_ & 0xffff); }

  constexpr bool operator==(const HttpVersion&) const = default;

 private:
  uint32_t value_ = 0;
};

}  // namespace net

#endif  // ENGINE_NET_HTTP_VERSION_H_
