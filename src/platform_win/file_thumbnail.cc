/*
 * Turns a file path into an image through the shell: path to shell item, item to cached thumbnail,
 * thumbnail to pixels, pixels to icon, icon to bitmap. A step that fails on the way to the icon
 * ends the call with an error text and an empty image. The image module's provider runs the same
 * steps and only splits the result.
 */
#include "src/platform_win/file_thumbnail.h"

#include <utility>

#include "engine/base/utf_string_conversions.h"
#include "engine/ui/icon_util.h"
#include "winsys/com/apartment.h"
#include "winsys/shell/thumbnail_cache.h"

namespace brindlex {

namespace {

// The result keeps a view of `error`, not a copy, so the text must outlive it.
ThumbnailResult Failure(std::string_view error) {
  return {gfx::MultiScaleImage(), error};
}

}  // namespace

ThumbnailResult CreateThumbnailImage(const base::FilePath& path, int32_t width, int32_t height) {
  // Declared first so that it is destroyed last, after the shell objects below are released.
  winsys::ScopedComInitializer apartment;
  if (width <= 0 || height <= 0)
    return Failure(kThumbnailEmptySizeError);
  std::shared_ptr<winsys::ShellItem> item;
  if (winsys::FAILED(
          winsys::SHCreateItemFromParsingName(base::UTF8ToUTF16(path.value()), nullptr, &item))) {
    return Failure(kThumbnailNoItemError);
  }
  std::unique_ptr<winsys::ThumbnailCache> cache;
  if (winsys::FAILED(winsys::CreateThumbnailCache(winsys::CLSCTX_INPROC, &cache)))
    return Failure(kThumbnailNoCacheError);
  std::unique_ptr<winsys::SharedBitmap> shared;
  // Only the width goes in. WTS_SCALEUP lets a smaller picture grow, so a 40x20 file asked for at
  // 256 gives 256x128.
  if (winsys::FAILED(cache->GetThumbnail(item.get(), static_cast<uint32_t>(width),
                                         winsys::WTS_SCALETOREQUESTEDSIZE | winsys::WTS_SCALEUP,
                                         &shared, nullptr, nullptr))) {
    return Failure(kThumbnailNoPictureError);
  }
  const winsys::IconPixels* pixels = nullptr;
  if (winsys::FAILED(shared->GetSharedBitmap(&pixels)))
    return Failure(kThumbnailNoBitmapError);
  if (pixels->width <= 0 || pixels->height <= 0)
    return Failure(kThumbnailBitmapReadError);
  winsys::HICON icon = winsys::CreateIconFromPixels(*pixels);
  if (!icon)
    return Failure(kThumbnailBitmapReadError);
  gfx::Bitmap bitmap = gfx::CreateBitmapFromIcon(icon);
  // The icon is owned here and needed only until the bitmap is made.
  winsys::DestroyIcon(icon);
  return {gfx::MultiScaleImage::CreateFrom1xBitmap(bitmap), std::string_view()};
}

gfx::MultiScaleImage FileThumbnailForImageModule(const base::FilePath& path,
                                                 gfx::Size size,
                                                 std::string_view* error) {
  ThumbnailResult result = CreateThumbnailImage(path, size.width(), size.height());
  *error = result.error;
  return std::move(result.image);
}

}  // namespace brindlex
