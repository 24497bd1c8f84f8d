/*
 * Translates an image object to and from a list of scale and encoded-bitmap pairs, one for each
 * representation. Write encodes the whole list before it touches the serializer, and Read decodes
 * all of it before it makes an image object, so neither works with a half-built image.
 */
#include "src/api/image_clone_codec.h"

#include <utility>
#include <vector>

#include "engine/ui/bitmap_record.h"
#include "src/api/image_object.h"
#include "src/bindings/structured_clone_host_object.h"
#include "src/bindings/structured_clone_image.h"

namespace brindlex {

namespace {

class ImageCloneCodec final : public WrappedNativeObjectCloneCodec {
 public:
  ImageCloneCodec() : WrappedNativeObjectCloneCodec(&ImageObject::kWrapperInfo) {}

  bool Write(v8::Isolate* isolate,
             v8::Local<v8::Object> object,
             v8::ValueSerializer* serializer) const override {
    // The cast relies on the constructor having tied this codec to ImageObject's wrapper info.
    auto* image = static_cast<ImageObject*>(NativeObjectOf(isolate, object));
    if (!image)
      return false;
    std::vector<ClonedImageRepresentation> representations;
    for (const gfx::ImageRepresentation& representation :
         image->image().AsScaledBitmapSet().image_reps()) {
      representations.push_back(ClonedImageRepresentation{
          representation.unscaled_scale(), gfx::EncodeBitmapRecord(representation.bitmap())});
    }
    WriteClonedImage(serializer, representations);
    return true;
  }

  v8::MaybeLocal<v8::Object> Read(v8::Isolate* isolate,
                                  v8::ValueDeserializer* deserializer) const override {
    std::vector<ClonedImageRepresentation> representations;
    if (!ReadClonedImage(deserializer, &representations))
      return {};
    gfx::ScaledBitmapSet set;
    for (const ClonedImageRepresentation& representation : representations) {
      gfx::Bitmap bitmap;
      // One bitmap that does not decode fails the whole image; the representations already
      // collected are dropped.
      if (!gfx::DecodeBitmapRecord(representation.bitmap, &bitmap))
        return {};
      // A scale outside what a float holds reads as the default one.
      const double scale = representation.scale;
      // A scale of 2 is kept, while 0, -1 and 1e6 take the default. NaN does too, since both
      // comparisons are false for it.
      set.AddRepresentation(gfx::ImageRepresentation(
          std::move(bitmap), scale > 0 && scale < 1e6 ? static_cast<float>(scale)
                                                      : static_cast<float>(kDefaultImageScale)));
    }
    return ImageObjectCreate(isolate, gfx::MultiScaleImage(set)).first;
  }
};

}  // namespace

void RegisterImageCloneCodec() {
  // Never deleted, so the registered pointer stays valid until the process ends.
  static const ImageCloneCodec* const codec = new ImageCloneCodec();
  RegisterStructuredCloneHostObjectCodec(kImageHostObjectKind, codec);
}

}  // namespace brindlex
