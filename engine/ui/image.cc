#include "engine/ui/image.h"

#include <utility>

namespace gfx {

namespace {

const std::vector<ImagePngRep>& NoRepresentations() {
  static const std::vector<ImagePngRep>* const none = new std::vector<ImagePngRep>();
  return *none;
}

}  // namespace

Image::Image() = default;

Image::Image(std::vector<ImagePngRep> representations) {
  std::erase_if(representations, [](const ImagePngRep& representation) {
    return !representation.png_bytes || representation.png_bytes->empty();
  });
  if (!representations.empty()) {
    representations_ = std::make_shared<const std::vector<ImagePngRep>>(std::move(representations));
  }
}

Image::Image(const Image&) = default;
Image& Image::operator=(const Image&) = default;
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;
Image::~Image() = default;

// static
Image Image::CreateFrom1xPngBytes(std::shared_ptr<const std::vector<uint8_t>> png_bytes) {
  return Image({ImagePngRep{std::move(png_bytes), 1.0f}});
}

bool Image::IsEmpty() const {
  return !representations_;
}

const std::vector<ImagePngRep>& Image::png_representations() const {
  return representations_ ? *representations_ : NoRepresentations();
}

}  // namespace gfx
