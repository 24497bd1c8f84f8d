// The frames of the web socket protocol that follow its handshake (websocket_handshake.h): a
// client's frames, always masked with a fresh key, and a reader that takes a server's frames,
// never masked, from the bytes as they arrive, refusing what the protocol forbids.
//
// Threading: thread-compatible.
#ifndef ENGINE_NET_WEBSOCKET_FRAMES_H_
#define ENGINE_NET_WEBSOCKET_FRAMES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace net {

enum class WebSocketOpcode : uint8_t {
  kContinuation = 0x0,
  kText = 0x1,
  kBinary = 0x2,
  kClose = 0x8,
  kPing = 0x9,
  kPong = 0xA,
};

struct WebSocketFrame {
  bool fin = true;
  WebSocketOpcode opcode = WebSocketOpcode::kText;
  std::string payload;
};

// Close, ping and pong.
constexpr bool IsControlOpcode(WebSocketOpcode opcode) {
  return static_cast<uint8_t>(opcode) & 0x8;
}

// The largest frame the reader takes (a larger one is a protocol error, not a huge allocation).
inline constexpr uint64_t kMaxWebSocketFrameBytes = uint64_t{256} << 20;

// A final client frame of `opcode` carrying `payload`, masked.
std::string EncodeClientFrame(WebSocketOpcode opcode, std::string_view payload);
// A close frame's payload: the code (none for 0) and the reason.
std::string ClosePayload(uint16_t code, std::string_view reason);

class WebSocketFrameReader {
 public:
  // Takes `bytes` and appends the frames they complete to `frames`, in order; false once the
  // server broke the protocol (a masked frame, reserved bits, an unknown opcode, a fragmented or
  // over-long control frame, a frame over kMaxWebSocketFrameBytes); nothing is read after that.
  bool Append(std::string_view bytes, std::vector<WebSocketFrame>* frames);

 private:
  std::string buffer_;
  bool broken_ = false;
};

}  // namespace net

#endif  // ENGINE_NET_WEBSOCKET_FRAMES_H_
