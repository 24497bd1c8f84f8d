/*
 * Keeps an image's representations and size in a heap object that copies of a set share through a
 * shared_ptr. AddRepresentation makes that object on demand and takes the size from the first
 * entry, while CreateWithSize fills in both at once. Readers get empty values when there is no
 * storage.
 */
#include "engine/ui/scaled_bitmap_set.h"

#include <cmath>
#include <optional>
#include <utility>

namespace gfx {

struct ScaledBitmapSet::Storage {
  std::vector<ImageRepresentation> representations;
  // Unset until the first representation or an operation fixes it.
  std::optional<Size> size;
};

namespace {

const ImageRepresentation& EmptyRepresentation() {
  // Never deleted, so references handed out for an empty set stay valid until the process ends.
  static const ImageRepresentation* const empty = new ImageRepresentation();
  return *empty;
}

const std::vector<ImageRepresentation>& NoRepresentations() {
  static const std::vector<ImageRepresentation>* const none =
      new std::vector<ImageRepresentation>();
  return *none;
}

}  // namespace

ScaledBitmapSet::ScaledBitmapSet() = default;
ScaledBitmapSet::ScaledBitmapSet(const ScaledBitmapSet&) = default;
ScaledBitmapSet& ScaledBitmapSet::operator=(const ScaledBitmapSet&) = default;
// Moving takes the storage pointer and leaves the source a null set.
ScaledBitmapSet::ScaledBitmapSet(ScaledBitmapSet&&) noexcept = default;
ScaledBitmapSet& ScaledBitmapSet::operator=(ScaledBitmapSet&&) noexcept = default;
ScaledBitmapSet::~ScaledBitmapSet() = default;

// static
ScaledBitmapSet ScaledBitmapSet::CreateFromBitmap(const Bitmap& bitmap, float scale) {
  ScaledBitmapSet set;
  if (bitmap.HasPixels())
    set.AddRepresentation(ImageRepresentation(bitmap, scale));
  return set;
}

// static
ScaledBitmapSet ScaledBitmapSet::CreateWithSize(std::vector<ImageRepresentation> representations,
                                                Size size) {
  ScaledBitmapSet set;
  // The size counts as fixed even when it is empty, so representations added later do not change
  // it.
  set.storage_ = std::make_shared<Storage>(Storage{std::move(representations), size});
  return set;
}

void ScaledBitmapSet::AddRepresentation(ImageRepresentation representation) {
  if (!storage_)
    storage_ = std::make_shared<Storage>();
  // Must be read before the representation is moved into the vector below.
  if (!storage_->size)
    storage_->size = Size{representation.GetWidth(), representation.GetHeight()};
  storage_->representations.push_back(std::move(representation));
}

const ImageRepresentation& ScaledBitmapSet::GetRepresentation(float scale) const {
  const ImageRepresentation* closest = nullptr;
  float closest_distance = 0;
  for (const ImageRepresentation& representation : image_reps()) {
    const float distance = std::fabs(representation.scale() - scale);
    // The strict comparison keeps the first of equals: with scales 1 and 2, asking for 1.5 finds
    // both 0.5 away and returns whichever was added first. The result points into the vector, so
    // adding a representation can invalidate it.
    if (!closest || distance < closest_distance) {
      closest = &representation;
      closest_distance = distance;
    }
  }
  return closest ? *closest : EmptyRepresentation();
}

const std::vector<ImageRepresentation>& ScaledBitmapSet::image_reps() const {
  return storage_ ? storage_->representations : NoRepresentations();
}

Size ScaledBitmapSet::size() const {
  return storage_ && storage_->size ? *storage_->size : Size();
}

}  // namespace gfx
