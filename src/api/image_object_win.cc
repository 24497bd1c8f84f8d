/*
 * Keeps the Windows icon handles of an image object in a map keyed by size, filled on demand from
 * the icon file or, when there is no path, from the picture itself. The constructor uses the same
 * lookup to build its picture, and DestroyIcons ends the life of each handle handed out.
 */
#include "src/api/image_object.h"

#include <utility>

#include "engine/ui/icon_util.h"
#include "src/api/image_loading_win.h"
#include "src/archive/archive_path.h"
#include "winsys/window/icon_file.h"
#include "winsys/window/window.h"

namespace brindlex {

namespace {

// The size an icon file is loaded at for the object's own picture.
constexpr int32_t kIconFileImageSize = 256;

}  // namespace

ImageObject::ImageObject(v8::Isolate* isolate, const base::FilePath& icon_path)
    : icon_path_(icon_path), isolate_(isolate) {
  RestrictScaleFactorsBeforeReady();
  gfx::ScaledBitmapSet set;
  // The handle loaded here stays in the map, so a later request for size 256 returns it without
  // reading the file again.
  AddImageRepFromIcon(&set, IconForSize(kIconFileImageSize));
  image_ = gfx::MultiScaleImage(set);
  ReportMemory();
}

winsys::HICON ImageObject::IconForSize(int32_t size) {
  if (const auto it = icons_.find(size); it != icons_.end())
    return it->second;
  if (!icon_path_.empty()) {
    // A failed load is cached too: the file is not tried again at that size.
    winsys::HICON& icon = icons_[size];
    // An icon inside an archive is loaded from a copied-out file; if the archive or the copy is
    // unavailable, the original path is tried.
    base::FilePath path = icon_path_;
    base::FilePath archive_path;
    base::FilePath inner_path;
    if (SplitArchivePath(path, &archive_path, &inner_path, /*allow_archive_itself=*/false)) {
      if (const std::shared_ptr<ArchiveReader> archive = ArchiveGetCached(archive_path)) {
        base::FilePath real_path;
        if (archive->ArchiveCopyFileOut(inner_path, &real_path))
          path = real_path;
      }
    }
    icon = winsys::LoadIconFromFile(path, size, size);
    return icon;
  }
  if (image_.IsEmpty())
    return nullptr;
  winsys::HICON icon = gfx::CreateIconFromBitmap(image_.AsBitmap());
  icons_[size] = icon;
  return icon;
}

void ImageObject::DestroyIcons() {
  // Null entries stand for failed loads and have nothing to destroy.
  for (const auto& [size, icon] : icons_) {
    if (icon)
      winsys::DestroyIcon(icon);
  }
  icons_.clear();
}

bool IsIconFilePath(const base::FilePath& path) {
  return path.MatchesFinalExtension(winsys::kIconFileExtension);
}

}  // namespace brindlex
