/*
 * Builds the script-facing factories for image objects and installs them in the built-in module.
 * Each factory turns its arguments into a set of representations or a path, has an image object
 * made, and hands the wrapper back. They differ in how they treat bad input: raw pixels throw,
 * encoded bytes and data URLs that do not decode give an empty image, and thumbnails reject a
 * promise. Registration also connects images to dialogs and to message cloning. The thumbnail
 * provider is the only state kept here.
 */
#include "src/api/image_module.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/content/default_url_loader_factory.h"
#include "engine/ui/bitmap.h"
#include "engine/ui/scaled_bitmap_set_operations.h"
#include "engine/url/url.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "src/api/image_clone_codec.h"
#include "src/api/image_converter.h"
#include "src/api/image_loading.h"
#include "src/api/image_names.h"
#include "src/api/image_object.h"
#include "src/bindings/geometry_converter.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/bindings/script_runtime_buffer.h"
#include "src/browser/dialog_settings_converter.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {

namespace {

// Where a factory made no object (an error was thrown, or no wrapper could be made), the script
// receives undefined.
v8::Local<v8::Value> WrapperOrUndefined(v8::Isolate* isolate,
                                        std::pair<v8::Local<v8::Object>, ImageObject*> made) {
  // An empty handle must not reach the script as a value, so it is replaced here for the factories
  // that return a wrapper directly.
  if (made.first.IsEmpty())
    return v8::Undefined(isolate);
  return made.first;
}

v8::Local<v8::Value> CreateBlank(v8::Isolate* isolate) {
  return WrapperOrUndefined(isolate, ImageObjectCreateEmpty(isolate));
}

v8::Local<v8::Value> CreateFromFile(v8::Isolate* isolate, base::FilePath path) {
  return WrapperOrUndefined(isolate, ImageObjectFromPath(isolate, path));
}

// Checks the buffer, then the width, then the height, then the length, and throws for the first
// that fails. Unlike DecodeFromBuffer, it does not try any decoder: the bytes are taken as
// premultiplied pixels.
v8::Local<v8::Value> CreateFromPixels(v8::Isolate* isolate,
                                      v8::Local<v8::Value> buffer,
                                      v8::Local<v8::Object> options_object) {
  const ScriptErrorThrower thrower(isolate);
  const ScriptDictionary options(isolate, options_object);
  if (!ScriptRuntimeIsBuffer(buffer)) {
    thrower.ThrowError(kNotABufferError);
    return v8::Undefined(isolate);
  }
  int32_t width = 0;
  int32_t height = 0;
  if (!options.Get(kWidthKey, &width)) {
    thrower.ThrowError(kWidthRequiredError);
    return v8::Undefined(isolate);
  }
  if (!options.Get(kHeightKey, &height)) {
    thrower.ThrowError(kHeightRequiredError);
    return v8::Undefined(isolate);
  }
  // Checked before anything is allocated, and exactly: the pixels must be the whole buffer.
  const std::span<const uint8_t> bytes = ScriptRuntimeBufferBytes(buffer);
  const gfx::ImageInfo info{width, height, gfx::AlphaType::kPremultiplied};
  const size_t row_bytes = info.MinRowBytes();
  // For 2 × 2 pixels only 16 bytes pass; 17 throw, where DecodeFromBuffer would ignore the extra
  // one. A size the library refuses is reported as the largest size_t, which no buffer's length
  // equals.
  if (info.ComputeByteSize(row_bytes) != bytes.size()) {
    thrower.ThrowError(kBufferLengthError);
    return v8::Undefined(isolate);
  }
  double scale = 1.0;
  // The result is not checked because the scale is optional, with 1 set beforehand.
  options.Get(kScaleFactorKey, &scale);
  // Comes after the length check, so a buffer of the wrong length throws even when a side is 0.
  if (width == 0 || height == 0)
    return CreateBlank(isolate);
  gfx::Bitmap bitmap;
  // An accepted size whose memory cannot be had gives an empty image rather than ending the
  // process.
  if (!bitmap.AllocatePixels(info) || !bitmap.WritePixels(info, bytes, bitmap.row_bytes(), 0, 0))
    return CreateBlank(isolate);
  return WrapperOrUndefined(
      isolate,
      ImageObjectCreate(isolate, gfx::MultiScaleImage(gfx::ScaledBitmapSet::CreateFromBitmap(
                                     bitmap, static_cast<float>(scale)))));
}

// Reads its arguments one by one, so the options may be left out. Only a missing or wrong buffer
// throws.
void DecodeFromBuffer(v8_helpers::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> buffer;
  if (!args->GetNext(&buffer))
    return args->ThrowError();
  if (!ScriptRuntimeIsBuffer(buffer))
    return ScriptErrorThrower(isolate).ThrowError(kNotABufferError);
  int32_t width = 0;
  int32_t height = 0;
  double scale = 1.0;
  // Anything but an object is passed over. Width and height then stay 0, which makes
  // AddImageRepFromBuffer refuse raw pixels and accept only PNG or JPEG.
  v8::Local<v8::Value> options_value = args->PeekNext();
  if (!options_value.IsEmpty() && options_value->IsObject()) {
    const ScriptDictionary options(isolate, options_value.As<v8::Object>());
    options.Get(kWidthKey, &width);
    options.Get(kHeightKey, &height);
    options.Get(kScaleFactorKey, &scale);
  }
  gfx::ScaledBitmapSet set;
  // The result is left unchecked: if nothing could be added, the set stays empty and the script
  // gets an empty image instead of an error.
  AddImageRepFromBuffer(&set, ScriptRuntimeBufferBytes(buffer), width, height, scale);
  args->Return(WrapperOrUndefined(isolate, ImageObjectCreate(isolate, gfx::MultiScaleImage(set))));
}

v8::Local<v8::Value> CreateFromDataUrl(v8::Isolate* isolate, std::string text) {
  const url::Url url(text);
  std::string mime_type, charset, bytes;
  gfx::ScaledBitmapSet set;
  if (url.SchemeIs(url::kDataScheme) && content::ParseDataUrl(url, &mime_type, &charset, &bytes)) {
    const std::span<const uint8_t> decoded(reinterpret_cast<const uint8_t*>(bytes.data()),
                                           bytes.size());
    // The declared type picks the one decoder that is tried. PNG bytes under the JPEG type
    // therefore give an empty image, as do other types, other schemes and a URL that cannot be
    // parsed.
    if (mime_type == kJpegMimeType)
      AddImageRepFromJpeg(&set, decoded, 1.0);
    else if (mime_type == kPngMimeType)
      AddImageRepFromPng(&set, decoded, 1.0);
  }
  return WrapperOrUndefined(isolate, ImageObjectCreate(isolate, gfx::MultiScaleImage(set)));
}

// System images by name are another platform's: the name is not used here.
v8::Local<v8::Value> CreateFromSystemName(v8::Isolate* isolate, std::string name) {
  return CreateBlank(isolate);
}

// Null means that the module decodes thumbnails itself. No lock guards the pointer, so it has to
// be set before a script can ask for a thumbnail.
FileThumbnailProvider g_thumbnail_provider = nullptr;

// A picture the module decodes itself, scaled to fit `size` (enlarging allowed); empty for a file
// that is no picture.
gfx::MultiScaleImage DecodedThumbnail(const base::FilePath& path, gfx::Size size) {
  gfx::ScaledBitmapSet picture;
  if (!AddImageRepFromFile(&picture, path, 1.0))
    return gfx::MultiScaleImage();
  const gfx::Size original = picture.size();
  // The smaller ratio keeps the whole picture inside the box: 200 × 100 into 50 × 50 gives
  // min(0.25, 0.5) = 0.25. The inner max keeps a side of 0 from being a divisor.
  const double fit = std::min(double(size.width()) / std::max(original.width(), 1),
                              double(size.height()) / std::max(original.height(), 1));
  // With 0.25 the target is 50 × 25. Fractions are cut off, so a 1000 × 1 picture in a 100 × 100
  // box would get a height of 0 without the lower bound of 1.
  const gfx::Size target(std::max(1, int32_t(original.width() * fit)),
                         std::max(1, int32_t(original.height() * fit)));
  return gfx::MultiScaleImage(
      gfx::CreateResizedScaledBitmapSet(picture, gfx::ResizeMethod::kBetter, target));
}

// The shell's thumbnail of the file (the platform's provider, else the module's own decoding),
// settled before it returns.
v8::Local<v8::Value> CreateThumbnailFromFile(v8::Isolate* isolate,
                                             base::FilePath path,
                                             gfx::Size size) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Promise::Resolver> resolver;
  if (!v8::Promise::Resolver::New(context).ToLocal(&resolver))
    return v8::Undefined(isolate);
  // Failures go to the script through the promise, not as a thrown error. Check() ends the process
  // if the rejection itself cannot be carried out.
  auto reject = [&](std::string_view message) {
    resolver->Reject(context, v8::Exception::Error(v8_helpers::StringToV8(isolate, message)))
        .Check();
  };
  // The size is tested before the path, so an empty size is the reason given even when the file is
  // missing too.
  if (size.IsEmpty()) {
    reject(kThumbnailEmptySizeError);
  } else if (!base::PathExists(path)) {
    reject(kThumbnailNoItemError);
  } else {
    // Stays empty unless the provider sets it; the module's own decoding has no way to give a
    // reason.
    std::string_view error;
    const gfx::MultiScaleImage thumbnail = g_thumbnail_provider
                                               ? g_thumbnail_provider(path, size, &error)
                                               : DecodedThumbnail(path, size);
    // No thumbnail and no wrapper both end as an empty handle, so the single test below rejects
    // for either.
    v8::Local<v8::Object> wrapper =
        thumbnail.IsEmpty() ? v8::Local<v8::Object>() : ImageObjectCreate(isolate, thumbnail).first;
    // The platform says why it has no thumbnail; anything else is a file without a picture.
    if (wrapper.IsEmpty())
      reject(error.empty() ? kThumbnailNoPictureError : error);
    else
      resolver->Resolve(context, wrapper).Check();
  }
  return resolver->GetPromise();
}

}  // namespace

// Collects the factories in one dictionary and puts that on the exports object as a data property,
// which does not run a setter. A failure to define it ends the process through Check().
void InitializeImageModule(v8::Local<v8::Object> exports,
                           v8::Local<v8::Value> module,
                           v8::Local<v8::Context> context,
                           void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  const ScriptDictionary factories = ScriptDictionary::CreateEmpty(isolate);
  SetScriptMethod(factories, kCreateBlankFunction, &CreateBlank);
  SetScriptMethod(factories, kCreateFromFileFunction, &CreateFromFile);
  SetScriptMethod(factories, kCreateFromPixelsFunction, &CreateFromPixels);
  SetScriptMethod(factories, kDecodeFromBufferFunction, &DecodeFromBuffer);
  SetScriptMethod(factories, kCreateFromDataUrlFunction, &CreateFromDataUrl);
  SetScriptMethod(factories, kCreateFromSystemNameFunction, &CreateFromSystemName);
  SetScriptMethod(factories, kCreateThumbnailFromFileFunction, &CreateThumbnailFromFile);
  exports
      ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kImageFactoriesKey),
                           factories.GetHandle())
      .Check();
}

// Replaces the previous provider; null brings back the module's own decoding.
void SetFileThumbnailProvider(FileThumbnailProvider provider) {
  g_thumbnail_provider = provider;
}

void RegisterImageModule() {
  ProvideBuiltinModule(kImageModuleName, &InitializeImageModule);
  // The dialog converter reads a message box's icon through this function pointer, so icons given
  // as image objects or paths depend on this call.
  SetDialogIconReader(&ScriptToImage);
  RegisterImageCloneCodec();
}

}  // namespace brindlex
