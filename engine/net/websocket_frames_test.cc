/*
 * Tests the frame encoders and the reader against each other and against a small frame builder of
 * the test's own. Payload sizes are chosen to hit each of the three length forms, and input is
 * split at awkward places to exercise the reader's buffering. The last test feeds one forbidden
 * frame per fresh reader and checks that the refusal lasts.
 */
#include "engine/net/websocket_frames.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace net {
namespace {

// A server's (unmasked) frame.
std::string ServerFrame(uint8_t first, const std::string& payload) {
  // The first byte goes in as given, so callers can set reserved bits, bad opcodes or a missing
  // final bit that the encoders cannot produce.
  std::string frame(1, static_cast<char>(first));
  const size_t size = payload.size();
  if (size < 126) {
    frame.push_back(static_cast<char>(size));
  } else if (size <= 0xFFFF) {
    frame += {static_cast<char>(126), static_cast<char>(size >> 8), static_cast<char>(size & 0xFF)};
  } else {
    frame.push_back(static_cast<char>(127));
    for (int shift = 56; shift >= 0; shift -= 8)
      frame.push_back(static_cast<char>((size >> shift) & 0xFF));
  }
  return frame + payload;
}

TEST(WebSocketFramesTest, ClientFramesAreMasked) {
  // 125 is the largest one-byte length, 126 the smallest that needs two extra bytes, and 70000
  // needs eight.
  for (const size_t size : {0u, 5u, 125u, 126u, 70000u}) {
    const std::string payload(size, 'p');
    const std::string frame = EncodeClientFrame(WebSocketOpcode::kBinary, payload);
    // 0x80 for a final frame plus 0x2 for binary.
    EXPECT_EQ(static_cast<uint8_t>(frame[0]), 0x82);
    EXPECT_TRUE(static_cast<uint8_t>(frame[1]) & 0x80);
    const size_t header = size < 126 ? 2 : size <= 0xFFFF ? 4 : 10;
    // The 4 is the mask key between header and payload. The size must hold before the key and
    // payload are cut out below.
    ASSERT_EQ(frame.size(), header + 4 + size);
    std::string unmasked = frame.substr(header + 4);
    for (size_t i = 0; i < unmasked.size(); ++i)
      unmasked[i] = static_cast<char>(unmasked[i] ^ frame[header + i % 4]);
    EXPECT_EQ(unmasked, payload);
  }
  // 1000 is 0x03E8, sent high byte first; code 0 yields nothing even with a reason.
  EXPECT_EQ(ClosePayload(1000, "ok"), std::string("\x03\xe8ok", 4));
  EXPECT_EQ(ClosePayload(0, "ignored"), "");
}

// A server reads its clients' frames: masked ones of every length class, split anywhere, come out
// unmasked; its own frames are unmasked and read back as a client reads them; an unmasked frame
// from a client breaks the protocol.
TEST(WebSocketFramesTest, ServerReadsMaskedClientFramesAndWritesUnmaskedOnes) {
  for (const size_t size : {0u, 5u, 125u, 126u, 70000u}) {
    const std::string payload(size, 'q');
    const std::string sent = EncodeClientFrame(WebSocketOpcode::kText, payload);
    WebSocketFrameReader server(WebSocketFrameReader::Peer::kClient);
    std::vector<WebSocketFrame> frames;
    // Three bytes end inside the mask key for the short sizes and inside the extended length for
    // 126 and 70000. The reader must accept them without producing a frame.
    ASSERT_TRUE(server.Append(sent.substr(0, 3), &frames));
    ASSERT_TRUE(server.Append(sent.substr(3), &frames));
    ASSERT_EQ(frames.size(), 1u) << size;
    EXPECT_EQ(frames[0].payload, payload);

    const std::string answer = EncodeServerFrame(WebSocketOpcode::kText, payload);
    // Compared with the test's own builder, so an error shared by encoder and reader would still
    // be noticed.
    EXPECT_EQ(answer, ServerFrame(0x81, payload));
    WebSocketFrameReader client;
    frames.clear();
    ASSERT_TRUE(client.Append(answer, &frames));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload, payload);
  }
  WebSocketFrameReader server(WebSocketFrameReader::Peer::kClient);
  std::vector<WebSocketFrame> frames;
  EXPECT_FALSE(server.Append(ServerFrame(0x81, "unmasked"), &frames));
  EXPECT_TRUE(frames.empty());
}

TEST(WebSocketFramesTest, ReadsFramesAsTheyArrive) {
  // 0x02 is a binary frame without the final bit and 0x80 the final continuation. The reader
  // passes such fragments on separately rather than joining them, hence four frames.
  const std::string stream = ServerFrame(0x81, "hi") + ServerFrame(0x02, std::string(300, 'b')) +
                             ServerFrame(0x80, std::string(70000, 'c')) + ServerFrame(0x89, "p");
  WebSocketFrameReader reader;
  std::vector<WebSocketFrame> frames;
  // One byte at a time: every length form split across reads.
  for (char byte : stream)
    ASSERT_TRUE(reader.Append(std::string_view(&byte, 1), &frames));
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].payload, "hi");
  EXPECT_EQ(frames[1].opcode, WebSocketOpcode::kBinary);
  EXPECT_FALSE(frames[1].fin);
  EXPECT_EQ(frames[2].opcode, WebSocketOpcode::kContinuation);
  EXPECT_EQ(frames[2].payload.size(), 70000u);
  EXPECT_EQ(frames[3].opcode, WebSocketOpcode::kPing);
}

TEST(WebSocketFramesTest, RefusesWhatTheProtocolForbids) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a masked frame", std::string("\x81\x81\x00\x00\x00\x00x", 7)},
      {"reserved bits", ServerFrame(0xC1, "x")},
      {"an unknown opcode", ServerFrame(0x83, "x")},
      {"a fragmented control frame", ServerFrame(0x09, "x")},
      {"a long control frame", ServerFrame(0x88, std::string(126, 'x'))},
  };
  for (const auto& c : cases) {
    WebSocketFrameReader reader;
    std::vector<WebSocketFrame> frames;
    EXPECT_FALSE(reader.Append(c.bytes, &frames)) << c.name;
    // A valid frame must be refused too once the reader is broken.
    EXPECT_FALSE(reader.Append(ServerFrame(0x81, "after"), &frames)) << c.name;
    EXPECT_TRUE(frames.empty()) << c.name;
  }
}

}  // namespace
}  // namespace net
