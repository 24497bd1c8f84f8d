// The byte layout of the fuse block in the executable file.
//
// Shared by the executable (src/startup/fuses.cc, which places the block) and the fuse editor
// (tools/fuses), which finds the block by its sentinel in a copy of the executable and flips fuse
// bytes in place. Header-only, so that the editor needs no runtime library. docs/fuses.md
// describes the same layout for packaging tools of other authors.
//
//   offset 0                  sentinel text (kFuseSentinel, no terminating NUL)
//   offset S                  format version (kFuseBlockVersion)
//   offset S + 1              number of fuse bytes that follow (kFuseCount)
//   offset S + 2 ... S + 8    fuse 0 ... fuse 6; '1' (0x31) on, any other byte off
//
// S = kFuseSentinel.size(). The block ends with fuse 6. A change to the meaning or the number of
// fuses bumps the version, so that an editor of an older layout refuses the file instead of
// flipping the wrong byte.
#ifndef SRC_STARTUP_FUSE_BLOCK_LAYOUT_H_
#define SRC_STARTUP_FUSE_BLOCK_LAYOUT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brindlex {

// Long and random enough that it occurs nowhere else in the executable (the black-box tests check
// that it occurs exactly once); the editor refuses a file in which it occurs twice.
inline constexpr std::string_view kFuseSentinel = "BrindlexFuseBlock:7c1e94b2d05a3f68";
inline constexpr uint8_t kFuseBlockVersion = 1;
inline constexpr size_t kFuseCount = 7;

inline constexpr uint8_t kFuseOn = 0x31;   // '1'
inline constexpr uint8_t kFuseOff = 0x30;  // '0'; any byte but kFuseOn is off

inline constexpr size_t kFuseVersionOffset = kFuseSentinel.size();
inline constexpr size_t kFuseLengthOffset = kFuseVersionOffset + 1;
inline constexpr size_t kFuseBytesOffset = kFuseLengthOffset + 1;
inline constexpr size_t kFuseBlockSize = kFuseBytesOffset + kFuseCount;

// Short names for tools and documentation, in fuse order.
inline constexpr std::array<std::string_view, kFuseCount> kFuseNames = {
    "run-as-node",        // 0: the plain script runtime role
    "encrypted-storage",  // 1: the network service's data-protection key and encrypted stores
    "node-options",       // 2: Node.js's options environment variable
    "node-cli-options",   // 3: the Node.js command-line options of the gated table
    "unused-4",           // 4: read by nothing
    "archive-only",       // 5: the main process loads the application from its archive only
    "startup-snapshot",   // 6: the main process's own script-engine start-up snapshot
};

}  // namespace brindlex

#endif  // SRC_STARTUP_FUSE_BLOCK_LAYOUT_H_
