/*
 * Turns the bytes of an icon file into an icon: it reads the directory, picks the entry that best
 * suits the requested width, decodes it as PNG or as a bitmap, and stretches the result if its
 * size differs. Both decoders produce the same layout, BGRA rows from the top with no padding,
 * which the stretching step relies on. Only the chosen entry is decoded; if that fails the answer
 * is null and no other entry is tried.
 */
#include "winsys/window/icon_file.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files.h"

namespace winsys {

namespace {

// The largest picture an icon file entry may hold; the system's own icons stop at 256, and a
// PNG entry that claims more is not worth the memory.
constexpr int32_t kMaxIconEntrySide = 1024;
// Icon files are small; larger files are refused before they are read whole.
constexpr size_t kMaxIconFileSize = 16 * 1024 * 1024;

constexpr size_t kDirectoryHeaderSize = 6;
constexpr size_t kDirectoryEntrySize = 16;
constexpr size_t kBitmapInfoHeaderSize = 40;
constexpr uint16_t kIconResourceType = 1;

// Little-endian, with no bounds check: the caller must know that both bytes exist.
uint16_t ReadUint16(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// Each byte is widened before its shift, so a top byte of 0x80 or more does not land in the sign
// bit of an int. Callers check the bounds, as for ReadUint16.
uint32_t ReadUint32(std::span<const uint8_t> bytes, size_t offset) {
  return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 |
         uint32_t{bytes[offset + 2]} << 16 | uint32_t{bytes[offset + 3]} << 24;
}

struct DirectoryEntry {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bit_count = 0;
  // A view into the caller's file bytes, which must outlive the entry.
  std::span<const uint8_t> data;
};

// The directory's entries whose data lies inside the file.
std::vector<DirectoryEntry> ReadDirectory(std::span<const uint8_t> file) {
  std::vector<DirectoryEntry> entries;
  if (file.size() < kDirectoryHeaderSize || ReadUint16(file, 0) != 0 ||
      ReadUint16(file, 2) != kIconResourceType) {
    return entries;
  }
  const uint16_t count = ReadUint16(file, 4);
  for (uint16_t i = 0; i < count; ++i) {
    const size_t at = kDirectoryHeaderSize + size_t{i} * kDirectoryEntrySize;
    // A directory cut short keeps the entries read so far; any later entry would start even
    // further past the end.
    if (at + kDirectoryEntrySize > file.size())
      break;
    const uint32_t size = ReadUint32(file, at + 8);
    const uint32_t offset = ReadUint32(file, at + 12);
    // The offset is tested first so that the subtraction cannot wrap; adding the two 32-bit fields
    // instead could overflow and let a bad entry through.
    if (offset > file.size() || size > file.size() - offset || size == 0)
      continue;
    // A stored 0 means 256.
    entries.push_back(DirectoryEntry{file[at] ? file[at] : 256, file[at + 1] ? file[at + 1] : 256,
                                     ReadUint16(file, at + 6), file.subspan(offset, size)});
  }
  return entries;
}

// The exact size, else the smallest larger entry, else the largest; more colour bits break ties.
const DirectoryEntry* BestEntry(const std::vector<DirectoryEntry>& entries, int32_t width) {
  const DirectoryEntry* best = nullptr;
  // With widths 16, 32 and 48, a request for 24 picks 32 and a request for 64 picks 48. A request
  // for 0 makes every entry fit, so the smallest wins. Height plays no part.
  auto better = [width](const DirectoryEntry& a, const DirectoryEntry& b) {
    const bool a_fits = a.width >= width;
    const bool b_fits = b.width >= width;
    if (a_fits != b_fits)
      return a_fits;
    if (a.width != b.width)
      return a_fits ? a.width < b.width : a.width > b.width;
    return a.bit_count > b.bit_count;
  };
  for (const DirectoryEntry& entry : entries) {
    // The comparison is strict, so the first of several equal entries stays. The result points
    // into `entries` and lasts only as long as that vector is unchanged.
    if (!best || better(entry, *best))
      best = &entry;
  }
  return best;
}

bool DecodePngEntry(std::span<const uint8_t> data, IconPixels* pixels) {
  png_image image;
  // libpng's simplified reader requires a zeroed structure with the version set before reading
  // begins.
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
    return false;
  // Checked from the PNG's own header before the pixel buffer is allocated, which caps that buffer
  // at 1024 * 1024 * 4 bytes, 4 MiB. The directory's width and height are not relied on here.
  if (image.width == 0 || image.height == 0 || image.width > uint32_t{kMaxIconEntrySide} ||
      image.height > uint32_t{kMaxIconEntrySide}) {
    // A successful begin leaves the image holding reader state, which has to be released when the
    // read is not finished.
    png_image_free(&image);
    return false;
  }
  // Makes libpng convert any stored colour type to 8-bit BGRA. It must precede PNG_IMAGE_SIZE,
  // which computes the buffer size from the format.
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint8_t> bgra(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  pixels->width = static_cast<int32_t>(image.width);
  pixels->height = static_cast<int32_t>(image.height);
  pixels->bgra = std::move(bgra);
  return true;
}

// Bytes per row, padded to a multiple of four: 5 pixels of 24 bits are 120 bits, which round up to
// 4 words, 16 bytes.
size_t StrideOf(int64_t width, int bits) {
  return static_cast<size_t>(((width * bits + 31) / 32) * 4);
}

// A device-independent bitmap entry: colour rows then the AND mask, both from the bottom.
bool DecodeBitmapEntry(std::span<const uint8_t> data, IconPixels* pixels) {
  // The header's stated size must also reach 40, so that the palette or pixels it points to start
  // after the fields read below.
  if (data.size() < kBitmapInfoHeaderSize || ReadUint32(data, 0) < kBitmapInfoHeaderSize)
    return false;
  const int32_t width = static_cast<int32_t>(ReadUint32(data, 4));
  // The height counts the colour rows and the mask rows.
  const int32_t height = static_cast<int32_t>(ReadUint32(data, 8)) / 2;
  const uint16_t bits = ReadUint16(data, 14);
  const uint32_t compression = ReadUint32(data, 16);
  // Bitmaps stored from the top have a negative height and are refused here, as are compressed
  // ones. The upper bounds keep the size products below small.
  if (width <= 0 || height <= 0 || width > kMaxIconEntrySide || height > kMaxIconEntrySide ||
      compression != 0) {
    return false;
  }
  if (bits != 32 && bits != 24 && bits != 8 && bits != 4 && bits != 1)
    return false;
  size_t offset = ReadUint32(data, 0);
  std::span<const uint8_t> palette;
  if (bits <= 8) {
    // A count of 0 means the full palette, and a larger count is cut to it: 4-bit pixels get at
    // most 16 colours, 64 bytes.
    uint32_t colours = ReadUint32(data, 32);
    if (colours == 0 || colours > (1u << bits))
      colours = 1u << bits;
    if (offset + size_t{colours} * 4 > data.size())
      return false;
    palette = data.subspan(offset, size_t{colours} * 4);
    offset += palette.size();
  }
  const size_t colour_stride = StrideOf(width, bits);
  const size_t mask_stride = StrideOf(width, 1);
  const size_t colour_size = colour_stride * size_t(height);
  // The mask is optional: an entry that ends after its colour rows still decodes. Missing colour
  // rows are refused just below, before any pixel is read.
  const bool has_mask = offset + colour_size + mask_stride * size_t(height) <= data.size();
  if (offset + colour_size > data.size())
    return false;

  IconPixels decoded{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4)};
  bool any_alpha = false;
  for (int32_t y = 0; y < height; ++y) {
    // Reverses the row order: in a picture 32 rows high, target row 0 comes from stored row 31.
    const uint8_t* source = data.data() + offset + size_t(height - 1 - y) * colour_stride;
    uint8_t* target = decoded.bgra.data() + size_t(y) * size_t(width) * 4;
    for (int32_t x = 0; x < width; ++x, target += 4) {
      if (bits == 32) {
        std::memcpy(target, source + size_t(x) * 4, 4);
        // Notes whether the fourth byte is used at all. If it is 0 in every pixel, it is taken as
        // unused and the mask decides the transparency.
        any_alpha |= target[3] != 0;
      } else if (bits == 24) {
        std::memcpy(target, source + size_t(x) * 3, 3);
        target[3] = 0xFF;
      } else {
        const size_t bit = size_t(x) * bits;
        // The leftmost pixel sits in the highest bits: with 4-bit pixels, x = 0 shifts by 4 and x
        // = 1 by 0; with 1-bit pixels, x = 10 reads byte 1 shifted by 5.
        const int shift = 8 - bits - static_cast<int>(bit % 8);
        const size_t index = (source[bit / 8] >> shift) & ((1u << bits) - 1);
        // A palette may hold fewer colours than the pixel bits can index. An index past its end
        // keeps the buffer's zeros and becomes opaque black.
        if (index * 4 + 3 < palette.size())
          std::memcpy(target, palette.data() + index * 4, 3);
        target[3] = 0xFF;
      }
    }
  }
  // Without alpha of its own, a pixel is transparent where the AND mask says so.
  if (has_mask && !any_alpha) {
    // 24-bit and palette pictures also get here, since only 32-bit pixels set `any_alpha`; the
    // mask then replaces the 0xFF written above.
    const uint8_t* mask = data.data() + offset + colour_size;
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = mask + size_t(height - 1 - y) * mask_stride;
      uint8_t* target = decoded.bgra.data() + size_t(y) * size_t(width) * 4;
      for (int32_t x = 0; x < width; ++x) {
        const bool transparent = (row[x / 8] >> (7 - x % 8)) & 1;
        target[size_t(x) * 4 + 3] = transparent ? 0 : 0xFF;
      }
    }
  }
  *pixels = std::move(decoded);
  return true;
}

// Nearest-pixel stretch, as the system's colour-on-colour stretching does.
IconPixels Stretch(const IconPixels& source, int32_t width, int32_t height) {
  IconPixels stretched{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4)};
  for (int32_t y = 0; y < height; ++y) {
    // Rounds down, so the source row stays below source.height: stretching 16 rows to 32, row 31
    // reads 31 * 16 / 32 = 15. Columns work the same way.
    const int64_t from_y = int64_t{y} * source.height / height;
    for (int32_t x = 0; x < width; ++x) {
      const int64_t from_x = int64_t{x} * source.width / width;
      std::memcpy(stretched.bgra.data() + (size_t(y) * size_t(width) + size_t(x)) * 4,
                  source.bgra.data() + (size_t(from_y) * size_t(source.width) + size_t(from_x)) * 4,
                  4);
    }
  }
  return stretched;
}

bool IsPng(std::span<const uint8_t> data) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return data.size() >= sizeof(kSignature) &&
         std::equal(std::begin(kSignature), std::end(kSignature), data.begin());
}

}  // namespace

HICON LoadIconFromBytes(std::span<const uint8_t> bytes, int32_t width, int32_t height) {
  // Zero is allowed and means the decoded picture's own size on that side; the limit also bounds
  // the stretched buffer.
  if (width < 0 || height < 0 || width > kMaxIconEntrySide || height > kMaxIconEntrySide)
    return nullptr;
  const std::vector<DirectoryEntry> entries = ReadDirectory(bytes);
  const DirectoryEntry* entry = BestEntry(entries, width);
  if (!entry)
    return nullptr;
  IconPixels pixels;
  const bool decoded = IsPng(entry->data) ? DecodePngEntry(entry->data, &pixels)
                                          : DecodeBitmapEntry(entry->data, &pixels);
  if (!decoded)
    return nullptr;
  // Compares with the decoded size, which may differ from what the directory claimed. Each side is
  // settled alone: asking for width 32 and height 0 of a 48 by 48 picture gives 32 by 48.
  const int32_t target_width = width ? width : pixels.width;
  const int32_t target_height = height ? height : pixels.height;
  if (target_width != pixels.width || target_height != pixels.height)
    pixels = Stretch(pixels, target_width, target_height);
  return CreateIconFromPixels(pixels);
}

HICON LoadIconFromFile(const base::FilePath& path, int32_t width, int32_t height) {
  std::string contents;
  if (!base::ReadFileToStringWithMaxSize(path, &contents, kMaxIconFileSize))
    return nullptr;
  return LoadIconFromBytes(
      std::span(reinterpret_cast<const uint8_t*>(contents.data()), contents.size()), width, height);
}

}  // namespace winsys
