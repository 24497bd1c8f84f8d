// The archive packer's logic: packs a folder into an application archive and lists an archive's
// entries (docs/archive-format.md). tools/archive/archive_main.cc is its command line.
//
// Packing walks the folder in byte order of the names and records every file, folder and
// symbolic link:
// - a link whose target (resolved fully, as the system would) lies inside the folder becomes a
//   link node with the target's path from the folder; one that leaves the folder, or dangles, is
//   refused;
// - a regular file is packed with its owner-executable bit recorded, or left in the sibling
//   folder "<archive>.unpacked/" when an unpack pattern matches it;
// - anything else (sockets, pipes, devices), names the reader could not reach (see
//   IsValidArchiveEntryName) and files of 2 GiB or more are refused.
// A refusal fails the whole pack with a message naming the path; nothing is written then.
//
// Threading: plain blocking functions for one thread.
#ifndef TOOLS_ARCHIVE_ARCHIVE_PACKER_H_
#define TOOLS_ARCHIVE_ARCHIVE_PACKER_H_

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"

namespace brindlex::archive_tool {

// True when the file at `inner_path` (names joined by "/") is left unpacked by `pattern`, a
// shell pattern ("*", "?", "[...]"; "*" also matches "/"). The pattern matches when it matches
// the whole path, the path of a folder above the file, or, for a pattern without "/", the file's
// own name: "*.node", "native/*" and "native" all unpack "native/addon.node".
bool MatchesUnpackPattern(std::string_view pattern, std::string_view inner_path);

// Packs `folder` into `archive_path` (whose name must end in ".vesk"), which must not lie inside
// `folder`. False with `*error` set on any refusal or write failure.
bool PackFolder(const base::FilePath& folder,
                const base::FilePath& archive_path,
                const std::vector<std::string>& unpack_patterns,
                std::string* error);

// One line per entry, depth-first in index order: "path/" for a folder, "path -> target" for a
// link ("." for the root), and "path  N bytes" for a file, followed by ", unpacked" and
// ", executable" when they apply. Names and targets are escaped so that each entry stays one
// printable line: "\\" for a backslash, "\n", "\r", "\t", and "\xHH" for any other control
// character (C1 included) or malformed UTF-8 byte. False with `*error` set when the archive cannot
// be read.
bool ListArchive(const base::FilePath& archive_path,
                 std::vector<std::string>* lines,
                 std::string* error);

}  // namespace brindlex::archive_tool

#endif  // TOOLS_ARCHIVE_ARCHIVE_PACKER_H_
