#include "src/startup/fuses.h"

#include <array>

#include "src/startup/fuse_block_layout.h"

namespace brindlex {

namespace internal {

struct FuseBlock {
  std::array<char, kFuseSentinel.size()> sentinel;
  uint8_t version;
  uint8_t length;
  uint8_t fuses[kFuseCount];
};
static_assert(sizeof(FuseBlock) == kFuseBlockSize, "the block must have no padding");
static_assert(offsetof(FuseBlock, fuses) == kFuseBytesOffset);

constexpr std::array<char, kFuseSentinel.size()> SentinelBytes() {
  std::array<char, kFuseSentinel.size()> bytes{};
  for (size_t i = 0; i < kFuseSentinel.size(); ++i)
    bytes[i] = kFuseSentinel[i];
  return bytes;
}

// External linkage on purpose: for a const object of internal linkage the compiler also writes
// the initial value into the debug information, and the sentinel would then occur twice in the
// file. As a plain const object with a constant initialiser the block is placed in read-only
// data (a volatile object would land in writable data).
extern const FuseBlock kFuseBlock;

// The build's defaults. A packager turns capabilities off (or on) in a copy with tools/fuses.
//   0 on:  the plain script runtime role stays available, as developers expect of a fresh build.
//   1 off: encrypting stored data needs the platform's data-protection key and changes the
//          on-disk format of existing sessions; an application opts in when it is packaged.
//   2 on:  Node.js's options variable works as it does for a plain Node.js, for development.
//   3 on:  Node.js's gated options (debugging among them) work during development.
//   4 off: nothing reads it; off is the value that can never surprise.
//   5 off: during development applications run from an unpacked folder, not only an archive.
//   6 off: this build ships no start-up snapshot of its own; on would name a missing file.
//
// Read only through ExecutableFuseBytes(). [[gnu::used]] keeps the block in the file even if a
// future build stops reading some fuse.
[[gnu::used]] const FuseBlock kFuseBlock = {
    SentinelBytes(),
    kFuseBlockVersion,
    static_cast<uint8_t>(kFuseCount),
    {kFuseOn, kFuseOff, kFuseOn, kFuseOn, kFuseOff, kFuseOff, kFuseOff},
};

}  // namespace internal

namespace {

// The volatile view is what keeps the compiler from folding a query to the build's default: the
// object itself is plain const, so that it is placed in read-only data.
const volatile uint8_t* ExecutableFuseBytes() {
  return internal::kFuseBlock.fuses;
}

// Null in every production process: see SetFuseBytesForTesting().
const volatile uint8_t* g_fuse_bytes_for_testing = nullptr;

}  // namespace

bool IsFuseOn(Fuse fuse) {
  const size_t index = static_cast<size_t>(fuse);
  if (index >= kFuseCount)
    return false;
  const volatile uint8_t* fuse_bytes =
      g_fuse_bytes_for_testing ? g_fuse_bytes_for_testing : ExecutableFuseBytes();
  return fuse_bytes[index] == kFuseOn;
}

bool FuseAllowsRunAsNode() {
  return IsFuseOn(Fuse::kRunAsNode);
}

bool FuseCheck1() {
  return IsFuseOn(Fuse::kCheck1);
}

bool FuseAllowsNodeOptions() {
  return IsFuseOn(Fuse::kNodeOptions);
}

bool FuseCheck3() {
  return IsFuseOn(Fuse::kCheck3);
}

bool FuseCheck4() {
  return IsFuseOn(Fuse::kCheck4);
}

bool FuseCheck5() {
  return IsFuseOn(Fuse::kCheck5);
}

bool FuseCheck6() {
  return IsFuseOn(Fuse::kCheck6);
}

void SetFuseBytesForTesting(const volatile uint8_t* fuse_bytes) {
  g_fuse_bytes_for_testing = fuse_bytes;
}

}  // namespace brindlex
