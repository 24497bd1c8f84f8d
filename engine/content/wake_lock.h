// The device service's wake locks: a lock keeps the system from suspending the application, or
// the display from sleeping, for as long as it is requested. Holders get one from the provider
// and send it one-way messages (request, cancel, change type); the service folds every lock that
// is requested into what the system is asked to keep awake.
//
// This platform has no power manager to ask; the service keeps the state the system would see
// (WakeLockProvider::IsHeld) and, for tests, every message in the order it came
// (engine/content/testing/wake_lock_test_api.h).
//
// Threading: the UI thread.
#ifndef ENGINE_CONTENT_WAKE_LOCK_H_
#define ENGINE_CONTENT_WAKE_LOCK_H_

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/callback.h"

namespace content {

enum class WakeLockType : int32_t { kPreventAppSuspension = 0, kPreventDisplaySleep = 1 };
enum class WakeLockReason : int32_t { kAudioPlayback = 0, kVideoPlayback = 1, kOther = 2 };

class WakeLock {
 public:
  WakeLock(const WakeLock&) = delete;
  WakeLock& operator=(const WakeLock&) = delete;
  // A lock that goes releases what it held.
  ~WakeLock();

  WakeLockType type() const { return type_; }
  bool requested() const { return requested_; }

  void RequestWakeLock();
  void CancelWakeLock();
  // `done` hears whether the type changed (always, here).
  void ChangeType(WakeLockType type, base::OnceCallback<void(bool)> done);

 private:
  friend class WakeLockProvider;
  WakeLock(WakeLockType type, WakeLockReason reason, std::string description);

  WakeLockType type_;
  const WakeLockReason reason_;
  const std::string description_;
  bool requested_ = false;
};

class WakeLockProvider {
 public:
  // A lock for no page in particular.
  static std::unique_ptr<WakeLock> GetWakeLockWithoutContext(WakeLockType type,
                                                             WakeLockReason reason,
                                                             std::string description);
  // Whether some requested lock of `type` is in force.
  static bool IsHeld(WakeLockType type);
};

}  // namespace content

#endif  // ENGINE_CONTENT_WAKE_LOCK_H_
