// Feature fuses: one-byte switches in the executable's read-only data that turn a capability of
// the runtime on or off for every process started from that executable file.
//
// A fuse is changed only by editing the executable file (tools/fuses, docs/fuses.md); nothing
// writes one at run time, and no switch or environment variable overrides one. Every query reads
// its byte afresh through a volatile access, so that an edited file changes behaviour even though
// the compiler saw the build's default value.
//
// Threading: every function may be called from any thread at any time.
#ifndef SRC_STARTUP_FUSES_H_
#define SRC_STARTUP_FUSES_H_

#include <cstddef>
#include <cstdint>

namespace brindlex {

// Fuse numbers, which are also the byte positions in the block.
enum class Fuse : uint8_t {
  kRunAsNode = 0,
  kCheck1 = 1,
  kNodeOptions = 2,
  kCheck3 = 3,
  kCheck4 = 4,
  kCheck5 = 5,
  kCheck6 = 6,
};

// True exactly when the fuse's byte is '1' (0x31).
bool IsFuseOn(Fuse fuse);

// The run-as-node environment variable may start the plain script runtime.
bool FuseAllowsRunAsNode();
// The network service receives the data-protection key; sessions encrypt their stores.
bool FuseCheck1();
// Node.js's options environment variable is honoured.
bool FuseAllowsNodeOptions();
// Node.js's gated command-line options are passed on; otherwise they are dropped and the debug
// signal handler stays off.
bool FuseCheck3();
// Read by nothing.
bool FuseCheck4();
// The main process offers the application only its archive as search location.
bool FuseCheck5();
// The main process loads the runtime's own script-engine start-up snapshot.
bool FuseCheck6();

// For unit tests only: points every query at `fuse_bytes` (kFuseCount bytes, owned by the caller
// and alive until the next call) instead of the executable's block; null points them back.
// Production code never calls this, so the queries of a shipped executable always read the block.
// Call it before other threads query fuses.
void SetFuseBytesForTesting(const volatile uint8_t* fuse_bytes);

}  // namespace brindlex

#endif  // SRC_STARTUP_FUSES_H_
