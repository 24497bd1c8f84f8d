// Icons loaded from icon files (".ico"): the system's image loader with the icon type and the
// load-from-file flag.
//
// The file's directory of images is read and the entry that best fits the asked size is taken
// (the exact width, else the smallest larger one, else the largest; more colour bits break ties).
// Entries stored as PNG and as 32-bit, 24-bit or 1-, 4- and 8-bit palette bitmaps with their AND
// mask are understood. The picture is then stretched (nearest pixel) to the asked size when it
// differs; a size of 0 keeps the entry's own. The handle is an icon of window.h, owned by the
// caller and ended with DestroyIcon.
//
// Threading: any thread; the file read blocks.
#ifndef WINSYS_WINDOW_ICON_FILE_H_
#define WINSYS_WINDOW_ICON_FILE_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/base/file_path.h"
#include "winsys/window/window.h"

namespace winsys {

// The extension of icon files, with its dot.
inline constexpr std::string_view kIconFileExtension = ".ico";

// Null when the file cannot be read, holds no usable image, or a size is negative or too large.
HICON LoadIconFromFile(const base::FilePath& path, int32_t width, int32_t height);
// The same from the bytes of an icon file.
HICON LoadIconFromBytes(std::span<const uint8_t> bytes, int32_t width, int32_t height);

}  // namespace winsys

#endif  // WINSYS_WINDOW_ICON_FILE_H_
