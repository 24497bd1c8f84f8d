// The fuse editor's logic: finds the fuse block in an executable file and changes fuse bytes in
// place (layout: src/startup/fuse_block_layout.h, docs/fuses.md).
//
// The editor refuses rather than guesses: a file without the block's sentinel, with the sentinel
// more than once, with a version or length it does not know, or with a block cut off by the end of
// the file is left untouched. A write changes only the named fuse bytes, never a byte outside
// the block.
//
// Threading: plain functions for one thread; the file must not be changed by others meanwhile.
#ifndef TOOLS_FUSES_FUSE_EDITOR_H_
#define TOOLS_FUSES_FUSE_EDITOR_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/startup/fuse_block_layout.h"

namespace brindlex::fuses {

// Where the block sits in a file and what its fuse bytes are.
struct FuseBlockView {
  size_t offset = 0;  // of the sentinel's first byte
  std::array<uint8_t, kFuseCount> fuses{};
};

// One "N=on|off|0xHH" request of the command line.
struct FuseAssignment {
  size_t fuse = 0;
  uint8_t value = kFuseOff;
};

// Locates the block in a file's bytes. On failure answers false and says why in `*error`.
bool FindFuseBlock(std::string_view file_bytes, FuseBlockView* block, std::string* error);

// Parses "N=on", "N=off" or "N=0xHH" (N from 0 to kFuseCount - 1; on is '1', off is '0').
bool ParseFuseAssignment(std::string_view text, FuseAssignment* assignment, std::string* error);

// Reads the block of the file at `path`.
bool ReadFuseFile(const std::string& path, FuseBlockView* block, std::string* error);

// Writes each assignment's byte into the file at `path`, in place. The assignments must name
// distinct fuses. Nothing is written unless the whole block checks out first. `*before` (which
// may be null) receives the block as it was.
bool WriteFuseFile(const std::string& path,
                   const std::vector<FuseAssignment>& assignments,
                   FuseBlockView* before,
                   std::string* error);

// "on (0x31)", "off (0x30)", "off (0x32)".
std::string DescribeFuseByte(uint8_t value);

}  // namespace brindlex::fuses

#endif  // TOOLS_FUSES_FUSE_EDITOR_H_
