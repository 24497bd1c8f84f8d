// Filling an image's set of representations from a system icon (see image_loading.h).
//
// Threading: the thread that owns the set.
#ifndef SRC_API_IMAGE_LOADING_WIN_H_
#define SRC_API_IMAGE_LOADING_WIN_H_

#include "engine/ui/scaled_bitmap_set.h"
#include "winsys/window/window.h"

namespace brindlex {

// The icon's picture at scale 1; false for a null handle or an icon without pixels.
bool AddImageRepFromIcon(gfx::ScaledBitmapSet* set, winsys::HICON icon);

}  // namespace brindlex

#endif  // SRC_API_IMAGE_LOADING_WIN_H_
