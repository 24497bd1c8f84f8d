/*
 * Frames a list of bitmap representations as a count followed by scale, length and bytes for each,
 * and parses the same sequence back. Writer and reader go through the fields in the same order, so
 * a change to one needs the matching change in the other. The reader gathers into a local vector
 * and moves it out only at the end.
 */
#include "src/bindings/structured_clone_image.h"

#include <limits>
#include <utility>

#include "engine/base/logging.h"

namespace brindlex {

void WriteClonedImage(v8::ValueSerializer* serializer,
                      const std::vector<ClonedImageRepresentation>& representations) {
  CHECK_LE(representations.size(), std::numeric_limits<uint32_t>::max());
  serializer->WriteUint32(static_cast<uint32_t>(representations.size()));
  for (const ClonedImageRepresentation& representation : representations) {
    // A struct left at its default scale of 0 goes out as 1, so it does not compare equal to what
    // is read back.
    serializer->WriteDouble(representation.scale == 0 ? kDefaultImageScale : representation.scale);
    CHECK_LE(representation.bitmap.size(), std::numeric_limits<uint32_t>::max());
    serializer->WriteUint32(static_cast<uint32_t>(representation.bitmap.size()));
    serializer->WriteRawBytes(representation.bitmap.data(), representation.bitmap.size());
  }
}

bool ReadClonedImage(v8::ValueDeserializer* deserializer,
                     std::vector<ClonedImageRepresentation>* representations) {
  uint32_t count = 0;
  if (!deserializer->ReadUint32(&count))
    return false;
  // No reserve(count): the count comes from outside; every representation read below must be
  // backed by bytes of the message, so a lying count ends at the first failed read.
  std::vector<ClonedImageRepresentation> read;
  for (uint32_t i = 0; i < count; ++i) {
    ClonedImageRepresentation representation;
    uint32_t length = 0;
    const void* bitmap = nullptr;
    if (!deserializer->ReadDouble(&representation.scale) || !deserializer->ReadUint32(&length) ||
        !deserializer->ReadRawBytes(length, &bitmap)) {
      return false;
    }
    const auto* bitmap_bytes = static_cast<const uint8_t*>(bitmap);
    // ReadRawBytes lends a pointer into the deserializer's input, so the bytes are copied out
    // here.
    representation.bitmap.assign(bitmap_bytes, bitmap_bytes + length);
    read.push_back(std::move(representation));
  }
  *representations = std::move(read);
  return true;
}

}  // namespace brindlex
