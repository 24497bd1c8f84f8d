// The on-disk vocabulary of an application archive (docs/archive-format.md): the file extension,
// the sibling folder of unpacked entries and the keys of the index. The reader, the writer and
// the packer tool all spell the format through these constants, so the three cannot drift apart.
//
// Header-only and free of dependencies so that tools/ can share it without linking the runtime.
#ifndef SRC_ARCHIVE_ARCHIVE_FORMAT_H_
#define SRC_ARCHIVE_ARCHIVE_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brindlex {

// A path component with this final extension (any letter case) names an archive file.
inline constexpr std::string_view kArchiveExtension = ".vesk";
// The application archive's usual file name.
inline constexpr std::string_view kApplicationArchiveName = "app.vesk";

// Unpacked entries live in "<archive path>.unpacked/", a folder beside the archive file. The
// extension is given without its separator, which FilePath::AddExtension supplies.
inline constexpr std::string_view kArchiveUnpackedExtension = "unpacked";
static_assert(kArchiveUnpackedExtension.size() == 8);

// Index keys. A directory node holds its children under kArchiveFilesKey; a link node holds its
// target (relative to the archive root) under kArchiveLinkKey; a file node holds
// kArchiveSizeKey, and either kArchiveOffsetKey (a decimal text) or kArchiveUnpackedKey = true.
inline constexpr std::string_view kArchiveFilesKey = "files";
inline constexpr std::string_view kArchiveLinkKey = "link";
inline constexpr std::string_view kArchiveSizeKey = "size";
inline constexpr std::string_view kArchiveUnpackedKey = "unpacked";
inline constexpr std::string_view kArchiveOffsetKey = "offset";
inline constexpr std::string_view kArchiveExecutableKey = "executable";
static_assert(kArchiveFilesKey.size() == 5);
static_assert(kArchiveLinkKey.size() == 4);
static_assert(kArchiveUnpackedKey.size() == 8);
static_assert(kArchiveOffsetKey.size() == 6);
static_assert(kArchiveExecutableKey.size() == 10);

// The header is two pickle frames: the size frame (payload: one uint32, the index frame's total
// size N) and the index frame (payload: the index text as a length-prefixed string). Contents
// start at N + kArchiveSizeFrameBytes.
inline constexpr size_t kArchiveSizeFrameBytes = 8;
inline constexpr uint32_t kArchiveSizeFramePayload = 4;

// The index is read with the JSON reader's engine leniencies (comments, raw control characters,
// "\v" and "\x" escapes; no trailing commas, no replacement of invalid characters) and this
// nesting limit.
inline constexpr size_t kArchiveIndexMaxDepth = 200;

}  // namespace brindlex

#endif  // SRC_ARCHIVE_ARCHIVE_FORMAT_H_
