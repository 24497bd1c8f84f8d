// ImageObject: the script-visible image, the one way images cross between scripts and native
// code (window and tray icons, menus, the clipboard, notifications, capture thumbnails, messages
// between processes). It wraps one MultiScaleImage; the image module (image_module.h) makes them,
// and the class (this file) gives them their script methods (docs/api/image.md).
//
// Other modules use four operations:
//   ImageFromValue       a script argument (an image object or a file path) as an ImageObject,
//                        reporting a failure in one of three ways (ImageConvertErrorMode);
//   ImageObjectCreate    a native image as a new script object;
//   ImageObjectFromPath  an image file (with its scale-suffix siblings) as a new object;
//   ImageIconForSize     the system icon handle of the image at a pixel size, owned by the object.
//
// Memory: each object reports the bytes of its 1x bitmap to the engine as external memory when it
// is made, and withdraws exactly that figure when it dies (representations added later are not
// counted), so that the collector feels the pixels a small wrapper holds.
//
// Threading: the thread of the isolate that owns the object (the main thread of its process).
#ifndef SRC_API_IMAGE_OBJECT_H_
#define SRC_API_IMAGE_OBJECT_H_

#include <v8.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/ui/geometry.h"
#include "engine/ui/image.h"
#include "engine/v8/arguments.h"
#include "engine/v8/wrapper_info.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/wrapped_native_object.h"

namespace winsys {
// The system's icon handle (winsys/window/window.h); only the Windows files use it.
struct HICON__;
using HICON = HICON__*;
}  // namespace winsys

namespace brindlex {

// The class name scripts see.
inline constexpr char kImageClassName[] = "Image";

// ImageFromValue's failures: the path one is the prefix, the path and the suffix.
inline constexpr std::string_view kImagePathFailurePrefix = "Failed to load image from path '";
inline constexpr std::string_view kImagePathFailureSuffix = "'";
inline constexpr std::string_view kImageArgumentFailure =
    "Argument must be a file path or Image object.";
static_assert(kImagePathFailurePrefix.size() == 32);
static_assert(kImagePathFailureSuffix.size() == 1);
static_assert(kImageArgumentFailure.size() == 45);

// How ImageFromValue reports a failure.
enum ImageConvertErrorMode : int {
  kImageConvertThrow = 0,  // throws a script Error
  kImageConvertWarn = 1,   // logs a warning
  // Any other value reports nothing.
};

class ImageObject final : public WrappedNativeObject {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kImageClassName};

  // ImageObjectInitFromImage: holds a copy of `image` (sharing its representations).
  ImageObject(v8::Isolate* isolate, const gfx::MultiScaleImage& image);
  // ImageObjectInitFromIconFile: loads the icon file at 256 × 256 into a 1x representation.
  ImageObject(v8::Isolate* isolate, const base::FilePath& icon_path);
  ~ImageObject() override;

  // The class of image objects in `isolate`, made on first use.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  const gfx::MultiScaleImage& image() const { return image_; }
  const base::FilePath& icon_path() const { return icon_path_; }
  // The bytes reported to the engine.
  int32_t reported_memory() const { return reported_memory_; }

  // The icon handle of the image at `size` pixels, made on first use and owned by this object
  // until it dies; null when there is no picture or the icon file does not load (also cached).
  // An object made from an icon file loads the file at that size; any other object converts its
  // 1x bitmap unchanged (the size only keys the cache).
  winsys::HICON IconForSize(int32_t size);

  // Wraps a new object; an empty pair (and the object deleted) when no wrapper can be made.
  static std::pair<v8::Local<v8::Object>, ImageObject*> Wrap(v8::Isolate* isolate,
                                                             std::unique_ptr<ImageObject> object);

  // The script methods (docs/api/image.md), bound on the class's prototype. Those that take the
  // cursor read their optional arguments from it and set the call's result themselves.
  void EncodePng(v8_helpers::Arguments* args);
  void EncodeJpeg(v8_helpers::Arguments* args, int32_t quality);
  void ToPixelBuffer(v8_helpers::Arguments* args);
  void CopyBitmapBuffer(v8_helpers::Arguments* args);
  std::vector<float> ScaleFactors();
  std::string ToDataUrl(v8_helpers::Arguments* args);
  bool IsEmpty();
  gfx::Size SizeForScale(v8_helpers::Arguments* args);
  float AspectRatio(v8_helpers::Arguments* args);
  void Resize(v8_helpers::Arguments* args);
  void Crop(v8_helpers::Arguments* args, const gfx::Rect& rectangle);
  void AddRepresentation(v8::Local<v8::Object> options);

 private:
  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);

  // Restricts the toolkit's scale factors to 1x while the application is not ready yet.
  static void RestrictScaleFactorsBeforeReady();
  // Reports the 1x bitmap's bytes (once, from the constructors).
  void ReportMemory();
  // The representation closest to `scale`; empty for an empty image.
  gfx::ImageRepresentation RepresentationFor(float scale) const;
  // Its size in image units, never negative.
  gfx::Size SizeOfRepresentationFor(float scale) const;
  // The PNG bytes of the image at `scale`: those it holds at 1x, else a new encoding.
  std::shared_ptr<const std::vector<uint8_t>> PngBytesFor(float scale) const;
  // Destroys every cached icon handle (the Windows part of the destructor).
  void DestroyIcons();

  const base::FilePath icon_path_;
  std::map<int32_t, winsys::HICON> icons_;
  gfx::MultiScaleImage image_;
  v8::Isolate* const isolate_;
  int32_t reported_memory_ = 0;
};

// A new image object of `image` and its wrapper; an empty pair when no wrapper can be made.
std::pair<v8::Local<v8::Object>, ImageObject*> ImageObjectCreate(v8::Isolate* isolate,
                                                                 const gfx::MultiScaleImage& image);
std::pair<v8::Local<v8::Object>, ImageObject*> ImageObjectCreateEmpty(v8::Isolate* isolate);
// The file at `path` (a ".." component resolved first): an icon file (".ico", any case) through
// the system's loader, any other through the PNG and JPEG decoders with its scale siblings. A
// file that does not load gives an object with an empty image, not a failure.
std::pair<v8::Local<v8::Object>, ImageObject*> ImageObjectFromPath(v8::Isolate* isolate,
                                                                   const base::FilePath& path);

// A file path or an image object as an ImageObject. True when `out` holds a usable image; false
// for a path whose image is empty (`out` is then that object) or any other value (`out` null),
// after reporting the failure as `mode` says.
bool ImageFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, ImageObject** out, int mode);

// The image object behind `value`, or null.
ImageObject* ImageObjectFromWrapper(v8::Isolate* isolate, v8::Local<v8::Value> value);

// True when `path` names an icon file by its extension (any letter case).
bool IsIconFilePath(const base::FilePath& path);

}  // namespace brindlex

#endif  // SRC_API_IMAGE_OBJECT_H_
