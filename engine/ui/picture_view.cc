#include "engine/ui/picture_view.h"

#include <utility>

namespace views {

void PictureView::SetPicture(gfx::Bitmap picture) {
  const gfx::Size previous = GetPreferredSize();
  picture_ = std::move(picture);
  if (GetPreferredSize() != previous && parent())
    parent()->InvalidateLayout();
  SchedulePaint();
}

gfx::Size PictureView::GetPreferredSize() const {
  if (picture_.IsEmpty())
    return gfx::Size();
  return gfx::Size(picture_.width(), picture_.height());
}

}  // namespace views
