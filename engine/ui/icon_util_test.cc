/*
 * Takes a two-pixel bitmap through a system icon and back, and watches the live icon count to see
 * that creating and destroying balance.
 */
#include "engine/ui/icon_util.h"

#include <gtest/gtest.h>

#include "engine/ui/testing/test_bitmaps.h"
#include "winsys/testing/window_test_api.h"

namespace gfx {
namespace {

using testing::MakeBitmap;
using testing::PixelAt;

TEST(IconUtilTest, BitmapsBecomeIconsAndComeBack) {
  const size_t icons_before = winsys::testing::LiveIconCount();
  const Bitmap bitmap =
      MakeBitmap(2, 1, [](int32_t x, int32_t) { return x == 0 ? 0xFF112233u : 0x80402010u; });
  winsys::HICON icon = CreateIconFromBitmap(bitmap);
  ASSERT_TRUE(icon);
  EXPECT_EQ(winsys::testing::LiveIconCount(), icons_before + 1);
  // The system keeps its own straight-alpha copy.
  winsys::IconPixels pixels;
  ASSERT_TRUE(winsys::GetIconPixels(icon, &pixels));
  // Byte 6 is the alpha of the second pixel: four bytes for the first, then blue, green, red,
  // alpha.
  EXPECT_EQ(pixels.bgra[4 + 2], 0x80);

  const Bitmap back = CreateBitmapFromIcon(icon);
  EXPECT_EQ(PixelAt(back, 0, 0), 0xFF112233u);
  // Dividing the colour by alpha and multiplying it back rounds, so one step of difference is
  // allowed.
  EXPECT_TRUE(testing::ColoursNear(PixelAt(back, 1, 0), 0x80402010u, 1));
  EXPECT_TRUE(winsys::DestroyIcon(icon));
  EXPECT_EQ(winsys::testing::LiveIconCount(), icons_before);

  EXPECT_FALSE(CreateIconFromBitmap(Bitmap()));
  EXPECT_TRUE(CreateBitmapFromIcon(nullptr).IsEmpty());
}

}  // namespace
}  // namespace gfx
