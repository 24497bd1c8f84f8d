// Bitmaps to system icon handles and back.
//
// Threading: any thread.
#ifndef ENGINE_UI_ICON_UTIL_H_
#define ENGINE_UI_ICON_UTIL_H_

#include "engine/ui/bitmap.h"
#include "winsys/window/window.h"

namespace gfx {

// A new icon of the bitmap's size and pixels (the caller owns it and destroys it with
// winsys::DestroyIcon); null for a bitmap without pixels.
winsys::HICON CreateIconFromBitmap(const Bitmap& bitmap);

// The icon's picture as a premultiplied bitmap; the empty bitmap for a null or unknown handle or
// when the memory cannot be had.
Bitmap CreateBitmapFromIcon(winsys::HICON icon);

}  // namespace gfx

#endif  // ENGINE_UI_ICON_UTIL_H_
