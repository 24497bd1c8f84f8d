// Images as script arguments and results, for the modules that take and give them (windows,
// trays, menus, dialogs, the clipboard):
//
//   gfx::MultiScaleImage icon;
//   if (!ScriptToImage(isolate, value, &icon))
//     return args->ThrowTypeError(...);
//   args->Return(ImageToScript(isolate, captured));
//
// ScriptToImage accepts null and undefined (true, the image left as it was), a file path (true
// only when the file loads, see ImageObjectFromPath) and an image object (a copy of its image);
// anything else is false. ImageToScript makes a new image object; an empty handle when no
// wrapper can be made. ScriptToBitmap takes what ScriptToImage takes and gives the image's bitmap
// at scale 1 (the empty bitmap for null and undefined); on failure `out` is left as it was.
//
// Threading: on the isolate's thread, in a handle scope with a context entered.
#ifndef SRC_API_IMAGE_CONVERTER_H_
#define SRC_API_IMAGE_CONVERTER_H_

#include <v8.h>

#include <string_view>

#include "engine/ui/image.h"
#include "engine/v8/converter.h"

namespace brindlex {

bool ScriptToImage(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::MultiScaleImage* out);
v8::Local<v8::Value> ImageToScript(v8::Isolate* isolate, const gfx::MultiScaleImage& image);
bool ScriptToBitmap(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Bitmap* out);

}  // namespace brindlex

template <>
struct v8_helpers::Converter<gfx::MultiScaleImage> {
  static constexpr std::string_view kExpected = "an Image or a file path";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const gfx::MultiScaleImage& image) {
    return brindlex::ImageToScript(isolate, image);
  }
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::MultiScaleImage* out) {
    return brindlex::ScriptToImage(isolate, value, out);
  }
};

#endif  // SRC_API_IMAGE_CONVERTER_H_
