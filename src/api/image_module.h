// The image module (kImageModuleName), a module of every process: loading it gives the exports
// object one dictionary (kImageFactoriesKey) of the seven factories that make image objects
// (docs/api/image.md).
//
//   const { imageModule } = process._linkedBinding('brindlex_image');
//   const icon = imageModule.createFromFile('/app/icon.png');
//
// Threading: the thread of the script that calls, with a context entered.
#ifndef SRC_API_IMAGE_MODULE_H_
#define SRC_API_IMAGE_MODULE_H_

#include <v8.h>

#include <string_view>

#include "engine/base/file_path.h"
#include "engine/ui/geometry.h"
#include "engine/ui/image.h"

namespace brindlex {

// The thumbnail factory's rejections: a width or height of 0; a path the shell has no item for
// (no readable file); the platform's thumbnail cache that cannot be made; a file the cache has no
// picture of; a thumbnail whose bitmap cannot be taken, or read.
inline constexpr std::string_view kThumbnailEmptySizeError = "The size must not be 0";
inline constexpr std::string_view kThumbnailNoItemError =
    "Failed to get the shell item for the given path";
inline constexpr std::string_view kThumbnailNoCacheError =
    "Failed to create a local thumbnail cache instance";
inline constexpr std::string_view kThumbnailNoPictureError =
    "Failed to get a thumbnail from the shell's thumbnail caches.";
inline constexpr std::string_view kThumbnailNoBitmapError =
    "Failed to take the shared bitmap handle";
inline constexpr std::string_view kThumbnailBitmapReadError = "Failed to read the thumbnail bitmap";
static_assert(kThumbnailEmptySizeError.size() == 22);
static_assert(kThumbnailNoItemError.size() == 47);
static_assert(kThumbnailNoCacheError.size() == 49);
static_assert(kThumbnailNoPictureError.size() == 60);
static_assert(kThumbnailNoBitmapError.size() == 39);
static_assert(kThumbnailBitmapReadError.size() == 35);

// The platform's thumbnail of a file's content at a size (the platform layer installs it, once
// per process, before scripts run); the empty image when it has none, with `*error` set to the
// rejection text above that says why. Without a provider the module makes thumbnails of the
// pictures it decodes itself.
using FileThumbnailProvider = gfx::MultiScaleImage (*)(const base::FilePath& path,
                                                       gfx::Size size,
                                                       std::string_view* error);
void SetFileThumbnailProvider(FileThumbnailProvider provider);

// The module's initialiser.
void InitializeImageModule(v8::Local<v8::Object> exports,
                           v8::Local<v8::Value> module,
                           v8::Local<v8::Context> context,
                           void* priv);

// Gives the built-in module table the initialiser and makes image objects travel in messages
// (the structured-clone codec of image_clone_codec.h). Once per process, on the primary thread,
// before the built-in modules are registered.
void RegisterImageModule();

}  // namespace brindlex

#endif  // SRC_API_IMAGE_MODULE_H_
