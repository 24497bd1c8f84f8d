/*
 * Builds icon files byte by byte and checks what LoadIconFromBytes and LoadIconFromFile make of
 * them. BitmapEntry and PngEntry produce the bytes of one image, IconFile puts a directory in
 * front of them, and Load turns the result into an icon, reads back its size and first two pixels,
 * and destroys it. The tests compare those with the entry that should win, and check that damaged
 * bytes give a null handle.
 */
#include "winsys/window/icon_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "winsys/testing/window_test_api.h"

namespace winsys {
namespace {

void PutUint16(std::vector<uint8_t>* out, uint16_t value) {
  out->push_back(static_cast<uint8_t>(value));
  out->push_back(static_cast<uint8_t>(value >> 8));
}

// Low byte first: 40 comes out as the bytes 28 00 00 00.
void PutUint32(std::vector<uint8_t>* out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// `size` is both the width and the height in pixels; `data` is the image alone, without its
// directory entry.
struct IconEntry {
  int32_t size;
  uint16_t bits;
  std::vector<uint8_t> data;
};

// An icon file of the given entries, in order.
std::vector<uint8_t> IconFile(const std::vector<IconEntry>& entries) {
  std::vector<uint8_t> file;
  PutUint16(&file, 0);
  PutUint16(&file, 1);
  PutUint16(&file, static_cast<uint16_t>(entries.size()));
  // Image data starts after the 6-byte header and 16 bytes per directory entry: with three entries
  // the first image lies at 6 + 48 = 54.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
  for (const IconEntry& entry : entries) {
    // Width and height have one byte each, so 256 does not fit and is written as 0, which the
    // format reads as 256.
    file.push_back(static_cast<uint8_t>(entry.size == 256 ? 0 : entry.size));
    file.push_back(static_cast<uint8_t>(entry.size == 256 ? 0 : entry.size));
    file.push_back(0);
    file.push_back(0);
    PutUint16(&file, 1);
    PutUint16(&file, entry.bits);
    PutUint32(&file, static_cast<uint32_t>(entry.data.size()));
    PutUint32(&file, offset);
    offset += static_cast<uint32_t>(entry.data.size());
  }
  for (const IconEntry& entry : entries)
    file.insert(file.end(), entry.data.begin(), entry.data.end());
  return file;
}

// A square bitmap entry of one colour (blue, green, red, alpha), with an AND mask whose first
// pixel is transparent.
IconEntry BitmapEntry(int32_t size, uint16_t bits, const uint8_t colour[4]) {
  std::vector<uint8_t> data;
  PutUint32(&data, 40);
  PutUint32(&data, static_cast<uint32_t>(size));
  // The height counts the colour rows and the mask rows together, so a 16-pixel image says 32.
  PutUint32(&data, static_cast<uint32_t>(size * 2));
  PutUint16(&data, 1);
  PutUint16(&data, bits);
  for (int i = 0; i < 6; ++i)
    PutUint32(&data, 0);
  // Rows are padded to a multiple of four bytes: 8 pixels of 24 bits take 24 bytes and need no
  // padding, while 8 mask bits take 1 byte, padded to 4.
  const size_t stride = ((size * bits + 31) / 32) * 4;
  for (int32_t y = 0; y < size; ++y) {
    std::vector<uint8_t> row;
    // At 24 bits just the first three bytes of `colour` are written, so its alpha is dropped and
    // transparency has to come from the mask.
    for (int32_t x = 0; x < size; ++x)
      row.insert(row.end(), colour, colour + bits / 8);
    row.resize(stride);
    data.insert(data.end(), row.begin(), row.end());
  }
  const size_t mask_stride = ((size + 31) / 32) * 4;
  // Rows from the bottom: the last row written is the top one.
  for (int32_t y = 0; y < size; ++y) {
    std::vector<uint8_t> row(mask_stride);
    if (y == size - 1)
      row[0] = 0x80;
    data.insert(data.end(), row.begin(), row.end());
  }
  return IconEntry{size, bits, data};
}

IconEntry PngEntry(int32_t size, const uint8_t colour[4]) {
  std::vector<uint8_t> pixels;
  for (int32_t i = 0; i < size * size; ++i)
    pixels.insert(pixels.end(), colour, colour + 4);
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<uint32_t>(size);
  image.height = static_cast<uint32_t>(size);
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t length = 0;
  // libpng's simplified writer runs twice: without a buffer it reports the size needed in
  // `length`, then it fills a buffer of that size. The row stride of 0 means tightly packed rows.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &length, 0, pixels.data(), 0, nullptr));
  std::vector<uint8_t> data(length);
  EXPECT_TRUE(
      png_image_write_to_memory(&image, data.data(), &length, 0, pixels.data(), 0, nullptr));
  data.resize(length);
  return IconEntry{size, 32, data};
}

constexpr uint8_t kRed[4] = {0, 0, 0xFF, 0xFF};
constexpr uint8_t kGreen[4] = {0, 0xFF, 0, 0xFF};
// Half transparent, so that a test can tell whether a 32-bit bitmap's own alpha survives loading.
constexpr uint8_t kBlue[4] = {0xFF, 0, 0, 0x80};

struct Loaded {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> first_pixel;
  std::vector<uint8_t> second_pixel;
};

// A refused file gives a default Loaded, with size 0 and no pixels, so the comparisons fail
// without a null icon being read. The icon must hold at least two pixels, because bytes 0 to 7 are
// copied.
Loaded Load(const std::vector<uint8_t>& file, int32_t size) {
  Loaded loaded;
  HICON icon = LoadIconFromBytes(file, size, size);
  if (!icon)
    return loaded;
  IconPixels pixels;
  EXPECT_TRUE(GetIconPixels(icon, &pixels));
  EXPECT_TRUE(DestroyIcon(icon));
  loaded.width = pixels.width;
  loaded.height = pixels.height;
  loaded.first_pixel.assign(pixels.bgra.begin(), pixels.bgra.begin() + 4);
  loaded.second_pixel.assign(pixels.bgra.begin() + 4, pixels.bgra.begin() + 8);
  return loaded;
}

TEST(IconFileTest, IconsFromPixelsAreOwnedCopies) {
  // The icon table is shared by the whole process, so counts are compared with this starting
  // value.
  const size_t before = testing::LiveIconCount();
  IconPixels pixels{1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
  HICON icon = CreateIconFromPixels(pixels);
  ASSERT_TRUE(icon);
  pixels.bgra[0] = 99;
  IconPixels read;
  ASSERT_TRUE(GetIconPixels(icon, &read));
  EXPECT_EQ(read.bgra, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(testing::LiveIconCount(), before + 1);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(GetIconPixels(icon, &read));
  EXPECT_EQ(testing::LiveIconCount(), before);

  // Two by two pixels need 2 × 2 × 4 = 16 bytes; one byte fewer is refused.
  EXPECT_FALSE(CreateIconFromPixels(IconPixels{2, 2, std::vector<uint8_t>(15)}));
  EXPECT_FALSE(CreateIconFromPixels(IconPixels{0, 0, {}}));
}

TEST(IconFileTest, TheEntryThatBestFitsIsLoadedAndStretched) {
  const std::vector<uint8_t> file =
      IconFile({BitmapEntry(16, 32, kBlue), PngEntry(32, kGreen), BitmapEntry(8, 24, kRed)});
  struct FitCase {
    int32_t asked;
    int32_t width;
    std::vector<uint8_t> second_pixel;
  };
  const FitCase cases[] = {
      {16, 16, {0xFF, 0, 0, 0x80}},  // exact: the 32-bit bitmap keeps its own alpha
      {32, 32, {0, 0xFF, 0, 0xFF}},  // exact: the PNG entry
      {24, 24, {0, 0xFF, 0, 0xFF}},  // the smallest larger one, shrunk
      {64, 64, {0, 0xFF, 0, 0xFF}},  // none larger: the largest, enlarged
      {8, 8, {0, 0, 0xFF, 0xFF}},    // the 24-bit bitmap
      {0, 8, {0, 0, 0xFF, 0xFF}},    // no size asked: the smallest, at its own size
  };
  for (const FitCase& test_case : cases) {
    SCOPED_TRACE(test_case.asked);
    const Loaded loaded = Load(file, test_case.asked);
    EXPECT_EQ(loaded.width, test_case.width);
    EXPECT_EQ(loaded.height, test_case.width);
    // The second pixel is compared because the mask of the bitmap entries marks the first one
    // transparent.
    EXPECT_EQ(loaded.second_pixel, test_case.second_pixel);
  }
  // A 24-bit bitmap takes its transparency from the AND mask.
  EXPECT_EQ(Load(file, 8).first_pixel, (std::vector<uint8_t>{0, 0, 0xFF, 0}));
}

TEST(IconFileTest, DamagedFilesLoadNothing) {
  const std::vector<uint8_t> good = IconFile({BitmapEntry(16, 32, kBlue)});
  std::vector<uint8_t> wrong_type = good;
  // The type field at byte 2 is 1 for icons; 2 is the value of cursor files.
  wrong_type[2] = 2;
  // The image offset goes from 22 to 255. With 40 + 1024 + 64 = 1128 bytes of image it would end
  // at 1383, beyond the 1150 bytes of the file.
  std::vector<uint8_t> outside = good;
  outside[6 + 12] = 0xFF;  // the entry's offset points past the end
  // The directory ends at byte 22, so 60 bytes leave 38 of the 40-byte bitmap header.
  std::vector<uint8_t> truncated(good.begin(), good.begin() + 60);
  const std::vector<uint8_t> png_garbage = IconFile({IconEntry{16, 32, {0x89, 'P', 'N', 'G', 1}}});
  const std::vector<uint8_t>* const damaged[] = {&wrong_type, &outside, &truncated, &png_garbage};
  for (const std::vector<uint8_t>* file : damaged) {
    EXPECT_FALSE(LoadIconFromBytes(*file, 16, 16));
  }
  EXPECT_FALSE(LoadIconFromBytes(good, -1, 16));

  base::ScopedTempDir folder;
  ASSERT_TRUE(folder.CreateUniqueTempDir());
  EXPECT_FALSE(LoadIconFromFile(folder.GetPath().Append("missing.ico"), 16, 16));
  const base::FilePath path = folder.GetPath().Append("app.ico");
  ASSERT_TRUE(base::WriteFile(path, std::string(good.begin(), good.end())));
  HICON icon = LoadIconFromFile(path, 16, 16);
  EXPECT_TRUE(icon);
  EXPECT_TRUE(DestroyIcon(icon));
}

}  // namespace
}  // namespace winsys
