// Filling an image's set of representations from encoded bytes, raw pixels and files (icon
// handles: image_loading_win.h).
//
// Decoders are tried in a fixed order: PNG, then JPEG; raw pixels only where the caller gives
// their size (never for files). Raw pixels are 32-bit premultiplied blue, green, red, alpha rows
// from the top, each exactly 4 × width bytes (the bitmap library's native layout).
//
// A file name may carry its scale in a suffix before the extension ("icon@2x.png" is a 2x
// picture). ImageLoadAllScales() loads such a file alone at its scale; a plain name is loaded at
// 1x together with every sibling that the suffix table names ("icon.png", then "icon@1.25x.png",
// "icon@1.33x.png", ... "icon@5x.png"), each at its own scale. Suffixes match without regard to
// ASCII letter case.
//
// Every function answers true when it added a representation and leaves the set as it was
// otherwise; none throws or reports. A path inside the application archive is read from it.
//
// Threading: the thread that owns the set (see scaled_bitmap_set.h). File reads block it.
#ifndef SRC_API_IMAGE_LOADING_H_
#define SRC_API_IMAGE_LOADING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/base/file_path.h"
#include "engine/ui/scaled_bitmap_set.h"

namespace brindlex {

struct ScaleSuffix {
  const char* suffix;
  float scale;
};

// In the order ScaleFactorFromFileName() searches and ImageLoadAllScales() tries them.
inline constexpr std::array<ScaleSuffix, 11> kScaleSuffixTable = {{
    {"@1x", 1.0f},
    {"@1.25x", 1.25f},
    {"@1.33x", 1.33f},
    {"@1.4x", 1.4f},
    {"@1.5x", 1.5f},
    {"@1.8x", 1.8f},
    {"@2x", 2.0f},
    {"@2.5x", 2.5f},
    {"@3x", 3.0f},
    {"@4x", 4.0f},
    {"@5x", 5.0f},
}};

// A name (the last component without its final extension) that matches this pattern, ASCII case
// aside, carries its own scale: every suffix of the table does.
inline constexpr std::string_view kScaleNamePattern = "*@*x";
static_assert(kScaleNamePattern.size() == 4);

// The scale of the first table entry that the file name ends with; 1 when none does.
float ScaleFactorFromFileName(const base::FilePath& path);

bool AddImageRepFromPng(gfx::ScaledBitmapSet* set, std::span<const uint8_t> bytes, double scale);
// The representation is marked opaque.
bool AddImageRepFromJpeg(gfx::ScaledBitmapSet* set, std::span<const uint8_t> bytes, double scale);
// PNG, else JPEG, else raw pixels of width × height: refused when width or height is 0, when
// their byte size is refused by the bitmap library (negative or huge dimensions, more than
// 2^31 - 1 bytes) or when `bytes` is shorter than it; bytes beyond it are ignored.
bool AddImageRepFromBuffer(gfx::ScaledBitmapSet* set,
                           std::span<const uint8_t> bytes,
                           int32_t width,
                           int32_t height,
                           double scale);
// The largest image file read: as large as a local file a page may load. The size is checked
// before a byte is read.
inline constexpr size_t kMaxImageFileSize = 256u << 20;

// PNG, else JPEG, from the whole file. Only a regular file of at most kMaxImageFileSize bytes is
// read, and its open never waits: a device such as /dev/zero or a FIFO adds nothing.
bool AddImageRepFromFile(gfx::ScaledBitmapSet* set, const base::FilePath& path, double scale);
// See the file comment. True when any representation was added (a sibling alone counts).
bool ImageLoadAllScales(gfx::ScaledBitmapSet* set, const base::FilePath& path);

}  // namespace brindlex

#endif  // SRC_API_IMAGE_LOADING_H_
