// HANDLE_EINTR retries a system call that a signal interrupted (-1 with errno EINTR), up to a
// bound so that a signal storm cannot spin forever; IGNORE_EINTR treats EINTR as success, for
// close(), which must never be retried on this platform.
//
// Any thread.
#ifndef ENGINE_BASE_EINTR_WRAPPER_H_
#define ENGINE_BASE_EINTR_WRAPPER_H_

#include <errno.h>

namespace base::internal {
inline constexpr int kMaxEintrRetries = 100;
}  // namespace base::internal

#define HANDLE_EINTR(x)                                                     \
  ([&]() {                                                                  \
    decltype(x) eintr_wrapper_result;                                       \
    int eintr_wrapper_counter = 0;                                          \
    do {                                                                    \
      eintr_wrapper_result = (x);                                           \
    } while (eintr_wrapper_result == -1 && errno == EINTR &&                \
             eintr_wrapper_counter++ < ::base::internal::kMaxEintrRetries); \
    return eintr_wrapper_result;                                            \
  }())

#define IGNORE_EINTR(x)                               \
  ([&]() {                                            \
    decltype(x) eintr_wrapper_result = (x);           \
    if (eintr_wrapper_result == -1 && errno == EINTR) \
      eintr_wrapper_result = 0;                       \
    return eintr_wrapper_result;                      \
  }())

#endif  // ENGINE_BASE_EINTR_WRAPPER_H_
