/*
 * Checks resizing and cropping on small pictures whose results can be worked out by hand. Solid
 * colours show that filtering does not shift a colour, quadrants show which area a pixel came
 * from, and numbered pixels show exactly which rectangle was copied. Sets with both a 1x and a 2x
 * representation check the pixel sizes apart from the size in image units.
 */
#include "engine/ui/scaled_bitmap_set_operations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/ui/testing/test_bitmaps.h"

namespace gfx {
namespace {

using testing::AllPixels;
using testing::ColoursNear;
using testing::MakeBitmap;
using testing::PixelAt;
using testing::SolidBitmap;

// The top byte is alpha, followed by red, green and blue; these four are fully opaque.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// 4 × 4 pixels in four 2 × 2 quadrants: red, green above; blue, white below.
Bitmap Quadrants() {
  return MakeBitmap(4, 4, [](int32_t x, int32_t y) {
    const uint32_t colours[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
    // Integer division picks the quadrant, row first: pixel (3, 0) reads colours[0][1], which is
    // green.
    return colours[y / 2][x / 2];
  });
}

TEST(ScaledBitmapSetOperationsTest, ShrinkingQuadrantsKeepsTheirColours) {
  for (ResizeMethod method : {ResizeMethod::kGood, ResizeMethod::kBetter, ResizeMethod::kBest}) {
    SCOPED_TRACE(static_cast<int>(method));
    // Halving 4 × 4 makes each result pixel cover exactly one quadrant, so its expected colour is
    // that quadrant's.
    const ScaledBitmapSet resized = CreateResizedScaledBitmapSet(
        ScaledBitmapSet::CreateFromBitmap(Quadrants(), 1.0f), method, Size(2, 2));
    // Stops the test before the indexing below if there is no representation.
    ASSERT_EQ(resized.image_reps().size(), 1u);
    const Bitmap& bitmap = resized.image_reps()[0].bitmap();
    ASSERT_EQ(bitmap.width(), 2);
    ASSERT_EQ(bitmap.height(), 2);
    // The box filter averages exactly the quadrant; the wider filters reach a little across.
    const int tolerance = method == ResizeMethod::kGood ? 0 : 64;
    EXPECT_TRUE(ColoursNear(PixelAt(bitmap, 0, 0), kRed, tolerance));
    EXPECT_TRUE(ColoursNear(PixelAt(bitmap, 1, 0), kGreen, tolerance));
    EXPECT_TRUE(ColoursNear(PixelAt(bitmap, 0, 1), kBlue, tolerance));
    EXPECT_TRUE(ColoursNear(PixelAt(bitmap, 1, 1), kWhite, tolerance));
  }
}

TEST(ScaledBitmapSetOperationsTest, AUniformPictureStaysUniformEitherWay) {
  for (ResizeMethod method : {ResizeMethod::kGood, ResizeMethod::kBetter, ResizeMethod::kBest}) {
    // The targets shrink both sides, enlarge both, and shrink the width while enlarging the
    // height.
    for (Size target : {Size(2, 2), Size(8, 8), Size(3, 7)}) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(method) << " " << target.width());
      const ScaledBitmapSet resized = CreateResizedScaledBitmapSet(
          ScaledBitmapSet::CreateFromBitmap(SolidBitmap(4, 4, 0x80402010), 1.0f), method, target);
      // The four channels of the colour differ, so a swapped pair would show; the tolerance of 1
      // leaves room for rounding.
      for (uint32_t pixel : AllPixels(resized.image_reps()[0].bitmap()))
        EXPECT_TRUE(ColoursNear(pixel, 0x80402010, 1)) << std::hex << pixel;
    }
  }
}

TEST(ScaledBitmapSetOperationsTest, EnlargingWithTheBoxRepeatsPixels) {
  const ScaledBitmapSet resized = CreateResizedScaledBitmapSet(
      ScaledBitmapSet::CreateFromBitmap(Quadrants(), 1.0f), ResizeMethod::kGood, Size(8, 8));
  const Bitmap& bitmap = resized.image_reps()[0].bitmap();
  // Doubling turns each source pixel into a 2 × 2 block, so a quadrant fills 4 × 4 pixels: (3, 3)
  // is the last red one on the diagonal and (4, 0) the first green one in its row.
  EXPECT_EQ(PixelAt(bitmap, 0, 0), kRed);
  EXPECT_EQ(PixelAt(bitmap, 3, 3), kRed);
  EXPECT_EQ(PixelAt(bitmap, 4, 0), kGreen);
  EXPECT_EQ(PixelAt(bitmap, 7, 7), kWhite);
}

TEST(ScaledBitmapSetOperationsTest, EveryRepresentationIsResizedAtItsScale) {
  // The set is 20 × 10 image units, fixed by this first representation; the 40 × 20 bitmap added
  // next is the same picture at 2x.
  ScaledBitmapSet set = ScaledBitmapSet::CreateFromBitmap(SolidBitmap(20, 10, kRed), 1.0f);
  set.AddRepresentation(ImageRepresentation(SolidBitmap(40, 20, kRed), 2.0f));
  const ScaledBitmapSet resized =
      CreateResizedScaledBitmapSet(set, ResizeMethod::kBest, Size(5, 3));
  EXPECT_EQ(resized.size(), Size(5, 3));
  ASSERT_EQ(resized.image_reps().size(), 2u);
  // The 5 × 3 target gives 5 pixels across at 1x, and 10 × 6 at 2x.
  EXPECT_EQ(resized.image_reps()[0].pixel_width(), 5);
  EXPECT_EQ(resized.image_reps()[1].pixel_width(), 10);
  EXPECT_EQ(resized.image_reps()[1].pixel_height(), 6);
  EXPECT_EQ(resized.image_reps()[1].scale(), 2.0f);

  // The set's own size: the set itself, shared.
  EXPECT_TRUE(CreateResizedScaledBitmapSet(set, ResizeMethod::kGood, Size(20, 10))
                  .BackedBySameObjectAs(set));
  // Nothing: a set of that size whose representations hold no pixels.
  const ScaledBitmapSet nothing = CreateResizedScaledBitmapSet(set, ResizeMethod::kGood, Size());
  // A null set would also report an empty size, so this check is what tells the two apart.
  EXPECT_FALSE(nothing.IsNull());
  EXPECT_EQ(nothing.size(), Size());
  EXPECT_FALSE(nothing.image_reps()[0].bitmap().HasPixels());
}

TEST(ScaledBitmapSetOperationsTest, SubsetsTakeTheRectangleOfEachRepresentation) {
  // Each pixel's low bits hold its index, y * 4 + x, so pixel (1, 1) is 5 and a copied pixel
  // reveals where it came from.
  const Bitmap numbered =
      MakeBitmap(4, 4, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y * 4 + x); });
  ScaledBitmapSet set = ScaledBitmapSet::CreateFromBitmap(numbered, 1.0f);
  set.AddRepresentation(ImageRepresentation(
      MakeBitmap(8, 8, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y * 8 + x); }),
      2.0f));

  // Takes columns 1 and 2 of rows 1 and 2, which are indices 5, 6, 9 and 10 in the 1x picture.
  const ScaledBitmapSet middle = ExtractScaledBitmapSubset(set, Rect(1, 1, 2, 2));
  EXPECT_EQ(middle.size(), Size(2, 2));
  ASSERT_EQ(middle.image_reps().size(), 2u);
  EXPECT_EQ(AllPixels(middle.image_reps()[0].bitmap()),
            (std::vector<uint32_t>{0xFF000005, 0xFF000006, 0xFF000009, 0xFF00000A}));
  const Bitmap& doubled = middle.image_reps()[1].bitmap();
  // At 2x the same rectangle starts at pixel (2, 2) and is 4 pixels wide; its first pixel has
  // index 18 in a picture 8 pixels wide.
  EXPECT_EQ(doubled.width(), 4);
  EXPECT_EQ(PixelAt(doubled, 0, 0), 0xFF000000u | (2 * 8 + 2));

  // Partly outside: clipped to the picture.
  const ScaledBitmapSet corner = ExtractScaledBitmapSubset(set, Rect(3, 3, 10, 10));
  // The rectangle reaches to 13 but the picture ends at 4, so only pixel (3, 3) remains, with
  // index 15.
  EXPECT_EQ(corner.size(), Size(1, 1));
  EXPECT_EQ(PixelAt(corner.image_reps()[0].bitmap(), 0, 0), 0xFF00000Fu);
  // Wholly outside, or of a null set: the null set.
  EXPECT_TRUE(ExtractScaledBitmapSubset(set, Rect(4, 0, 2, 2)).IsNull());
  // A null source is answered before any clipping is done.
  EXPECT_TRUE(ExtractScaledBitmapSubset(ScaledBitmapSet(), Rect(0, 0, 2, 2)).IsNull());
}

}  // namespace
}  // namespace gfx
