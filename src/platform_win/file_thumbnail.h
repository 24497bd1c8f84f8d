// File thumbnails: an image of the system's thumbnail of a file, from the shell's thumbnail
// cache, at the requested width (the height is only checked; the thumbnail keeps the file's
// proportions).
//
// Threading: main thread (it enters a single-threaded apartment for the call).
#ifndef SRC_PLATFORM_WIN_FILE_THUMBNAIL_H_
#define SRC_PLATFORM_WIN_FILE_THUMBNAIL_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/file_path.h"
#include "engine/ui/geometry.h"
#include "engine/ui/image.h"
#include "src/api/image_module.h"

namespace brindlex {

struct ThumbnailResult {
  // Empty on failure.
  gfx::MultiScaleImage image;
  // One of the image module's thumbnail rejection texts on failure; empty on success.
  std::string_view error;
};

ThumbnailResult CreateThumbnailImage(const base::FilePath& path, int32_t width, int32_t height);

// The image module's thumbnails of files (FileThumbnailProvider): the image of
// CreateThumbnailImage(), empty on any failure with `*error` saying which.
gfx::MultiScaleImage FileThumbnailForImageModule(const base::FilePath& path,
                                                 gfx::Size size,
                                                 std::string_view* error);

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_FILE_THUMBNAIL_H_
