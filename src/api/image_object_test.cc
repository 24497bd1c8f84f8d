/*
 * Checks image objects with a running V8, real files in a temporary folder and the window system's
 * count of live icons. The tests cover turning script values into images, the memory and icon
 * handles an object holds during its life, icon files, the scale restriction before readiness, and
 * the way through messages and converters. Those about lifetime follow one order: take a count,
 * make objects inside an inner handle scope, close it, force a collection and compare the count
 * again.
 */
#include "src/api/image_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/ui/png_codec.h"
#include "engine/ui/resource_scale_factor.h"
#include "engine/ui/testing/test_bitmaps.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "engine/v8/try_catch.h"
#include "src/api/image_clone_codec.h"
#include "src/api/image_converter.h"
#include "src/bindings/structured_clone.h"
#include "winsys/testing/window_test_api.h"

namespace brindlex {
namespace {

using gfx::testing::AllPixels;
using gfx::testing::SolidBitmap;

// The string holds binary data, zero bytes included, so it must be passed on with its length and
// not as C text.
std::string PngOf(int32_t width, int32_t height) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(gfx::PngCodec::Encode(SolidBitmap(width, height, 0xFF204060), false, &bytes));
  return std::string(bytes.begin(), bytes.end());
}

// An icon file of one PNG entry.
std::string IconFileOf(int32_t size) {
  const std::string png = PngOf(size, size);
  // The header is a list of bytes because a string literal would end at its first zero.
  std::string file = {0, 0, 1, 0, 1, 0};
  // Each side is stored in a single byte, so this helper suits sizes up to 255.
  file += {static_cast<char>(size), static_cast<char>(size), 0, 0, 1, 0, 32, 0};
  // The two numbers are the length of the PNG and the offset where it starts: 6 bytes of header
  // and 16 of entry (the 8 above and these 8) make 22. Adding a field or a second entry would move
  // that offset.
  for (uint32_t value : {static_cast<uint32_t>(png.size()), uint32_t{22}}) {
    // The lowest byte goes first: 22 is written as 22, 0, 0, 0, and 300 as 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
      file.push_back(static_cast<char>(value >> (8 * i)));
  }
  return file + png;
}

class ImageObjectTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    ASSERT_TRUE(folder_.CreateUniqueTempDir());
  }

  base::FilePath Write(const std::string& name, const std::string& bytes) {
    const base::FilePath path = folder_.GetPath().Append(name);
    EXPECT_TRUE(base::WriteFile(path, bytes));
    return path;
  }

  // Adjusting by 0 changes nothing and returns the current total.
  int64_t ExternalMemory() { return isolate()->AdjustAmountOfExternalAllocatedMemory(0); }

  // The folder and the files written to it are deleted along with the fixture.
  base::ScopedTempDir folder_;
};

TEST_F(ImageObjectTest, ValuesThatAreNoImageFailInTheModeAsked) {
  v8::HandleScope scope(isolate());
  const std::string missing = folder_.GetPath().Append("missing.png").value();
  const struct {
    const char* name;
    v8::Local<v8::Value> value;
    std::string message;
    bool out_is_object;
  } cases[] = {
      {"a missing file", v8_helpers::StringToV8(isolate(), missing),
       std::string(kImagePathFailurePrefix) + missing + "'", true},
      {"null, an empty path", v8::Null(isolate()), std::string(kImagePathFailurePrefix) + "'",
       true},
      {"a number", v8::Number::New(isolate(), 4), std::string(kImageArgumentFailure), false},
      {"a plain object", v8::Object::New(isolate()), std::string(kImageArgumentFailure), false},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // The mode 2 is no enumerator. It stands for the values that report nothing, where the call
    // must fail in silence.
    for (int mode : {0, 1, 2}) {
      // Each mode gets its own TryCatch, so that the exception of mode 0 is gone before mode 1
      // runs.
      v8_helpers::TryCatch try_catch(isolate());
      ImageObject* out = nullptr;
      EXPECT_FALSE(ImageFromValue(isolate(), test_case.value, &out, mode));
      // Values read as paths leave an object with an empty image behind even though the call
      // failed; the others leave null.
      EXPECT_EQ(out != nullptr, test_case.out_is_object);
      if (out) {
        EXPECT_TRUE(out->image().IsEmpty());
      }
      // A mismatch has to end the test here, because the lines below read the message from a
      // caught exception.
      ASSERT_EQ(try_catch.HasCaught(), mode == kImageConvertThrow);
      if (mode == kImageConvertThrow) {
        std::string message;
        ASSERT_TRUE(v8_helpers::ConvertFromV8(
            isolate(),
            try_catch.Exception()
                .As<v8::Object>()
                ->Get(isolate()->GetCurrentContext(), v8_helpers::StringToV8(isolate(), "message"))
                .ToLocalChecked(),
            &message));
        EXPECT_EQ(message, test_case.message);
      }
    }
  }
  // Both kinds that work.
  ImageObject* out = nullptr;
  const base::FilePath file = Write("ok.png", PngOf(2, 2));
  EXPECT_TRUE(ImageFromValue(isolate(), v8_helpers::StringToV8(isolate(), file.value()), &out, 0));
  ImageObject* again = nullptr;
  EXPECT_TRUE(ImageFromValue(isolate(), out->GetWrapper(), &again, 0));
  // Unwrapping must lead back to the very object made from the path, not to a copy of it.
  EXPECT_EQ(again, out);
}

TEST_F(ImageObjectTest, ExternalMemoryIsReportedOnceAndWithdrawnExactly) {
  const int64_t before = ExternalMemory();
  {
    v8::HandleScope scope(isolate());
    ImageObject* image =
        ImageObjectCreate(isolate(),
                          gfx::MultiScaleImage::CreateFrom1xBitmap(SolidBitmap(4, 4, 0xFF000000)))
            .second;
    ASSERT_TRUE(image);
    // The figure is 4 by 4 pixels at 4 bytes each.
    EXPECT_EQ(image->reported_memory(), 64);
    EXPECT_EQ(ExternalMemory(), before + 64);
    // Added representations are not counted.
    gfx::ScaledBitmapSet set = image->image().AsScaledBitmapSet();
    // The added bitmap holds 8 * 8 * 4 = 256 bytes, so a total that counted it would be clearly
    // off.
    set.AddRepresentation(gfx::ImageRepresentation(SolidBitmap(8, 8, 0xFF000000), 2.0f));
    EXPECT_EQ(ExternalMemory(), before + 64);
    // An image still in PNG form reports nothing.
    const std::string png = PngOf(2, 2);
    ImageObject* encoded =
        ImageObjectCreate(isolate(),
                          gfx::MultiScaleImage::CreateFrom1xPngBytes(
                              std::make_shared<std::vector<uint8_t>>(png.begin(), png.end())))
            .second;
    EXPECT_EQ(encoded->reported_memory(), 0);
  }
  // The inner scope must be closed first: while it is open its handles keep the wrappers alive,
  // and the collection would free nothing.
  CollectAllGarbage();
  EXPECT_EQ(ExternalMemory(), before);
}

TEST_F(ImageObjectTest, IconHandlesAreCachedPerSizeAndDestroyedWithTheObject) {
  const size_t icons_before = winsys::testing::LiveIconCount();
  {
    v8::HandleScope scope(isolate());
    ImageObject* image = ImageObjectFromPath(isolate(), Write("tray.png", PngOf(4, 4))).second;
    ASSERT_TRUE(image);
    winsys::HICON small = image->IconForSize(16);
    ASSERT_TRUE(small);
    EXPECT_EQ(image->IconForSize(16), small);
    // Both handles are made from the same unchanged 1x bitmap, yet the size is the cache key, so a
    // second size makes a second handle.
    EXPECT_NE(image->IconForSize(32), small);
    EXPECT_EQ(winsys::testing::LiveIconCount(), icons_before + 2);
    // Nothing to convert: no handle, and nothing cached.
    ImageObject* empty = ImageObjectCreateEmpty(isolate()).second;
    EXPECT_FALSE(empty->IconForSize(16));
    EXPECT_EQ(winsys::testing::LiveIconCount(), icons_before + 2);
  }
  CollectAllGarbage();
  EXPECT_EQ(winsys::testing::LiveIconCount(), icons_before);
}

TEST_F(ImageObjectTest, IconFilesTakeTheSystemLoaderWhateverTheirCase) {
  v8::HandleScope scope(isolate());
  Write("app.ICO", IconFileOf(32));
  // The ".." is resolved before the extension is looked at.
  ASSERT_TRUE(base::CreateDirectory(folder_.GetPath().Append("sub")));
  ImageObject* image =
      ImageObjectFromPath(isolate(), folder_.GetPath().Append("sub/../app.ICO")).second;
  ASSERT_TRUE(image);
  // Only the constructor for icon files fills in this path, so a non-empty one shows that the
  // upper-case extension was recognised.
  EXPECT_FALSE(image->icon_path().empty());
  // The file's one entry is 32 pixels wide, but the constructor asks the loader for 256.
  EXPECT_EQ(image->image().AsBitmap().width(), 256);
  EXPECT_TRUE(image->IconForSize(16));
  // A broken icon file caches its failure as a null handle.
  ImageObject* broken = ImageObjectFromPath(isolate(), Write("bad.ico", "not an icon")).second;
  EXPECT_TRUE(broken->image().IsEmpty());
  EXPECT_FALSE(broken->IconForSize(16));
}

TEST_F(ImageObjectTest, ImagesMadeBeforeReadinessRestrictTheScaleFactors) {
  // Two factors are set first, so that the drop to one can only come from making the image.
  ui::SetSupportedResourceScaleFactors({ui::k100Percent, ui::k200Percent});
  v8::HandleScope scope(isolate());
  // The object itself is not needed; its constructor has the effect under test.
  ImageObjectCreateEmpty(isolate());
  // The test process is a main process without a lifecycle controller: never ready.
  EXPECT_EQ(ui::GetSupportedResourceScaleFactors(),
            std::vector<ui::ResourceScaleFactor>{ui::k100Percent});
}

TEST_F(ImageObjectTest, ImagesTravelInMessagesWithEveryRepresentation) {
  // A static local is initialised once in a process, so the codec is registered a single time even
  // when the test is repeated.
  static const bool registered = [] {
    RegisterImageCloneCodec();
    return true;
  }();
  ASSERT_TRUE(registered);
  v8::HandleScope scope(isolate());
  // Both bitmaps show an area of 2 by 1 image units, at scales 1 and 2. The first colour is half
  // transparent, so the pixel comparison at the end also covers alpha.
  gfx::ScaledBitmapSet set =
      gfx::ScaledBitmapSet::CreateFromBitmap(SolidBitmap(2, 1, 0x80402010), 1);
  set.AddRepresentation(gfx::ImageRepresentation(SolidBitmap(4, 2, 0xFF00FF00), 2.0f));
  v8::Local<v8::Value> original = ImageToScript(isolate(), gfx::MultiScaleImage(set));
  SetGlobal("image", original);
  StructuredCloneMessage message;
  ASSERT_TRUE(
      SerializeScriptValue(isolate(), RunScript("({icon: image, again: image})"), &message));
  SetGlobal("copy", DeserializeScriptValue(isolate(), message));
  // One image named twice in a message must arrive as one object, which checks that identity
  // survives inside the message. It must still differ from the sender's object.
  EXPECT_TRUE(RunScript("copy.icon === copy.again && copy.icon !== image")->IsTrue());
  gfx::MultiScaleImage copy;
  ASSERT_TRUE(ScriptToImage(isolate(), RunScript("copy.icon"), &copy));
  const auto& representations = copy.AsScaledBitmapSet().image_reps();
  ASSERT_EQ(representations.size(), 2u);
  EXPECT_EQ(representations[1].scale(), 2.0f);
  EXPECT_EQ(AllPixels(representations[0].bitmap()), AllPixels(set.image_reps()[0].bitmap()));
  EXPECT_EQ(AllPixels(representations[1].bitmap()), AllPixels(set.image_reps()[1].bitmap()));
}

TEST_F(ImageObjectTest, ScriptToImageTakesNoImagePathsAndImagesOnly) {
  v8::HandleScope scope(isolate());
  gfx::MultiScaleImage image;
  // Null means "no image" here and succeeds, whereas ImageFromValue() treats it as an empty path
  // and fails.
  for (const char* none : {"null", "undefined"}) {
    SCOPED_TRACE(none);
    EXPECT_TRUE(ScriptToImage(isolate(), RunScript(none), &image));
    EXPECT_TRUE(image.IsEmpty());
  }
  for (const char* refused : {"42", "({})", "'/no/such.png'"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(ScriptToImage(isolate(), RunScript(refused), &image));
  }
  // The same variable is filled after the refusals, so a width of 3 can only come from this file.
  EXPECT_TRUE(ScriptToImage(
      isolate(), v8_helpers::StringToV8(isolate(), Write("a.png", PngOf(3, 3)).value()), &image));
  EXPECT_EQ(image.AsBitmap().width(), 3);
}

TEST_F(ImageObjectTest, ScriptToBitmapGivesTheImagesBitmapOrLeavesItsOwn) {
  v8::HandleScope scope(isolate());
  // The sides differ, so that swapped width and height would show.
  const std::string path = Write("b.png", PngOf(4, 2)).value();
  gfx::Bitmap bitmap;
  ASSERT_TRUE(ScriptToBitmap(isolate(), v8_helpers::StringToV8(isolate(), path), &bitmap));
  EXPECT_EQ(bitmap.width(), 4);
  EXPECT_EQ(bitmap.height(), 2);
  // Refused values leave the bitmap given; null gives the empty one.
  for (const char* refused : {"42", "({})", "'/no/such.png'"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(ScriptToBitmap(isolate(), RunScript(refused), &bitmap));
    // The width of 4 is left from the successful conversion above, which shows that the refused
    // value did not touch the bitmap.
    EXPECT_EQ(bitmap.width(), 4);
  }
  // The bitmap still holds the 4 by 2 picture at this point, so a width of 0 afterwards proves
  // that null replaced it.
  ASSERT_TRUE(ScriptToBitmap(isolate(), v8::Null(isolate()), &bitmap));
  EXPECT_EQ(bitmap.width(), 0);
}

}  // namespace
}  // namespace brindlex
