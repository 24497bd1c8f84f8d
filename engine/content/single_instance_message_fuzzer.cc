// The single-instance lock's message parser on arbitrary bytes: a later instance is another
// process, so what it sends is read with nothing assumed. Whatever parses must encode back to the
// same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/base/logging.h"
#include "engine/content/single_instance_lock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  if (bytes.size() < content::kSingleInstanceHeaderBytes)
    return 0;
  const std::optional<size_t> payload_size =
      content::ParseSingleInstanceHeader(bytes.first(content::kSingleInstanceHeaderBytes));
  if (!payload_size)
    return 0;
  const std::span<const uint8_t> payload = bytes.subspan(content::kSingleInstanceHeaderBytes);
  const std::optional<content::SingleInstanceMessage> message =
      content::ParseSingleInstancePayload(payload);
  if (!message)
    return 0;
  const std::optional<std::vector<uint8_t>> encoded =
      content::EncodeSingleInstanceMessage(*message);
  CHECK(encoded);
  CHECK(std::ranges::equal(
      std::span<const uint8_t>(*encoded).subspan(content::kSingleInstanceHeaderBytes), payload));
  return 0;
}
