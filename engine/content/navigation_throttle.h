// NavigationThrottle: a party that may cancel, block or hold a navigation at each of its stages:
// when its request starts, at each server redirect, when it fails and when its response
// arrives. The browser client makes a navigation's throttles when the navigation starts
// (ContentBrowserClient::CreateThrottlesForNavigation); the navigation runs them in list order
// at every stage (navigation_throttle_runner.h).
//
// A throttle that answers kDefer holds the navigation until it calls Resume() or
// CancelDeferredNavigation(); the throttles after it run only then.
//
// Ownership: the navigation owns its throttles and destroys them with itself; a throttle's
// navigation outlives it. Threading: UI thread.
#ifndef ENGINE_CONTENT_NAVIGATION_THROTTLE_H_
#define ENGINE_CONTENT_NAVIGATION_THROTTLE_H_

#include "engine/net/net_errors.h"

namespace content {

class NavigationHandle;
class NavigationThrottleRunner;

class NavigationThrottle {
 public:
  enum ThrottleAction {
    kProceed = 0,
    kDefer = 1,
    // Ends the navigation with an error (net::ERR_ABORTED by default).
    kCancel = 2,
    // Ends it silently, as if it had not been asked for.
    kCancelAndIgnore = 3,
    // The request may not be made (net::ERR_BLOCKED_BY_CLIENT by default).
    kBlockRequest = 4,
    // The response may not be used (net::ERR_BLOCKED_BY_RESPONSE by default); only at the response.
    kBlockResponse = 5,
  };

  // An action with the network error that ends the navigation.
  class ThrottleCheckResult {
   public:
    ThrottleCheckResult(ThrottleAction action);  // NOLINT: a bare action converts, as in returns.
    ThrottleCheckResult(ThrottleAction action, int net_error_code);

    ThrottleAction action() const { return action_; }
    int net_error_code() const { return net_error_code_; }

   private:
    ThrottleAction action_;
    int net_error_code_;
  };

  explicit NavigationThrottle(NavigationHandle* navigation_handle);
  NavigationThrottle(const NavigationThrottle&) = delete;
  NavigationThrottle& operator=(const NavigationThrottle&) = delete;
  virtual ~NavigationThrottle();

  // The stages. The engine's answer for each: proceed.
  virtual ThrottleCheckResult WillStartRequest();
  virtual ThrottleCheckResult WillRedirectRequest();
  virtual ThrottleCheckResult WillFailRequest();
  virtual ThrottleCheckResult WillProcessResponse();

  // A fixed name, for logs.
  virtual const char* GetNameForLogging() = 0;

  NavigationHandle* navigation_handle() const { return navigation_handle_; }

 protected:
  // For a throttle that deferred: lets the navigation go on with the next throttle. The
  // navigation may finish (and destroy this throttle) inside the call.
  void Resume();
  // For a throttle that deferred: ends the navigation with `result` (not kProceed or kDefer).
  void CancelDeferredNavigation(ThrottleCheckResult result);

 private:
  NavigationHandle* const navigation_handle_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_NAVIGATION_THROTTLE_H_
