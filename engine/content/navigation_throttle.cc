/*
 * Supplies the default stage answers of a throttle and its way back into a run it holds. An answer
 * pairs an action with a net error, and a bare action gets its error from a fixed mapping.
 * Resume() and CancelDeferredNavigation() pass the throttle itself to its navigation's runner,
 * which acts only for the throttle now deferring.
 */
#include "engine/content/navigation_throttle.h"

#include "engine/base/logging.h"
#include "engine/content/navigation_handle.h"
#include "engine/content/navigation_throttle_runner.h"

namespace content {
namespace {

int DefaultNetError(NavigationThrottle::ThrottleAction action) {
  switch (action) {
    case NavigationThrottle::kProceed:
    case NavigationThrottle::kDefer:
      return net::OK;
    case NavigationThrottle::kCancel:
    case NavigationThrottle::kCancelAndIgnore:
      return net::ERR_ABORTED;
    case NavigationThrottle::kBlockRequest:
      return net::ERR_BLOCKED_BY_CLIENT;
    case NavigationThrottle::kBlockResponse:
      return net::ERR_BLOCKED_BY_RESPONSE;
  }
  return net::ERR_FAILED;
}

}  // namespace

// Lets a stage write `return kBlockRequest;` and answer with net::ERR_BLOCKED_BY_CLIENT.
NavigationThrottle::ThrottleCheckResult::ThrottleCheckResult(ThrottleAction action)
    : ThrottleCheckResult(action, DefaultNetError(action)) {}

NavigationThrottle::ThrottleCheckResult::ThrottleCheckResult(ThrottleAction action,
                                                             int net_error_code)
    : action_(action), net_error_code_(net_error_code) {}

NavigationThrottle::NavigationThrottle(NavigationHandle* navigation_handle)
    : navigation_handle_(navigation_handle) {}

NavigationThrottle::~NavigationThrottle() = default;

NavigationThrottle::ThrottleCheckResult NavigationThrottle::WillStartRequest() {
  return kProceed;
}
NavigationThrottle::ThrottleCheckResult NavigationThrottle::WillRedirectRequest() {
  return kProceed;
}
NavigationThrottle::ThrottleCheckResult NavigationThrottle::WillFailRequest() {
  return kProceed;
}
NavigationThrottle::ThrottleCheckResult NavigationThrottle::WillProcessResponse() {
  return kProceed;
}

void NavigationThrottle::Resume() {
  navigation_handle_->throttle_runner().ResumeProcessing(this);
}

void NavigationThrottle::CancelDeferredNavigation(ThrottleCheckResult result) {
  // The runner hands this result straight to its done callback: kProceed would skip the throttles
  // not yet asked, and kDefer would end a run that claims to be waiting.
  CHECK(result.action() != kProceed && result.action() != kDefer);
  navigation_handle_->throttle_runner().CancelDeferred(this, result);
}

}  // namespace content
