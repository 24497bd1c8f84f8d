/*
 * Writes and reads web socket frames. The encoders share one header builder and differ in masking,
 * while the reader gathers bytes in a buffer, cuts off each complete frame and keeps the
 * incomplete rest for the next call. A protocol error is final for a reader: it sets a flag that
 * makes every later call fail at once.
 */
#include "engine/net/websocket_frames.h"

#include <openssl/rand.h>

#include "engine/base/logging.h"

namespace net {

namespace {

// Opcodes 0x3 to 0x7 and 0xB to 0xF are reserved by the protocol, so they count as unknown.
bool IsKnown(uint8_t opcode) {
  return opcode <= 0x2 || (opcode >= 0x8 && opcode <= 0xA);
}

// The header of a final frame: its opcode and length, with the mask bit when `masked`.
std::string FrameHeader(WebSocketOpcode opcode, uint64_t size, bool masked) {
  const uint8_t mask_bit = masked ? 0x80 : 0;
  std::string frame;
  frame.push_back(static_cast<char>(0x80 | static_cast<uint8_t>(opcode)));
  // The shortest form that fits is used: 125 is one byte, 126 becomes 126 00 7E, and 70000 becomes
  // 127 followed by 00 00 00 00 00 01 11 70.
  if (size < 126) {
    frame.push_back(static_cast<char>(mask_bit | size));
  } else if (size <= 0xFFFF) {
    frame.push_back(static_cast<char>(mask_bit | 126));
    frame.push_back(static_cast<char>(size >> 8));
    frame.push_back(static_cast<char>(size & 0xFF));
  } else {
    frame.push_back(static_cast<char>(mask_bit | 127));
    for (int shift = 56; shift >= 0; shift -= 8)
      frame.push_back(static_cast<char>((size >> shift) & 0xFF));
  }
  return frame;
}

}  // namespace

std::string EncodeClientFrame(WebSocketOpcode opcode, std::string_view payload) {
  std::string frame = FrameHeader(opcode, payload.size(), /*masked=*/true);
  unsigned char mask[4];
  // Without random bytes the mask would be predictable, so the process stops instead of sending
  // the frame.
  CHECK(RAND_bytes(mask, sizeof(mask)) == 1);
  frame.append(reinterpret_cast<const char*>(mask), sizeof(mask));
  const size_t start = frame.size();
  frame.append(payload);
  for (size_t i = 0; i < payload.size(); ++i)
    frame[start + i] = static_cast<char>(frame[start + i] ^ mask[i % 4]);
  return frame;
}

std::string EncodeServerFrame(WebSocketOpcode opcode, std::string_view payload) {
  std::string frame = FrameHeader(opcode, payload.size(), /*masked=*/false);
  frame.append(payload);
  return frame;
}

// Code 0 drops the reason as well, since a reason may only follow a code; 1000 is written as 03
// E8.
std::string ClosePayload(uint16_t code, std::string_view reason) {
  if (code == 0)
    return std::string();
  std::string payload;
  payload.push_back(static_cast<char>(code >> 8));
  payload.push_back(static_cast<char>(code & 0xFF));
  payload.append(reason);
  return payload;
}

bool WebSocketFrameReader::Append(std::string_view bytes, std::vector<WebSocketFrame>* frames) {
  if (broken_)
    return false;
  buffer_.append(bytes);
  size_t offset = 0;
  auto byte = [&](size_t at) { return static_cast<uint8_t>(buffer_[at]); };
  // `offset` moves only past whole frames, so each break below leaves it at the start of an
  // unfinished one, which is parsed again from its first byte when more arrives.
  while (buffer_.size() - offset >= 2) {
    const uint8_t first = byte(offset);
    const uint8_t second = byte(offset + 1);
    const uint8_t opcode = first & 0x0F;
    const bool masked = (second & 0x80) != 0;
    // The first two bytes suffice for these checks, so a bad frame is refused before its payload
    // comes. Frames completed earlier in the same call stay in `frames`.
    if ((first & 0x70) != 0 || masked != (peer_ == Peer::kClient) || !IsKnown(opcode)) {
      broken_ = true;
      return false;
    }
    size_t header = 2;
    uint64_t size = second & 0x7F;
    if (size == 126 || size == 127) {
      const size_t extra = size == 126 ? 2 : 8;
      if (buffer_.size() - offset < header + extra)
        break;
      // 126 and 127 are only markers; the real length follows, high byte first: 01 2C gives (1 <<
      // 8) | 0x2C = 300.
      size = 0;
      for (size_t i = 0; i < extra; ++i)
        size = (size << 8) | byte(offset + header + i);
      header += extra;
    }
    const auto code = static_cast<WebSocketOpcode>(opcode);
    // The limit is tested before the sum below, which a 64-bit length from the peer could
    // otherwise overflow.
    if (size > kMaxWebSocketFrameBytes ||
        (IsControlOpcode(code) && (size > 125 || (first & 0x80) == 0))) {
      broken_ = true;
      return false;
    }
    const size_t mask_size = masked ? 4 : 0;
    if (buffer_.size() - offset < header + mask_size + size)
      break;
    WebSocketFrame frame;
    frame.fin = (first & 0x80) != 0;
    frame.opcode = code;
    frame.payload = buffer_.substr(offset + header + mask_size, size);
    // `header` does not yet count the mask, so offset + header is the key's first byte; adding
    // mask_size earlier would read payload as key.
    for (size_t i = 0; masked && i < frame.payload.size(); ++i)
      frame.payload[i] = static_cast<char>(frame.payload[i] ^ buffer_[offset + header + i % 4]);
    header += mask_size;
    frames->push_back(std::move(frame));
    offset += header + size;
  }
  buffer_.erase(0, offset);
  return true;
}

}  // namespace net
