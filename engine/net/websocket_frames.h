// The frames of the web socket protocol that follow its handshake (websocket_handshake.h): a
// client's frames, always masked with a fresh key, a server's, never masked, and a reader that
// takes the peer's frames from the bytes as they arrive (a client reads a server's, which are
// never masked; a server a client's, which always are), refusing what the protocol forbids.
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
// A final server frame of `opcode` carrying `payload`, unmasked.
std::string EncodeServerFrame(WebSocketOpcode opcode, std::string_view payload);
// A close frame's payload: the code (none for 0) and the reason.
std::string ClosePayload(uint16_t code, std::string_view reason);

class WebSocketFrameReader {
 public:
  // Whose frames the reader takes.
  enum class Peer { kServer, kClient };
  explicit WebSocketFrameReader(Peer peer = Peer::kServer) : peer_(peer) {}

  // Takes `bytes` and appends the frames they complete to `frames`, in order (unmasked); false
  // once the peer broke the protocol (a server's masked frame or a client's unmasked one,
  // reserved bits, an unknown opcode, a fragmented or over-long control frame, a frame over
  // kMaxWebSocketFrameBytes); nothing is read after that.
  bool Append(std::string_view bytes, std::vector<WebSocketFrame>* frames);

 private:
  const Peer peer_;
  std::string buffer_;
  bool broken_ = false;
};

}  // namespace net

#endif  // ENGINE_NET_WEBSOCKET_FRAMES_H_
