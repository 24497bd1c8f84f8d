// The shell's local thumbnail cache (IThumbnailCache): a picture of a file's content.
//
// The cache of this platform makes thumbnails of the image files it can read (PNG and JPEG, by
// content): the picture scaled so that its longer side is the requested size (with
// WTS_SCALETOREQUESTEDSIZE, and up as well as down with WTS_SCALEUP; otherwise a picture that
// fits is kept as it is). Every other file has no thumbnail provider.
//
// Answers:
// - CreateThumbnailCache: S_OK; CO_E_NOTINITIALIZED on a thread without an apartment.
// - GetThumbnail: S_OK and a shared bitmap; E_INVALIDARG for no item or size 0;
//   WTS_E_FAILEDEXTRACTION for a file that has no thumbnail (a folder, an unreadable file, a file
//   that is no PNG or JPEG picture).
// - SharedBitmap::GetSharedBitmap: the picture as 32-bit pixels (blue, green, red, alpha).
//
// Threading: objects are used on the thread that made them.
#ifndef WINSYS_SHELL_THUMBNAIL_CACHE_H_
#define WINSYS_SHELL_THUMBNAIL_CACHE_H_

#include <cstdint>
#include <memory>

#include "winsys/com/hresult.h"
#include "winsys/kernel/handle.h"
#include "winsys/shell/shell_item.h"
#include "winsys/window/window.h"

namespace winsys {

inline constexpr DWORD WTS_SCALETOREQUESTEDSIZE = 0x40;
inline constexpr DWORD WTS_SCALEUP = 0x10000;
inline constexpr HRESULT WTS_E_FAILEDEXTRACTION = static_cast<HRESULT>(0x8004B200);
// CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER.
inline constexpr uint32_t CLSCTX_INPROC = 0x3;

class SharedBitmap {
 public:
  explicit SharedBitmap(IconPixels pixels) : pixels_(std::move(pixels)) {}
  HRESULT GetSharedBitmap(const IconPixels** pixels) const;

 private:
  const IconPixels pixels_;
};

class ThumbnailCache {
 public:
  HRESULT GetThumbnail(const ShellItem* item,
                       uint32_t size,
                       DWORD flags,
                       std::unique_ptr<SharedBitmap>* bitmap,
                       DWORD* out_flags,
                       void* thumbnail_id);
};

HRESULT CreateThumbnailCache(uint32_t class_context, std::unique_ptr<ThumbnailCache>* cache);

}  // namespace winsys

#endif  // WINSYS_SHELL_THUMBNAIL_CACHE_H_
