// MultiScaleImage: the UI toolkit's image, one picture at several scale factors.
//
// An image holds its representations in one or both of two forms: encoded PNG bytes per scale
// (as resources come) and decoded bitmaps (a ScaledBitmapSet, as everything that draws or edits
// wants them). Asking for the form it lacks converts once and keeps the result: PNG bytes are
// decoded into a set on the first AsScaledBitmapSet(). Bitmaps are not cached as PNG: the set may
// still gain representations, so As1xPngBytes() of a bitmap image encodes each time.
//
// Copies are cheap and share everything: the set one copy converts to is the set of all of them,
// and a representation added to it is seen by every copy.
//
// Threading: the conversions are guarded, so const methods may be called on any thread; the
// ScaledBitmapSet they hand out is used on one thread at a time (see scaled_bitmap_set.h).
#ifndef ENGINE_UI_IMAGE_H_
#define ENGINE_UI_IMAGE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/bitmap.h"
#include "engine/ui/scaled_bitmap_set.h"

namespace gfx {

// One encoded representation: the PNG bytes and the scale factor they were made for.
struct ImagePngRep {
  std::shared_ptr<const std::vector<uint8_t>> png_bytes;
  float scale = 1.0f;
};

class MultiScaleImage {
 public:
  // The empty image.
  MultiScaleImage();
  // Representations without bytes are dropped.
  explicit MultiScaleImage(std::vector<ImagePngRep> representations);
  // An image in bitmap form over `set`, shared; the empty image for a null set.
  explicit MultiScaleImage(const ScaledBitmapSet& set);
  MultiScaleImage(const MultiScaleImage&);
  MultiScaleImage& operator=(const MultiScaleImage&);
  MultiScaleImage(MultiScaleImage&&) noexcept;
  MultiScaleImage& operator=(MultiScaleImage&&) noexcept;
  ~MultiScaleImage();

  // An image of one representation at scale 1; the empty image for empty bytes.
  static MultiScaleImage CreateFrom1xPngBytes(
      std::shared_ptr<const std::vector<uint8_t>> png_bytes);
  // An image of one bitmap at scale 1; the empty image for a bitmap without pixels.
  static MultiScaleImage CreateFrom1xBitmap(const Bitmap& bitmap);

  bool IsEmpty() const;
  // True when the image holds decoded bitmaps (made from them, or converted since).
  bool HasBitmapForm() const;
  // Empty unless the image was made from PNG bytes.
  const std::vector<ImagePngRep>& png_representations() const;

  // The image's set, shared with it: decoded from the PNG bytes on first use (a representation
  // that does not decode is left out). The null set for the empty image.
  ScaledBitmapSet AsScaledBitmapSet() const;
  // The bitmap of the representation closest to scale 1; empty for the empty image.
  Bitmap AsBitmap() const;
  // The PNG bytes at scale 1: those the image holds for that scale, else the encoding of
  // AsBitmap(). Empty (never null) when there are none.
  std::shared_ptr<const std::vector<uint8_t>> As1xPngBytes() const;

  // True when both are copies of one image.
  bool BackedBySameObjectAs(const MultiScaleImage& other) const {
    return storage_ == other.storage_;
  }

 private:
  class Storage;

  std::shared_ptr<Storage> storage_;
};

}  // namespace gfx

#endif  // ENGINE_UI_IMAGE_H_
