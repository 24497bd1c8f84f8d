// ScaledBitmapSet: the representations of one image, one bitmap per scale factor, and the size
// of the image in image units.
//
// Copies share one set: a representation added through any copy is seen by all of them (and by
// every MultiScaleImage made from one). A default-made set is null: it has no shared storage yet,
// and the first representation added to it gives that copy storage of its own.
//
// The size is that of the first representation added, in image units, unless an operation
// (a resize, a subset) fixed it when it made the set.
//
// Threading: not thread-safe; a set and its copies are used on one thread at a time.
#ifndef ENGINE_UI_SCALED_BITMAP_SET_H_
#define ENGINE_UI_SCALED_BITMAP_SET_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/bitmap.h"
#include "engine/ui/geometry.h"
#include "engine/ui/image_representation.h"

namespace gfx {

class ScaledBitmapSet {
 public:
  // The null set.
  ScaledBitmapSet();
  ScaledBitmapSet(const ScaledBitmapSet&);
  ScaledBitmapSet& operator=(const ScaledBitmapSet&);
  ScaledBitmapSet(ScaledBitmapSet&&) noexcept;
  ScaledBitmapSet& operator=(ScaledBitmapSet&&) noexcept;
  ~ScaledBitmapSet();

  // A set of one representation; the null set for a bitmap without pixels.
  static ScaledBitmapSet CreateFromBitmap(const Bitmap& bitmap, float scale);
  // A set that holds `representations` (possibly none) with the given size.
  static ScaledBitmapSet CreateWithSize(std::vector<ImageRepresentation> representations,
                                        Size size);

  // Adds a representation; a second one of a scale that is already there is kept too.
  void AddRepresentation(ImageRepresentation representation);

  // The representation whose scale is closest to `scale` (the first of equally close ones); an
  // empty representation when the set has none.
  const ImageRepresentation& GetRepresentation(float scale) const;
  // Every representation, in the order they were added.
  const std::vector<ImageRepresentation>& image_reps() const;

  bool IsNull() const { return !storage_; }
  Size size() const;
  int32_t width() const { return size().width(); }
  int32_t height() const { return size().height(); }

  // True when both name the same shared set.
  bool BackedBySameObjectAs(const ScaledBitmapSet& other) const {
    return storage_ == other.storage_;
  }

 private:
  struct Storage;

  std::shared_ptr<Storage> storage_;
};

}  // namespace gfx

#endif  // ENGINE_UI_SCALED_BITMAP_SET_H_
