// Image: an immutable picture held as one encoded bitmap per scale factor.
//
// The engine keeps images in the encoded form it read them in (PNG bytes); nothing here decodes
// them. An Image is cheap to copy: copies share the representations.
//
// Threading: an Image is a value; const methods may be called on any thread.
#ifndef ENGINE_UI_IMAGE_H_
#define ENGINE_UI_IMAGE_H_

#include <cstdint>
#include <memory>
#include <vector>

namespace gfx {

// One representation: the encoded bytes and the scale factor they were made for.
struct ImagePngRep {
  std::shared_ptr<const std::vector<uint8_t>> png_bytes;
  float scale = 1.0f;
};

class Image {
 public:
  // The empty image.
  Image();
  // Representations without bytes are dropped.
  explicit Image(std::vector<ImagePngRep> representations);
  Image(const Image&);
  Image& operator=(const Image&);
  Image(Image&&) noexcept;
  Image& operator=(Image&&) noexcept;
  ~Image();

  // An image of one representation at scale 1; the empty image for empty bytes.
  static Image CreateFrom1xPngBytes(std::shared_ptr<const std::vector<uint8_t>> png_bytes);

  bool IsEmpty() const;
  // Empty for the empty image.
  const std::vector<ImagePngRep>& png_representations() const;

 private:
  std::shared_ptr<const std::vector<ImagePngRep>> representations_;
};

}  // namespace gfx

#endif  // ENGINE_UI_IMAGE_H_
