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

namespace brindlex {

inline constexpr std::string_view kThumbnailSizeError = "Invalid thumbnail size";
inline constexpr std::string_view kThumbnailItemError =
    "Failed to create a shell item for the file path";
inline constexpr std::string_view kThumbnailCacheError =
    "Failed to create a local thumbnail cache instance";
inline constexpr std::string_view kThumbnailExtractionError =
    "The thumbnail cache could not make a thumbnail for this file";
inline constexpr std::string_view kThumbnailBitmapError = "Failed to take the shared bitmap handle";
inline constexpr std::string_view kThumbnailBitmapReadError = "Failed to read the thumbnail bitmap";

struct ThumbnailResult {
  // Empty on failure.
  gfx::MultiScaleImage image;
  // One of the texts above on failure; empty on success.
  std::string error;
};

ThumbnailResult CreateThumbnailImage(const base::FilePath& path, int32_t width, int32_t height);

// The image module's thumbnails of files (FileThumbnailProvider): the image of
// CreateThumbnailImage(), empty on any failure (the module rejects with its own texts).
gfx::MultiScaleImage FileThumbnailForImageModule(const base::FilePath& path, gfx::Size size);

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_FILE_THUMBNAIL_H_
