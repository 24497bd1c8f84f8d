/*
 * Makes resized and cropped sets by working on each representation's bitmap in pixels, then
 * stating the new set's size in image units. Pixel measures come from image units times scale(),
 * while new representations are given the source's unscaled_scale(). The source set is not
 * changed.
 */
#include "engine/ui/scaled_bitmap_set_operations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace gfx {

namespace {

int32_t ClampToInt32(double value) {
  // Written as a negation so that NaN also gives 0. The upper limit matters because converting a
  // double beyond the int32_t range is undefined.
  if (!(value > 0))
    return 0;
  return value >= double(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                              : static_cast<int32_t>(value);
}

}  // namespace

ScaledBitmapSet CreateResizedScaledBitmapSet(const ScaledBitmapSet& set,
                                             ResizeMethod method,
                                             const Size& target) {
  // Also covers a null set with an empty target, which stays null.
  if (set.size() == target)
    return set;
  std::vector<ImageRepresentation> resized;
  for (const ImageRepresentation& representation : set.image_reps()) {
    const float scale = representation.scale();
    // Rounding up keeps partly covered pixels: a 5 × 3 target is 10 × 6 pixels at 2x and 8 × 5 at
    // 1.5x.
    const Bitmap bitmap = ResizeBitmap(representation.bitmap(), method,
                                       ClampToInt32(std::ceil(target.width() * scale)),
                                       ClampToInt32(std::ceil(target.height() * scale)));
    resized.emplace_back(bitmap, representation.unscaled_scale());
  }
  return ScaledBitmapSet::CreateWithSize(std::move(resized), target);
}

ScaledBitmapSet ExtractScaledBitmapSubset(const ScaledBitmapSet& set, const Rect& subset) {
  if (set.IsNull())
    return ScaledBitmapSet();
  // On a 4 × 4 set, Rect(3, 3, 10, 10) has its right edge cut from 13 to 4, leaving one unit each
  // way.
  const int64_t left = std::max(subset.x(), 0);
  const int64_t top = std::max(subset.y(), 0);
  const int64_t right = std::min<int64_t>(subset.right(), set.width());
  const int64_t bottom = std::min<int64_t>(subset.bottom(), set.height());
  if (right <= left || bottom <= top)
    return ScaledBitmapSet();
  std::vector<ImageRepresentation> parts;
  for (const ImageRepresentation& representation : set.image_reps()) {
    const double scale = representation.scale();
    // Near edges round down and far edges up: at 1.5x, units 1 to 3 become pixels 1 to 5.
    const int64_t pixel_left = static_cast<int64_t>(std::floor(left * scale));
    const int64_t pixel_top = static_cast<int64_t>(std::floor(top * scale));
    const int64_t pixel_right = static_cast<int64_t>(std::ceil(right * scale));
    const int64_t pixel_bottom = static_cast<int64_t>(std::ceil(bottom * scale));
    const Bitmap part = representation.bitmap().CopySubset(
        ClampToInt32(double(pixel_left)), ClampToInt32(double(pixel_top)),
        ClampToInt32(double(pixel_right - pixel_left)),
        ClampToInt32(double(pixel_bottom - pixel_top)));
    // Parts without pixels are dropped, so the result can hold fewer representations than the
    // source, or none, and still have a size.
    if (part.HasPixels())
      parts.emplace_back(part, representation.unscaled_scale());
  }
  return ScaledBitmapSet::CreateWithSize(
      std::move(parts),
      Size(static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)));
}

}  // namespace gfx
