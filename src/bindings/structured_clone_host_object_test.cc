/*
 * Runs images through the full clone path with a small native class and a codec for it. The
 * fixture registers the codec for each test, so SerializeScriptValue finds it by object and
 * DeserializeScriptValue by kind byte. The tests compare what comes back, pin down the exact
 * bytes, and then feed in objects and messages that must be refused. Registration is process-wide,
 * so each test has to leave the kind registered for TearDown and free for the next SetUp.
 */
#include "src/bindings/structured_clone_host_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/v8/testing/v8_test_environment.h"
#include "engine/v8/try_catch.h"
#include "src/bindings/structured_clone.h"
#include "src/bindings/structured_clone_image.h"
#include "src/bindings/wrapped_native_object.h"

namespace brindlex {
namespace {

// Stands in for the image class: a wrapped native object made of bitmap representations.
class FakeImage final : public WrappedNativeObject {
 public:
  // The class template and the codec are both given this same record, which is how the codec's
  // type check recognises wrappers made by Wrap().
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {"FakeImage"};

  explicit FakeImage(std::vector<ClonedImageRepresentation> representations)
      : representations_(std::move(representations)) {}
  ~FakeImage() override = default;

  // Made by native code only, as images are.
  v8::MaybeLocal<v8::Object> Wrap(v8::Isolate* isolate) {
    return CreateWrapper(isolate,
                         GetOrCreateClassTemplate(isolate, &kWrapperInfo, nullptr, nullptr));
  }

  const std::vector<ClonedImageRepresentation>& representations() const { return representations_; }

 private:
  const std::vector<ClonedImageRepresentation> representations_;
};

// A wrapped class that nothing knows how to clone.
class OtherNative final : public WrappedNativeObject {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {"OtherNative"};

  v8::MaybeLocal<v8::Object> Wrap(v8::Isolate* isolate) {
    return CreateWrapper(isolate,
                         GetOrCreateClassTemplate(isolate, &kWrapperInfo, nullptr, nullptr));
  }
};

// Null when `value` is not a FakeImage wrapper, including the null value that a failed read
// returns, so tests can assert on the pointer alone.
FakeImage* ImageOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  return WrappedNativeObjectFromWrapper<FakeImage>(isolate, value);
}

class FakeImageCodec final : public WrappedNativeObjectCloneCodec {
 public:
  FakeImageCodec() : WrappedNativeObjectCloneCodec(&FakeImage::kWrapperInfo) {}

  bool Write(v8::Isolate* isolate,
             v8::Local<v8::Object> object,
             v8::ValueSerializer* serializer) const override {
    // The downcast is sound because the lookup checks for FakeImage's own type record.
    auto* image = static_cast<FakeImage*>(NativeObjectOf(isolate, object));
    if (!image)
      return false;
    WriteClonedImage(serializer, image->representations());
    return true;
  }
  v8::MaybeLocal<v8::Object> Read(v8::Isolate* isolate,
                                  v8::ValueDeserializer* deserializer) const override {
    std::vector<ClonedImageRepresentation> representations;
    // The empty handle makes the reader delegate fall back to the engine's data-clone error, which
    // DeserializeScriptValue turns into null.
    if (!ReadClonedImage(deserializer, &representations))
      return {};
    return (new FakeImage(std::move(representations)))->Wrap(isolate);
  }
};

class StructuredCloneHostObjectTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    // The registry keeps a pointer to this fixture's member, so TearDown must unregister it before
    // the fixture goes; a leftover entry would also make the next test's registration fatal.
    RegisterStructuredCloneHostObjectCodec(kImageHostObjectKind, &codec_);
  }
  void TearDown() override {
    UnregisterStructuredCloneHostObjectCodec(kImageHostObjectKind);
    V8Test::TearDown();
  }

  v8::Local<v8::Object> MakeImage(std::vector<ClonedImageRepresentation> representations) {
    return (new FakeImage(std::move(representations)))->Wrap(isolate()).ToLocalChecked();
  }

  // Serialises `value`; the bytes, or nothing when serialisation threw.
  bool Serialize(v8::Local<v8::Value> value, StructuredCloneMessage* message) {
    v8_helpers::TryCatch try_catch(isolate());
    const bool serialized = SerializeScriptValue(isolate(), value, message);
    // Ties the result to the exception: success must leave none pending, and failure must have
    // thrown one. The TryCatch keeps that exception from reaching the calling test.
    EXPECT_EQ(serialized, !try_catch.HasCaught());
    return serialized;
  }

  FakeImageCodec codec_;
};

const std::vector<uint8_t> kRedPixels = {0xFF, 0x00, 0x00, 0xFF};
const std::vector<uint8_t> kBluePixels = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x80};

TEST_F(StructuredCloneHostObjectTest, ImageRoundTripKeepsScalesAndPixels) {
  struct ImageCase {
    const char* name;
    std::vector<ClonedImageRepresentation> written;
    std::vector<ClonedImageRepresentation> read;
  };
  // What is read equals what was written except for a scale of 0, which comes back as
  // kDefaultImageScale. No representations and a representation with no pixel bytes are both valid
  // images and must not read as failures.
  const ImageCase cases[] = {
      {"two scales",
       {{1.0, kRedPixels}, {2.0, kBluePixels}},
       {{1.0, kRedPixels}, {2.0, kBluePixels}}},
      {"no representation", {}, {}},
      {"a representation without scale gets the default",
       {{0, kRedPixels}},
       {{kDefaultImageScale, kRedPixels}}},
      {"an empty bitmap", {{1.5, {}}}, {{1.5, {}}}},
  };
  for (const ImageCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    v8::HandleScope scope(isolate());
    StructuredCloneMessage message;
    ASSERT_TRUE(Serialize(MakeImage(test_case.written), &message));
    v8::Local<v8::Value> copy = DeserializeScriptValue(isolate(), message);
    FakeImage* image = ImageOf(isolate(), copy);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->representations(), test_case.read);
  }
}

TEST_F(StructuredCloneHostObjectTest, ImagesInsideOtherValues) {
  v8::HandleScope scope(isolate());
  // One wrapper under one global name, so both array elements below refer to the same object. The
  // serializer writes a repeated object as a reference to the first, and the codec runs once for
  // the two.
  SetGlobal("image", MakeImage({{2.0, kBluePixels}}));
  StructuredCloneMessage message;
  ASSERT_TRUE(Serialize(RunScript("({icons: [image, image], title: 'x'})"), &message));
  SetGlobal("copy", DeserializeScriptValue(isolate(), message));
  // The same image twice stays one object.
  EXPECT_TRUE(RunScript("copy.icons[0] === copy.icons[1] && copy.title === 'x'")->IsTrue());
  FakeImage* image = ImageOf(isolate(), RunScript("copy.icons[0]"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->representations(), (std::vector<ClonedImageRepresentation>{{2.0, kBluePixels}}));
}

// Spells out the layout byte by byte, so that a change to it fails here even when writer and
// reader still agree with each other. The image part is tag 1, kind 1, count 1, scale 8, length 1
// and pixels 3, which makes 15 bytes, or 19 with the 4 in front.
TEST_F(StructuredCloneHostObjectTest, ImageBytesFollowTheHostObjectLayout) {
  v8::HandleScope scope(isolate());
  StructuredCloneMessage message;
  ASSERT_TRUE(Serialize(MakeImage({{0, {7, 8, 9}}}), &message));

  std::vector<uint8_t> expected = {
      '\\',  // the engine's host-object tag
      kImageHostObjectKind,
      1,  // one representation
  };
  uint8_t scale[sizeof(double)];
  // The scale travels as the raw bytes of a double in the machine's own order, so the expectation
  // is copied from memory and not written out as literals.
  std::memcpy(scale, &kDefaultImageScale, sizeof(scale));
  expected.insert(expected.end(), scale, scale + sizeof(scale));
  // The pixel byte count, 3, comes before the pixels 7, 8 and 9.
  expected.insert(expected.end(), {3, 7, 8, 9});
  // After the envelope (2 bytes) and the engine's header (2 bytes).
  ASSERT_EQ(message.encoded_message.size(), 4 + expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), message.encoded_message.begin() + 4));
}

TEST_F(StructuredCloneHostObjectTest, OtherNativeObjectsAreStillRefused) {
  v8::HandleScope scope(isolate());
  // This wrapper carries a different type record, so the registered image codec does not accept it
  // and the engine's refusal stands.
  v8::Local<v8::Object> other = (new OtherNative)->Wrap(isolate()).ToLocalChecked();
  StructuredCloneMessage message;
  v8_helpers::TryCatch try_catch(isolate());
  EXPECT_FALSE(SerializeScriptValue(isolate(), other, &message));
  EXPECT_EQ(try_catch.GetExceptionMessage(), kValueCannotBeClonedError);
}

TEST_F(StructuredCloneHostObjectTest, DestroyedImageIsRefused) {
  v8::HandleScope scope(isolate());
  auto* image = new FakeImage({{1.0, kRedPixels}});
  v8::Local<v8::Object> wrapper = image->Wrap(isolate()).ToLocalChecked();
  // The wrapper outlives its native object. CanWrite() then finds no native object behind it, no
  // codec is chosen, and the script sees the same error as for a class without a codec.
  delete image;
  StructuredCloneMessage message;
  v8_helpers::TryCatch try_catch(isolate());
  EXPECT_FALSE(SerializeScriptValue(isolate(), wrapper, &message));
  EXPECT_EQ(try_catch.GetExceptionMessage(), kValueCannotBeClonedError);
}

// Each case changes one thing in a message known to be good. Offsets 0 to 3 hold the envelope and
// the engine's header, 4 the host-object tag, 5 the kind byte and 6 the representation count. The
// shortest truncation keeps 5 bytes, so it ends right after the tag with no kind byte to read.
TEST_F(StructuredCloneHostObjectTest, UnreadableImagesReadAsNull) {
  v8::HandleScope scope(isolate());
  StructuredCloneMessage message;
  ASSERT_TRUE(Serialize(MakeImage({{1.0, kRedPixels}, {2.0, kBluePixels}}), &message));
  const std::vector<uint8_t> bytes(message.encoded_message.begin(), message.encoded_message.end());

  auto read = [&](std::vector<uint8_t> changed) {
    StructuredCloneMessage corrupt;
    corrupt.CopyEncodedMessage(changed);
    v8_helpers::TryCatch try_catch(isolate());
    v8::Local<v8::Value> value = DeserializeScriptValue(isolate(), corrupt);
    // Failure has to show as null alone; the engine's error must not escape to the caller.
    EXPECT_FALSE(try_catch.HasCaught());
    return value;
  };

  // Truncated anywhere inside the image.
  for (size_t length = 5; length < bytes.size(); ++length)
    EXPECT_TRUE(read({bytes.begin(), bytes.begin() + length})->IsNull()) << length;
  // A count larger than the representations that follow.
  std::vector<uint8_t> lying_count = bytes;
  // The count now claims 127 representations while two follow, so the reader runs out of bytes and
  // must give up.
  lying_count[6] = 0x7F;
  EXPECT_TRUE(read(lying_count)->IsNull());
  // An unknown kind.
  std::vector<uint8_t> other_kind = bytes;
  // No codec is registered under 'x', so the lookup by kind returns null and the bytes after it
  // are not interpreted.
  other_kind[5] = 'x';
  EXPECT_TRUE(read(other_kind)->IsNull());
  // A process without the image codec cannot read images.
  UnregisterStructuredCloneHostObjectCodec(kImageHostObjectKind);
  EXPECT_TRUE(read(bytes)->IsNull());
  // Restores the fixture's registration. The same untouched bytes then read again, which shows
  // that the null above came from the absent codec and not from the message.
  RegisterStructuredCloneHostObjectCodec(kImageHostObjectKind, &codec_);
  EXPECT_FALSE(read(bytes)->IsNull());
}

TEST_F(StructuredCloneHostObjectTest, SecondCodecForOneKindIsFatal) {
  FakeImageCodec another;
  // The check ends only the death test's child process, so the parent's registry still holds the
  // fixture's codec for TearDown. The kind alone decides: a different codec object does not help.
  EXPECT_DEATH(RegisterStructuredCloneHostObjectCodec(kImageHostObjectKind, &another),
               "a second host-object codec");
}

}  // namespace
}  // namespace brindlex
