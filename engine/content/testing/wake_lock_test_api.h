// Test hooks of the wake locks: the messages locks sent, in order, as text ("request",
// "cancel", "change-type 1"), and a fresh log.
//
// Threading: the UI thread.
#ifndef ENGINE_CONTENT_TESTING_WAKE_LOCK_TEST_API_H_
#define ENGINE_CONTENT_TESTING_WAKE_LOCK_TEST_API_H_

#include <string>
#include <vector>

namespace content {

class WakeLockTestApi {
 public:
  static const std::vector<std::string>& Messages();
  static void ClearMessages();
};

}  // namespace content

#endif  // ENGINE_CONTENT_TESTING_WAKE_LOCK_TEST_API_H_
