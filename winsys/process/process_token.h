// Process access tokens and their mandatory integrity label.
//
// The model has one token per process. Its integrity level is decided by who runs the process:
// a process of the calling user is at medium integrity (RID 0x2000), one of the super-user at
// high integrity (0x3000); the token of another user's process cannot be opened (access denied).
// Tests may give a process another RID (winsys/testing/process_token_test_api.h).
//
// Only the integrity-level information class is answered, in the system's two-call way: asked
// with a buffer that is too small (or none), the call fails with kErrorInsufficientBuffer and
// tells the size it needs; asked again with that much room, it writes a TokenMandatoryLabel whose
// security identifier follows it in the same buffer.
//
// TODO: take the kernel object model's process handle instead of a process id once winsys has one.
//
// Threading: any thread.
#ifndef WINSYS_PROCESS_PROCESS_TOKEN_H_
#define WINSYS_PROCESS_PROCESS_TOKEN_H_

#include <cstdint>

namespace winsys {

inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorInsufficientBuffer = 122;

// The information class of a token's integrity level.
inline constexpr int kTokenIntegrityLevel = 25;

// The mandatory-label RIDs.
inline constexpr uint32_t kUntrustedRid = 0x0000;
inline constexpr uint32_t kLowRid = 0x1000;
inline constexpr uint32_t kMediumRid = 0x2000;
inline constexpr uint32_t kHighRid = 0x3000;
inline constexpr uint32_t kSystemRid = 0x4000;

// A security identifier with its sub-authorities; the mandatory label's has one, the RID.
struct Sid {
  uint8_t revision = 1;
  uint8_t sub_authority_count = 0;
  uint8_t identifier_authority[6] = {};
  uint32_t sub_authority[1] = {};
};

struct TokenMandatoryLabel {
  Sid* sid = nullptr;
  uint32_t attributes = 0;
};

// An open token; closed when destroyed. Move-only.
class ProcessToken {
 public:
  ProcessToken() = default;
  ProcessToken(ProcessToken&& other) noexcept : pid_(other.pid_) { other.pid_ = 0; }
  ProcessToken& operator=(ProcessToken&& other) noexcept;
  ProcessToken(const ProcessToken&) = delete;
  ProcessToken& operator=(const ProcessToken&) = delete;
  ~ProcessToken() = default;

  bool IsValid() const { return pid_ > 0; }

 private:
  friend bool OpenProcessToken(int pid, ProcessToken* token, uint32_t* error);
  friend bool GetTokenInformation(const ProcessToken& token,
                                  int information_class,
                                  void* buffer,
                                  uint32_t length,
                                  uint32_t* return_length,
                                  uint32_t* error);
  int pid_ = 0;
};

// Opens the token of process `pid` for query. False, with `error` set, when the process is gone or
// runs as another user.
bool OpenProcessToken(int pid, ProcessToken* token, uint32_t* error);

// See the file comment. `return_length` receives the size the answer needs (or took).
bool GetTokenInformation(const ProcessToken& token,
                         int information_class,
                         void* buffer,
                         uint32_t length,
                         uint32_t* return_length,
                         uint32_t* error);

// The last sub-authority of a security identifier: a mandatory label's RID.
uint32_t LastSubAuthority(const Sid& sid);

}  // namespace winsys

#endif  // WINSYS_PROCESS_PROCESS_TOKEN_H_
