/*
 * Copies an icon's picture into a set at scale 1. The handle is not destroyed here: that stays
 * with the caller.
 */
#include "src/api/image_loading_win.h"

#include <utility>

#include "engine/ui/icon_util.h"

namespace brindlex {

bool AddImageRepFromIcon(gfx::ScaledBitmapSet* set, winsys::HICON icon) {
  gfx::Bitmap bitmap = gfx::CreateBitmapFromIcon(icon);
  if (!bitmap.HasPixels())
    return false;
  set->AddRepresentation(gfx::ImageRepresentation(std::move(bitmap), 1.0f));
  return true;
}

}  // namespace brindlex
