// The answer a page gets to its pointer-lock request.
//
// Threading: values.
#ifndef ENGINE_CONTENT_POINTER_LOCK_RESULT_H_
#define ENGINE_CONTENT_POINTER_LOCK_RESULT_H_

#include <cstdint>

namespace content {

enum class PointerLockResult : int32_t {
  kSuccess = 0,
  kUnsupported = 1,
  kRequiresUserGesture = 2,
  kAlreadyLocked = 3,
  // The embedder refused the lock.
  kPermissionDenied = 4,
  kWrongDocument = 5,
  kElementDestroyed = 6,
  kUnknownError = 7,
  kMaxValue = kUnknownError,
};

}  // namespace content

#endif  // ENGINE_CONTENT_POINTER_LOCK_RESULT_H_
