/*
 * Checks that images decode PNG bytes on demand, share the result between copies and stay empty
 * when given nothing. Solid colours tell which representation an answer came from.
 */
#include "engine/ui/image.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ui/png_codec.h"
#include "engine/ui/testing/test_bitmaps.h"

namespace gfx {
namespace {

using testing::PixelAt;
using testing::SolidBitmap;

// A failed encode marks the test as failed but does not stop it; the caller still gets a non-null
// pointer.
std::shared_ptr<const std::vector<uint8_t>> PngOf(const Bitmap& bitmap) {
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  EXPECT_TRUE(PngCodec::Encode(bitmap, false, bytes.get()));
  return bytes;
}

TEST(MultiScaleImageTest, PngImagesDecodeOnceIntoASharedSet) {
  const auto one_x = PngOf(SolidBitmap(2, 2, 0xFF00FF00));
  // The three bytes of value 7 are not empty, so the constructor keeps them and they drop out only
  // at decoding.
  MultiScaleImage image(
      std::vector<ImagePngRep>{{one_x, 1.0f},
                               {PngOf(SolidBitmap(4, 4, 0xFF0000FF)), 2.0f},
                               {std::make_shared<std::vector<uint8_t>>(3, 7), 3.0f}});
  EXPECT_FALSE(image.HasBitmapForm());
  // Copied before the decode, so the check on `copy` below shows it seeing a conversion it did not
  // start.
  const MultiScaleImage copy = image;
  const ScaledBitmapSet set = image.AsScaledBitmapSet();
  EXPECT_TRUE(copy.HasBitmapForm());
  // The undecodable 3x bytes are left out.
  ASSERT_EQ(set.image_reps().size(), 2u);
  EXPECT_EQ(PixelAt(image.AsBitmap(), 0, 0), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(set.GetRepresentation(2.0f).bitmap(), 0, 0), 0xFF0000FFu);
  // The PNG bytes at scale 1 are the ones the image holds, not a new encoding.
  EXPECT_EQ(image.As1xPngBytes(), one_x);
}

TEST(MultiScaleImageTest, RepresentationsAddedToTheSetReachEveryCopy) {
  MultiScaleImage image = MultiScaleImage::CreateFrom1xBitmap(SolidBitmap(2, 2, 0xFF00FF00));
  const MultiScaleImage copy = image;
  ScaledBitmapSet set = image.AsScaledBitmapSet();
  // The addition goes through a local set, not through the image, and must still reach the copy
  // made earlier.
  set.AddRepresentation(ImageRepresentation(SolidBitmap(4, 4, 0xFFFF0000), 2.0f));
  EXPECT_EQ(copy.AsScaledBitmapSet().image_reps().size(), 2u);
  EXPECT_TRUE(copy.BackedBySameObjectAs(image));
}

TEST(MultiScaleImageTest, BitmapImagesEncodeTheirOneXRepresentation) {
  // This image has no PNG bytes of its own, so As1xPngBytes() has to encode. The result is decoded
  // again to compare pixels, not the encoder's exact bytes.
  const MultiScaleImage image = MultiScaleImage::CreateFrom1xBitmap(SolidBitmap(3, 1, 0xFF102030));
  Bitmap decoded;
  ASSERT_TRUE(PngCodec::Decode(*image.As1xPngBytes(), &decoded));
  EXPECT_EQ(PixelAt(decoded, 2, 0), 0xFF102030u);
}

TEST(MultiScaleImageTest, TheEmptyImageHasNothing) {
  // Covers a default image, a null set, a bitmap without pixels, and a valid pointer to zero
  // bytes, which the constructor's filter removes.
  const MultiScaleImage empties[] = {
      MultiScaleImage(), MultiScaleImage(ScaledBitmapSet()),
      MultiScaleImage::CreateFrom1xBitmap(Bitmap()),
      MultiScaleImage::CreateFrom1xPngBytes(std::make_shared<std::vector<uint8_t>>())};
  for (const MultiScaleImage& image : empties) {
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_FALSE(image.HasBitmapForm());
    EXPECT_TRUE(image.AsScaledBitmapSet().IsNull());
    // The dereference also depends on As1xPngBytes() returning an empty vector here rather than
    // null.
    EXPECT_TRUE(image.As1xPngBytes()->empty());
  }
}

}  // namespace
}  // namespace gfx
