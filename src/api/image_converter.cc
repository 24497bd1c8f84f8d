/*
 * Converts script values to images and back by way of image objects. A path is loaded through a
 * new image object whose image is then copied out, and the bitmap form is taken from whatever the
 * image form accepts.
 */
#include "src/api/image_converter.h"

#include "engine/base/file_path.h"
#include "src/api/image_object.h"
#include "src/bindings/file_path_converter.h"

namespace brindlex {

bool ScriptToImage(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::MultiScaleImage* out) {
  // No image: an option left unset reads as undefined and means the same as null.
  if (value->IsNullOrUndefined())
    return true;
  base::FilePath path;
  // Both outcomes return inside this block, so a path that fails to load never goes on to the
  // wrapper check.
  if (FilePathFromValue(isolate, value, &path)) {
    ImageObject* image = ImageObjectFromPath(isolate, path).second;
    if (!image || image->image().IsEmpty())
      return false;
    *out = image->image();
    return true;
  }
  if (ImageObject* image = ImageObjectFromWrapper(isolate, value)) {
    *out = image->image();
    return true;
  }
  return false;
}

bool ScriptToBitmap(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Bitmap* out) {
  gfx::MultiScaleImage image;
  if (!ScriptToImage(isolate, value, &image))
    return false;
  *out = image.AsBitmap();
  return true;
}

v8::Local<v8::Value> ImageToScript(v8::Isolate* isolate, const gfx::MultiScaleImage& image) {
  return ImageObjectCreate(isolate, image).first;
}

}  // namespace brindlex
