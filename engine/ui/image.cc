/*
 * Keeps an image as a shared pointer to one Storage, which holds PNG bytes, a bitmap set or both.
 * The constructors leave the pointer null when there is nothing to hold, and the accessors answer
 * for null with empty values. AsBitmap() goes through AsScaledBitmapSet(), whose first call on a
 * PNG image decodes and stores the set in the Storage that all copies point to.
 */
#include "engine/ui/image.h"

#include <mutex>
#include <optional>
#include <utility>

#include "engine/ui/png_codec.h"

namespace gfx {

class MultiScaleImage::Storage {
 public:
  explicit Storage(std::vector<ImagePngRep> png_representations)
      : png_representations_(std::move(png_representations)) {}
  explicit Storage(ScaledBitmapSet set) : set_(std::move(set)) {}

  const std::vector<ImagePngRep>& png_representations() const { return png_representations_; }

  bool HasBitmapForm() const {
    std::lock_guard<std::mutex> hold(lock_);
    return set_.has_value();
  }

  // Decodes with the lock held, so a second caller waits for the finished set instead of decoding
  // again. The set is stored even when no representation decoded, so bad bytes are not retried.
  ScaledBitmapSet GetOrDecodeSet() const {
    std::lock_guard<std::mutex> hold(lock_);
    if (!set_)
      set_ = DecodePngRepresentations();
    return *set_;
  }

 private:
  ScaledBitmapSet DecodePngRepresentations() const {
    ScaledBitmapSet set;
    for (const ImagePngRep& representation : png_representations_) {
      Bitmap bitmap;
      // The dereference relies on the MultiScaleImage constructor having removed null byte
      // pointers.
      if (PngCodec::Decode(*representation.png_bytes, &bitmap))
        set.AddRepresentation(ImageRepresentation(std::move(bitmap), representation.scale));
    }
    return set;
  }

  // Const from construction on, so it is read without the lock, which guards only `set_`.
  const std::vector<ImagePngRep> png_representations_;
  mutable std::mutex lock_;
  mutable std::optional<ScaledBitmapSet> set_;
};

namespace {

const std::vector<ImagePngRep>& NoPngRepresentations() {
  // Never deleted, so references handed out stay valid even while statics are destroyed at exit.
  static const std::vector<ImagePngRep>* const none = new std::vector<ImagePngRep>();
  return *none;
}

}  // namespace

MultiScaleImage::MultiScaleImage() = default;

MultiScaleImage::MultiScaleImage(std::vector<ImagePngRep> representations) {
  // Filtering comes before the emptiness test, so a list of nothing but null or empty entries
  // gives the empty image.
  std::erase_if(representations, [](const ImagePngRep& representation) {
    return !representation.png_bytes || representation.png_bytes->empty();
  });
  if (!representations.empty())
    storage_ = std::make_shared<Storage>(std::move(representations));
}

MultiScaleImage::MultiScaleImage(const ScaledBitmapSet& set) {
  if (!set.IsNull())
    storage_ = std::make_shared<Storage>(set);
}

MultiScaleImage::MultiScaleImage(const MultiScaleImage&) = default;
MultiScaleImage& MultiScaleImage::operator=(const MultiScaleImage&) = default;
MultiScaleImage::MultiScaleImage(MultiScaleImage&&) noexcept = default;
MultiScaleImage& MultiScaleImage::operator=(MultiScaleImage&&) noexcept = default;
MultiScaleImage::~MultiScaleImage() = default;

// static
MultiScaleImage MultiScaleImage::CreateFrom1xPngBytes(
    std::shared_ptr<const std::vector<uint8_t>> png_bytes) {
  return MultiScaleImage({ImagePngRep{std::move(png_bytes), 1.0f}});
}

// static
MultiScaleImage MultiScaleImage::CreateFrom1xBitmap(const Bitmap& bitmap) {
  return MultiScaleImage(ScaledBitmapSet::CreateFromBitmap(bitmap, 1.0f));
}

bool MultiScaleImage::IsEmpty() const {
  return !storage_;
}

bool MultiScaleImage::HasBitmapForm() const {
  return storage_ && storage_->HasBitmapForm();
}

const std::vector<ImagePngRep>& MultiScaleImage::png_representations() const {
  return storage_ ? storage_->png_representations() : NoPngRepresentations();
}

ScaledBitmapSet MultiScaleImage::AsScaledBitmapSet() const {
  return storage_ ? storage_->GetOrDecodeSet() : ScaledBitmapSet();
}

Bitmap MultiScaleImage::AsBitmap() const {
  return AsScaledBitmapSet().GetRepresentation(1.0f).bitmap();
}

std::shared_ptr<const std::vector<uint8_t>> MultiScaleImage::As1xPngBytes() const {
  // Only an exact scale of 1 matches. An image with just 2x PNG bytes falls through, is decoded by
  // AsBitmap() and encoded anew.
  for (const ImagePngRep& representation : png_representations()) {
    if (representation.scale == 1.0f)
      return representation.png_bytes;
  }
  auto encoded = std::make_shared<std::vector<uint8_t>>();
  PngCodec::Encode(AsBitmap(), /*discard_transparency=*/false, encoded.get());
  return encoded;
}

}  // namespace gfx
