/*
 * Makes thumbnails of picture files on request. A file is read whole, decoded, shrunk or enlarged
 * if the flags ask for it, then passed through a temporary icon whose pixels end up in a
 * SharedBitmap the caller owns. Nothing is kept from one request to the next, so each call reads
 * the file again.
 */
#include "winsys/shell/thumbnail_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "engine/base/files.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/ui/bitmap_resizer.h"
#include "engine/ui/icon_util.h"
#include "engine/ui/jpeg_codec.h"
#include "engine/ui/png_codec.h"
#include "winsys/com/apartment.h"

namespace winsys {

namespace {

bool DecodePicture(const std::string& path, gfx::Bitmap* bitmap) {
  struct stat info;
  // stat follows symbolic links, so a link to a picture works, while folders and pipes are refused
  // before any read.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  std::string bytes;
  if (!base::ReadFileToString(base::FilePath(path), &bytes))
    return false;
  const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // The bytes decide, not the file extension: JPEG is tried only when PNG decoding fails.
  return gfx::PngCodec::Decode(data, bitmap) || gfx::JpegCodec::Decode(data, bitmap);
}

}  // namespace

// The pointer handed out points into this object and must not outlive it.
HRESULT SharedBitmap::GetSharedBitmap(const IconPixels** pixels) const {
  if (!pixels)
    return E_POINTER;
  *pixels = &pixels_;
  return S_OK;
}

HRESULT ThumbnailCache::GetThumbnail(const ShellItem* item,
                                     uint32_t size,
                                     DWORD flags,
                                     std::unique_ptr<SharedBitmap>* bitmap,
                                     DWORD* out_flags,
                                     void* thumbnail_id) {
  if (!item || size == 0 || !bitmap)
    return E_INVALIDARG;
  gfx::Bitmap picture;
  if (!DecodePicture(base::UTF16ToUTF8(item->path()), &picture) || picture.IsEmpty())
    return WTS_E_FAILEDEXTRACTION;
  const int32_t longer = std::max(picture.width(), picture.height());
  const bool larger = static_cast<uint32_t>(longer) > size;
  // WTS_SCALEUP has no effect without WTS_SCALETOREQUESTEDSIZE.
  if ((flags & WTS_SCALETOREQUESTEDSIZE) && (larger || (flags & WTS_SCALEUP))) {
    const double scale = static_cast<double>(size) / longer;
    // For size 100, a 400x200 picture has scale 0.25 and becomes 100x50. A 1000x2 one would round
    // to height 0, so each side is held to at least 1.
    picture = gfx::ResizeBitmap(picture, gfx::ResizeMethod::kGood,
                                std::max(1, static_cast<int32_t>(picture.width() * scale + 0.5)),
                                std::max(1, static_cast<int32_t>(picture.height() * scale + 0.5)));
  }
  HICON icon = gfx::CreateIconFromBitmap(picture);
  IconPixels pixels;
  const bool read = icon && GetIconPixels(icon, &pixels);
  // The icon is released before the result is checked, so a failed read does not leak it.
  if (icon)
    DestroyIcon(icon);
  if (!read)
    return WTS_E_FAILEDEXTRACTION;
  *bitmap = std::make_unique<SharedBitmap>(std::move(pixels));
  if (out_flags)
    *out_flags = 0;
  return S_OK;
}

HRESULT CreateThumbnailCache(uint32_t class_context, std::unique_ptr<ThumbnailCache>* cache) {
  if (CurrentApartment() == Apartment::kNone)
    return CO_E_NOTINITIALIZED;
  *cache = std::make_unique<ThumbnailCache>();
  return S_OK;
}

}  // namespace winsys
