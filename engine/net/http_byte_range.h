// The one byte range a request's Range header asks of a body: "bytes=first-last",
// "bytes=first-" (to the end) or "bytes=-count" (the last bytes).
//
// Only a single range is served; a list of ranges, another unit, or a text that does not parse
// counts as unsatisfiable, as does a range that starts past the body's end or a suffix of zero
// bytes. A last position past the end is cut to the end.
//
// Threading: any thread; no state.
#ifndef ENGINE_NET_HTTP_BYTE_RANGE_H_
#define ENGINE_NET_HTTP_BYTE_RANGE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace net {

struct HttpByteRange {
  // Both positions are inside the body, first <= last.
  uint64_t first = 0;
  uint64_t last = 0;

  uint64_t size() const { return last - first + 1; }
  // The Content-Range value of this range of a body of `body_size` bytes: "bytes 0-99/1000".
  std::string ContentRange(uint64_t body_size) const;
};

// False when `header` asks for nothing that a body of `body_size` bytes can give.
bool ResolveHttpByteRange(std::string_view header, uint64_t body_size, HttpByteRange* range);

// The Content-Range value of a 416 answer: "bytes */1000".
std::string UnsatisfiedContentRange(uint64_t body_size);

}  // namespace net

#endif  // ENGINE_NET_HTTP_BYTE_RANGE_H_
