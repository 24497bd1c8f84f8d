// The layout of a native image inside a structured-clone message, after its kind byte
// (kImageHostObjectKind, structured_clone_host_object.h):
//
//   count                 varint (32-bit)   number of bitmap representations
//   per representation:
//     scale               8-byte double     its scale factor; 0 is written as kDefaultImageScale
//     length              varint (32-bit)   number of bitmap bytes that follow
//     bitmap              length bytes      the bitmap, encoded by the image layer
//
// The image class's codec turns its representations into ClonedImageRepresentation values (the
// bitmap encoded as the image layer's lossless bitmap record) and back; these two functions
// own the framing, so that both ends agree on it.
//
// Threading: inside a codec's Write() or Read(), on the isolate's thread.
#ifndef SRC_BINDINGS_STRUCTURED_CLONE_IMAGE_H_
#define SRC_BINDINGS_STRUCTURED_CLONE_IMAGE_H_

#include <v8.h>

#include <cstdint>
#include <vector>

namespace brindlex {

// The scale of a representation that has none.
inline constexpr double kDefaultImageScale = 1.0;

struct ClonedImageRepresentation {
  double scale = 0;
  std::vector<uint8_t> bitmap;

  friend bool operator==(const ClonedImageRepresentation&,
                         const ClonedImageRepresentation&) = default;
};

void WriteClonedImage(v8::ValueSerializer* serializer,
                      const std::vector<ClonedImageRepresentation>& representations);

// Reads an image written by WriteClonedImage. False on truncated or malformed input, leaving
// `representations` untouched. A count of 0 reads as an empty image.
bool ReadClonedImage(v8::ValueDeserializer* deserializer,
                     std::vector<ClonedImageRepresentation>* representations);

}  // namespace brindlex

#endif  // SRC_BINDINGS_STRUCTURED_CLONE_IMAGE_H_
