/*
 * Tracks the live wake locks in one process-wide list, which IsHeld() scans for a requested lock
 * of the type. A lock joins the list when constructed and leaves it when destroyed. Its messages
 * change its own fields and append to a shared log that the test API reads and clears.
 */
#include "engine/content/wake_lock.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/content/testing/wake_lock_test_api.h"

namespace content {
namespace {

std::vector<WakeLock*>& LiveLocks() {
  static auto* locks = new std::vector<WakeLock*>;
  return *locks;
}

std::vector<std::string>& MessageLog() {
  static auto* log = new std::vector<std::string>;
  return *log;
}

}  // namespace

WakeLock::WakeLock(WakeLockType type, WakeLockReason reason, std::string description)
    : type_(type), reason_(reason), description_(std::move(description)) {
  LiveLocks().push_back(this);
}

WakeLock::~WakeLock() {
  // Leaving the list is what releases the hold; no "cancel" is logged for it.
  std::erase(LiveLocks(), this);
}

void WakeLock::RequestWakeLock() {
  MessageLog().push_back("request");
  // A flag, not a count: two requests followed by one cancel leave the lock released.
  requested_ = true;
}

void WakeLock::CancelWakeLock() {
  MessageLog().push_back("cancel");
  requested_ = false;
}

void WakeLock::ChangeType(WakeLockType type, base::OnceCallback<void(bool)> done) {
  MessageLog().push_back("change-type " + std::to_string(static_cast<int32_t>(type)));
  // On a requested lock the hold moves at once: from type 0 to 1, IsHeld() stops counting it for 0
  // and counts it for 1.
  type_ = type;
  if (done)
    std::move(done).Run(true);
}

// static
std::unique_ptr<WakeLock> WakeLockProvider::GetWakeLockWithoutContext(WakeLockType type,
                                                                      WakeLockReason reason,
                                                                      std::string description) {
  return std::unique_ptr<WakeLock>(new WakeLock(type, reason, std::move(description)));
}

// static
bool WakeLockProvider::IsHeld(WakeLockType type) {
  return std::any_of(LiveLocks().begin(), LiveLocks().end(), [type](const WakeLock* lock) {
    return lock->requested() && lock->type() == type;
  });
}

// static
const std::vector<std::string>& WakeLockTestApi::Messages() {
  return MessageLog();
}

// static
void WakeLockTestApi::ClearMessages() {
  MessageLog().clear();
}

}  // namespace content
