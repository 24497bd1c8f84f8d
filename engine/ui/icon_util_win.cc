/*
 * Carries pixels between bitmaps and the straight-alpha buffers of system icons, leaving the alpha
 * conversion to ReadPixels and WritePixels, which are told the buffer's form by `icon_info`.
 */
#include "engine/ui/icon_util.h"

#include <span>
#include <utility>

namespace gfx {

winsys::HICON CreateIconFromBitmap(const Bitmap& bitmap) {
  if (bitmap.IsEmpty())
    return nullptr;
  winsys::IconPixels pixels{bitmap.width(), bitmap.height(), {}};
  // ReadPixels fills memory it is given, so the buffer needs its full size first.
  pixels.bgra.resize(size_t(bitmap.width()) * size_t(bitmap.height()) * kBytesPerPixel);
  const ImageInfo icon_info{bitmap.width(), bitmap.height(), AlphaType::kUnpremultiplied};
  if (!bitmap.ReadPixels(icon_info, pixels.bgra, icon_info.MinRowBytes(), 0, 0))
    return nullptr;
  return winsys::CreateIconFromPixels(pixels);
}

Bitmap CreateBitmapFromIcon(winsys::HICON icon) {
  winsys::IconPixels pixels;
  if (!winsys::GetIconPixels(icon, &pixels))
    return Bitmap();
  Bitmap bitmap;
  const ImageInfo icon_info{pixels.width, pixels.height, AlphaType::kUnpremultiplied};
  // If the write fails, the allocated bitmap is dropped and an empty one returned.
  if (!bitmap.AllocatePixels(ImageInfo{pixels.width, pixels.height, AlphaType::kPremultiplied}) ||
      !bitmap.WritePixels(icon_info, pixels.bgra, icon_info.MinRowBytes(), 0, 0)) {
    return Bitmap();
  }
  return bitmap;
}

}  // namespace gfx
