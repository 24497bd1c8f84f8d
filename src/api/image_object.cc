/*
 * Binds the script image class to the native image code: it builds the class's prototype, reads
 * options from the script call, works on the one MultiScaleImage each object holds, and returns
 * buffers, strings, sizes or new image objects. The reading methods pick a representation by
 * scale, then encode, copy or measure it, while resizing and cropping wrap a new image and leave
 * the old one alone. New objects pass through Wrap(), where ownership moves from the unique_ptr to
 * the script wrapper. The constructor reports bitmap bytes to V8 and the destructor withdraws the
 * same figure.
 */
#include "src/api/image_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/content/default_url_loader_factory.h"
#include "engine/net/base64.h"
#include "engine/ui/jpeg_codec.h"
#include "engine/ui/png_codec.h"
#include "engine/ui/resource_scale_factor.h"
#include "engine/ui/scaled_bitmap_set_operations.h"
#include "engine/url/url.h"
#include "engine/v8/converter.h"
#include "src/api/image_loading.h"
#include "src/api/image_names.h"
#include "src/bindings/file_path_converter.h"
#include "src/bindings/geometry_converter.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_runtime_buffer.h"
#include "src/bindings/value_converter.h"
#include "src/browser/lifecycle_controller.h"
#include "src/common/process_role.h"

namespace brindlex {

namespace {

// The scale of a reading method: the "scaleFactor" of an options object in the next argument,
// else 1. Nothing is consumed or thrown: the options are optional.
float ScaleFromOptions(v8_helpers::Arguments* args) {
  float scale = 1.0f;
  v8::Local<v8::Value> options = args->PeekNext();
  if (!options.IsEmpty() && options->IsObject())
    ScriptDictionary(args->isolate(), options.As<v8::Object>()).Get(kScaleFactorKey, &scale);
  return scale;
}

// The scale of getSize() and getAspectRatio(): a number in the next argument, else 1.
float ScaleFromArgument(v8_helpers::Arguments* args) {
  float scale = 1.0f;
  v8::Local<v8::Value> value = args->PeekNext();
  // Other types are ignored, not converted: getSize("2") measures at scale 1.
  if (!value.IsEmpty() && value->IsNumber())
    scale = static_cast<float>(value.As<v8::Number>()->Value());
  return scale;
}

// The bytes are copied into the new buffer, so they need to stay valid only until this returns;
// callers pass temporaries and local vectors.
void ReturnBufferCopy(v8_helpers::Arguments* args, std::span<const uint8_t> bytes) {
  v8::Local<v8::Object> buffer;
  // When none can be made, Node's error is already pending.
  if (ScriptRuntimeMakeBufferCopy(args->isolate(), bytes).ToLocal(&buffer))
    args->Return(v8::Local<v8::Value>(buffer));
}

void ReturnNewImage(v8_helpers::Arguments* args, const gfx::MultiScaleImage& image) {
  auto [wrapper, object] = ImageObjectCreate(args->isolate(), image);
  // An empty wrapper means that no object was made, and the call's result is then left unset.
  if (!wrapper.IsEmpty())
    args->Return(v8::Local<v8::Value>(wrapper));
}

std::string PngDataUrl(std::span<const uint8_t> png) {
  std::string url(kPngDataUrlPrefix);
  // Base64 writes 4 characters for every 3 bytes begun, so 10 bytes of PNG give 16 characters and,
  // with the prefix of 22, a URL of 38.
  url += net::Base64Encode(png.data(), png.size());
  return url;
}

// The template flag of entries 10 to 12: the platform keeps no such flag.
void SetTemplateStyle(ImageObject* image, bool flag) {}
// The answer does not depend on the setter: after setTemplateStyle(true) this still gives false.
bool IsTemplateStyle(ImageObject* image) {
  return false;
}

// It takes the image first so that it can be bound like a method of the class, though it needs
// only the isolate.
void ThrowUnsupported(ImageObject* image, v8::Isolate* isolate) {
  ScriptErrorThrower(isolate).ThrowError(kImageUnsupportedError);
}

}  // namespace

ImageObject::ImageObject(v8::Isolate* isolate, const gfx::MultiScaleImage& image)
    : image_(image), isolate_(isolate) {
  RestrictScaleFactorsBeforeReady();
  ReportMemory();
}

ImageObject::~ImageObject() {
  // The stored figure is used, not a new measurement, because AddRepresentation() may have
  // replaced the image since; another amount would leave V8's total wrong for the rest of the
  // isolate's life. Widening to 64 bits comes before the negation.
  isolate_->AdjustAmountOfExternalAllocatedMemory(-int64_t{reported_memory_});
  DestroyIcons();
}

// static
v8::Local<v8::FunctionTemplate> ImageObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, nullptr, &BuildClassTemplate);
}

// static
std::pair<v8::Local<v8::Object>, ImageObject*> ImageObject::Wrap(
    v8::Isolate* isolate,
    std::unique_ptr<ImageObject> object) {
  v8::Local<v8::Object> wrapper;
  // On failure the unique_ptr still owns the object and deletes it on return, and its destructor
  // then withdraws the memory it had reported.
  if (!object->CreateWrapper(isolate, GetClassTemplate(isolate)).ToLocal(&wrapper))
    return {};
  // The wrapper owns it now.
  return {wrapper, object.release()};
}

// static
void ImageObject::BuildClassTemplate(v8::Isolate* isolate,
                                     v8::Local<v8::FunctionTemplate> class_template) {
  // Everything is bound on the prototype, so all image objects share one set of functions. Free
  // functions that take the image first are bound in the same way as members.
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kImageClassName)
      .SetMethod(kImageToPngMethod, &ImageObject::EncodePng)
      .SetMethod(kImageToJpegMethod, &ImageObject::EncodeJpeg)
      .SetMethod(kImageToPixelsMethod, &ImageObject::ToPixelBuffer)
      .SetMethod(kImageCopyBitmapMethod, &ImageObject::CopyBitmapBuffer)
      .SetMethod(kImageScaleFactorsMethod, &ImageObject::ScaleFactors)
      .SetMethod(kImageNativeHandleMethod, &ThrowUnsupported)
      .SetMethod(kImageToDataUrlMethod, &ImageObject::ToDataUrl)
      .SetMethod(kImageIsEmptyMethod, &ImageObject::IsEmpty)
      .SetMethod(kImageGetSizeMethod, &ImageObject::SizeForScale)
      .SetMethod(kImageSetTemplateMethod, &SetTemplateStyle)
      .SetMethod(kImageIsTemplateMethod, &IsTemplateStyle)
      .SetProperty(kImageTemplateProperty, &IsTemplateStyle, &SetTemplateStyle)
      .SetMethod(kImageResizeMethod, &ImageObject::Resize)
      .SetMethod(kImageCropMethod, &ImageObject::Crop)
      .SetMethod(kImageAspectRatioMethod, &ImageObject::AspectRatio)
      .SetMethod(kImageAddRepresentationMethod, &ImageObject::AddRepresentation);
}

// static
void ImageObject::RestrictScaleFactorsBeforeReady() {
  if (!IsMainProcess())
    return;
  // Images made while the application launches are made for the 1x resources it has then; the
  // plain script runtime has no controller and so never becomes ready.
  const LifecycleController* controller = LifecycleControllerGet();
  if (controller && controller->is_ready())
    return;
  // The list belongs to the process, not to this image. Each image made before readiness sets it
  // again, so a list set in between lasts only until the next image is made.
  ui::SetSupportedResourceScaleFactors({ui::k100Percent});
}

void ImageObject::ReportMemory() {
  int32_t figure = 0;
  // An image still in PNG form counts as 0. Asking for its bitmaps just to measure them would
  // create the very pixels that are to be accounted for.
  if (image_.HasBitmapForm()) {
    const gfx::ScaledBitmapSet set = image_.AsScaledBitmapSet();
    if (!set.IsNull()) {
      // Bitmap sizes stop below 2^31, so the figure fits.
      figure = static_cast<int32_t>(set.GetRepresentation(1.0f).bitmap().ComputeByteSize());
    }
  }
  // V8 is told the difference from what was reported before. In a constructor that is the whole
  // figure, as reported_memory_ starts at 0: a 4 by 4 bitmap gives 64 - 0 = 64.
  isolate_->AdjustAmountOfExternalAllocatedMemory(int64_t{figure} - reported_memory_);
  reported_memory_ = figure;
}

gfx::ImageRepresentation ImageObject::RepresentationFor(float scale) const {
  return image_.AsScaledBitmapSet().GetRepresentation(scale);
}

gfx::Size ImageObject::SizeOfRepresentationFor(float scale) const {
  const gfx::ImageRepresentation representation = RepresentationFor(scale);
  // These are image units, not pixels: a bitmap of 4 by 2 pixels at scale 2 measures 2 by 1.
  return gfx::Size(representation.GetWidth(), representation.GetHeight());
}

std::shared_ptr<const std::vector<uint8_t>> ImageObject::PngBytesFor(float scale) const {
  // The exact comparison is enough, because the default scale is exactly 1. Returning the bytes
  // already held avoids a new encoding and gives the script the PNG as it came.
  if (scale == 1.0f) {
    std::shared_ptr<const std::vector<uint8_t>> held = image_.As1xPngBytes();
    // An empty vector means there are no PNG bytes to hand out, so the code goes on to encode the
    // bitmap.
    if (!held->empty())
      return held;
  }
  auto encoded = std::make_shared<std::vector<uint8_t>>();
  gfx::PngCodec::Encode(RepresentationFor(scale).bitmap(), /*discard_transparency=*/false,
                        encoded.get());
  return encoded;
}

void ImageObject::EncodePng(v8_helpers::Arguments* args) {
  // The temporary shared pointer lives to the end of this statement, which keeps the bytes alive
  // until they have been copied.
  ReturnBufferCopy(args, *PngBytesFor(ScaleFromOptions(args)));
}

// This method looks at no scale option: it encodes the image's plain bitmap, and the quality
// arrives already converted from the script's argument.
void ImageObject::EncodeJpeg(v8_helpers::Arguments* args, int32_t quality) {
  std::vector<uint8_t> encoded;
  gfx::JpegCodec::Encode(image_.AsBitmap(), quality, &encoded);
  ReturnBufferCopy(args, encoded);
}

void ImageObject::ToPixelBuffer(v8_helpers::Arguments* args) {
  const gfx::Bitmap bitmap = RepresentationFor(ScaleFromOptions(args)).bitmap();
  // The pixels are asked for as premultiplied whatever the bitmap's own alpha type is, unlike
  // CopyBitmapBuffer(), which hands out the storage as it stands.
  const gfx::ImageInfo info{bitmap.width(), bitmap.height(), gfx::AlphaType::kPremultiplied};
  // Rows are packed without padding, so 4 by 4 pixels make 4 rows of 16 bytes, 64 in all.
  const size_t row_bytes = info.MinRowBytes();
  size_t size = info.ComputeByteSize(row_bytes);
  // The largest size_t is how ComputeByteSize() says that the size does not fit. It becomes 0,
  // which leads to an empty buffer instead of a huge allocation.
  if (size == std::numeric_limits<size_t>::max())
    size = 0;
  BufferMemory memory = AllocateBufferMemory(size);
  // When the pixels cannot be read the length drops to 0, so the script gets an empty buffer and
  // not memory that was never filled.
  if (memory && size && !bitmap.ReadPixels(info, std::span(memory.get(), size), row_bytes, 0, 0)) {
    size = 0;
  }
  v8::Local<v8::Object> buffer;
  // The memory is moved into the buffer, so the pixels are copied once, by ReadPixels(), and not a
  // second time.
  if (ScriptRuntimeMakeBuffer(args->isolate(), std::move(memory), size).ToLocal(&buffer))
    args->Return(v8::Local<v8::Value>(buffer));
}

void ImageObject::CopyBitmapBuffer(v8_helpers::Arguments* args) {
  const gfx::Bitmap bitmap = RepresentationFor(ScaleFromOptions(args)).bitmap();
  // A bitmap without pixels has no storage to read, so the script gets a zero-length buffer.
  if (!bitmap.HasPixels())
    return ReturnBufferCopy(args, {});
  // The storage as it is, from its first byte; the bitmap's own description bounds the length.
  const size_t length = std::min(bitmap.ComputeByteSize(), bitmap.storage()->size());
  ReturnBufferCopy(args, std::span(bitmap.storage()->data(), length));
}

std::vector<float> ImageObject::ScaleFactors() {
  // The result has one entry for each representation, in the order the set keeps them.
  std::vector<float> scales;
  for (const gfx::ImageRepresentation& representation : image_.AsScaledBitmapSet().image_reps())
    scales.push_back(representation.scale());
  return scales;
}

std::string ImageObject::ToDataUrl(v8_helpers::Arguments* args) {
  // The bytes come from the same place as those of toPng(), so both methods describe the same
  // picture for the same options.
  return PngDataUrl(*PngBytesFor(ScaleFromOptions(args)));
}

bool ImageObject::IsEmpty() {
  return image_.IsEmpty();
}

gfx::Size ImageObject::SizeForScale(v8_helpers::Arguments* args) {
  return SizeOfRepresentationFor(ScaleFromArgument(args));
}

float ImageObject::AspectRatio(v8_helpers::Arguments* args) {
  const gfx::Size size = SizeOfRepresentationFor(ScaleFromArgument(args));
  // An image with no width or no height has no ratio, and dividing would fail on a height of 0, so
  // it answers 1. A size of 300 by 200 gives 1.5.
  if (size.width() > 0 && size.height() > 0)
    return static_cast<float>(size.width()) / static_cast<float>(size.height());
  return 1.0f;
}

void ImageObject::Resize(v8_helpers::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Object> options_object;
  // GetNext() consumes the size options, which is why ScaleFromOptions() further down peeks at the
  // second argument. Calling that before this line would read the scale from the first one.
  if (!args->GetNext(&options_object))
    return args->ThrowError();
  base::Value::Dict options;
  if (!ScriptToNativeDictionary(isolate, options_object, &options)) {
    return args->ThrowTypeError(v8_helpers::ArgumentConversionErrorMessage(
        1, v8_helpers::Converter<ScriptDictionary>::kExpected,
        v8_helpers::DescribeValueType(options_object)));
  }
  // The scale comes from a second options argument, not from the first.
  const float scale = ScaleFromOptions(args);
  const gfx::Size current = SizeOfRepresentationFor(scale);
  const std::optional<int> width = options.FindInt(kWidthKey);
  const std::optional<int> height = options.FindInt(kHeightKey);
  // A side the script left out starts as the current one, which keeps the test below from taking
  // it for zero; the aspect ratio replaces it later.
  const int32_t w = width.value_or(current.width());
  const int32_t h = height.value_or(current.height());
  // Both sides must be zero or less to end here. For an image of 40 by 20, {width: 0} gives w = 0
  // and h = 20 and goes on.
  if (w <= 0 && h <= 0)
    return ReturnNewImage(args, gfx::MultiScaleImage());
  gfx::Size target(w, h);
  // The ratio stays 1 for an image without area, so the division below never has a zero divisor.
  float ratio = 1.0f;
  if (current.width() > 0 && current.height() > 0)
    ratio = static_cast<float>(current.width()) / static_cast<float>(current.height());
  // With one side given, the other follows the shape: 400 by 200 has the ratio 2, so {width: 100}
  // gives 100 by 50, and so does {height: 50}. Halves round away from zero: {width: 25} gives 12.5
  // and so 13. With both sides given they are used as they are, and the picture may be stretched.
  if (width && !height)
    target = gfx::Size(target.width(), static_cast<int32_t>(std::lround(target.width() / ratio)));
  else if (height && !width)
    target = gfx::Size(static_cast<int32_t>(std::lround(target.height() * ratio)), target.height());

  gfx::ResizeMethod method = gfx::ResizeMethod::kBest;
  if (const std::string* quality = options.FindString(kQualityKey)) {
    if (*quality == kQualityGood)
      method = gfx::ResizeMethod::kGood;
    else if (*quality == kQualityBetter)
      method = gfx::ResizeMethod::kBetter;
  }
  ReturnNewImage(args, gfx::MultiScaleImage(gfx::CreateResizedScaledBitmapSet(
                           image_.AsScaledBitmapSet(), method, target)));
}

void ImageObject::Crop(v8_helpers::Arguments* args, const gfx::Rect& rectangle) {
  // The subset is wrapped as a new image object; this one keeps its whole picture.
  ReturnNewImage(args, gfx::MultiScaleImage(
                           gfx::ExtractScaledBitmapSubset(image_.AsScaledBitmapSet(), rectangle)));
}

void ImageObject::AddRepresentation(v8::Local<v8::Object> options_object) {
  const ScriptDictionary options(isolate_, options_object);
  int32_t width = 0;
  int32_t height = 0;
  float scale = 1.0f;
  options.Get(kWidthKey, &width);
  options.Get(kHeightKey, &height);
  options.Get(kScaleFactorKey, &scale);
  gfx::ScaledBitmapSet set = image_.AsScaledBitmapSet();
  // It stays false for a URL of another scheme, one that does not parse and a media type other
  // than the two below. The method then ends without throwing and the image is unchanged.
  bool added = false;
  v8::Local<v8::Value> buffer;
  std::string data_url;
  // A Buffer wins over a data URL when both are given, and a value here that is no Buffer falls
  // through to the URL. Width and height are passed on only with raw buffers, not with PNG or JPEG
  // data.
  if (options.Get(kBufferKey, &buffer) && ScriptRuntimeIsBuffer(buffer)) {
    added = AddImageRepFromBuffer(&set, ScriptRuntimeBufferBytes(buffer), width, height, scale);
  } else if (options.Get(kDataUrlKey, &data_url)) {
    std::string mime_type, charset, bytes;
    const url::Url url(data_url);
    if (url.SchemeIs(url::kDataScheme) &&
        content::ParseDataUrl(url, &mime_type, &charset, &bytes)) {
      const std::span<const uint8_t> decoded(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             bytes.size());
      if (mime_type == kJpegMimeType)
        added = AddImageRepFromJpeg(&set, decoded, scale);
      else if (mime_type == kPngMimeType)
        added = AddImageRepFromPng(&set, decoded, scale);
    }
  }
  // A non-empty image shares the set already and so has the new representation.
  if (added && image_.IsEmpty())
    image_ = gfx::MultiScaleImage(set);
}

std::pair<v8::Local<v8::Object>, ImageObject*> ImageObjectCreate(
    v8::Isolate* isolate,
    const gfx::MultiScaleImage& image) {
  return ImageObject::Wrap(isolate, std::make_unique<ImageObject>(isolate, image));
}

std::pair<v8::Local<v8::Object>, ImageObject*> ImageObjectCreateEmpty(v8::Isolate* isolate) {
  return ImageObjectCreate(isolate, gfx::MultiScaleImage());
}

std::pair<v8::Local<v8::Object>, ImageObject*> ImageObjectFromPath(v8::Isolate* isolate,
                                                                   const base::FilePath& path) {
  base::FilePath resolved = path;
  // The parent steps are resolved before the extension test and the loading, so both work on the
  // final path. If no absolute path can be made, the path is used as it was given.
  if (path.ReferencesParent()) {
    const base::FilePath absolute = base::MakeAbsoluteFilePath(path);
    if (!absolute.empty())
      resolved = absolute;
  }
  // The icon constructor gets the path, not a decoded image, so that IconForSize() can load the
  // file again at each size asked for.
  if (IsIconFilePath(resolved))
    return ImageObject::Wrap(isolate, std::make_unique<ImageObject>(isolate, resolved));
  gfx::ScaledBitmapSet set;
  ImageLoadAllScales(&set, resolved);
  return ImageObjectCreate(isolate, gfx::MultiScaleImage(set));
}

// Only the raw pointer leaves this function. For a path, the new wrapper is held just by the
// caller's open HandleScope, so a caller that needs the object longer must keep the wrapper alive
// itself.
bool ImageFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, ImageObject** out, int mode) {
  std::string failure;
  base::FilePath path;
  // Paths are tried first. Null also converts, to an empty path, so it fails as an image that did
  // not load and not as a wrong argument.
  if (FilePathFromValue(isolate, value, &path)) {
    *out = ImageObjectFromPath(isolate, path).second;
    // On this failure `*out` may still point to an object with an empty image, so callers must go
    // by the returned bool and not by the pointer.
    if (!*out || (*out)->image().IsEmpty()) {
      failure = std::string(kImagePathFailurePrefix) + path.value() +
                std::string(kImagePathFailureSuffix);
    }
  } else {
    *out = ImageObjectFromWrapper(isolate, value);
    if (!*out)
      failure = std::string(kImageArgumentFailure);
  }
  // The text doubles as the result: it is empty exactly when no check above has failed.
  if (failure.empty())
    return true;
  if (mode == kImageConvertThrow)
    ScriptErrorThrower(isolate).ThrowError(failure);
  else if (mode == kImageConvertWarn)
    LOG(WARNING) << failure;
  return false;
}

ImageObject* ImageObjectFromWrapper(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  return WrappedNativeObjectFromWrapper<ImageObject>(isolate, value);
}

}  // namespace brindlex
