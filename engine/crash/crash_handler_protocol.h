// What a client process and the crash handler say to each other over the handler's socket (a
// sequenced-packet Unix socket: each send is one message, kept whole and in order).
//
//   client → handler   kConfigure        the initial client only: a pickle of the dump
//                                        directory and the extras every report carries
//   client → handler   kCrashBegin       CrashBeginMessage: the signal, the crashing thread's
//                                        registers and where its stack copy starts
//   client → handler   kCrashAnnotation  "<name>\0<value>" of one crash key with a value
//   client → handler   kCrashStack       the next piece of the stack copy
//   client → handler   kCrashEnd         the crash is told: the handler reads the client's
//                                        mapped modules, writes the report and answers
//   handler → client   kCrashWritten     one byte: the client may now end
//
// The handler knows each client by the kernel's peer credentials, never by what it says, and
// refuses peers of another user. Every message begins with its kind (a 32-bit value).
//
// Threading: constant data.
#ifndef ENGINE_CRASH_CRASH_HANDLER_PROTOCOL_H_
#define ENGINE_CRASH_CRASH_HANDLER_PROTOCOL_H_

#include <cstddef>
#include <cstdint>

namespace crash_kit::protocol {

enum MessageKind : uint32_t {
  kConfigure = 1,
  kCrashBegin = 2,
  kCrashAnnotation = 3,
  kCrashStack = 4,
  kCrashEnd = 5,
};

inline constexpr char kCrashWritten = 'W';

// The most registers a crash carries, and the longest process type.
inline constexpr size_t kMaxRegisters = 32;
inline constexpr size_t kProcessTypeCapacity = 32;
// How much of the crashing thread's stack is copied, from its stack pointer (less the red zone
// below it) upwards, and the size of each piece of it.
inline constexpr size_t kStackCopySize = 32 * 1024;
inline constexpr size_t kStackPieceSize = 16 * 1024;
// The largest message either side accepts.
inline constexpr size_t kMaxMessageSize = 64 * 1024;

struct CrashBeginMessage {
  uint32_t kind = kCrashBegin;
  int32_t signal_number = 0;
  int32_t signal_code = 0;
  int32_t thread_id = 0;
  uint64_t fault_address = 0;
  uint64_t stack_start = 0;
  uint32_t register_count = 0;
  char process_type[kProcessTypeCapacity] = {};
  uint64_t registers[kMaxRegisters] = {};
};

}  // namespace crash_kit::protocol

#endif  // ENGINE_CRASH_CRASH_HANDLER_PROTOCOL_H_
