// NavigationEventThrottle: lets the application's script veto navigations. At the start of a
// navigation that the page asked for, it emits kFrameNavigationEvent (any frame) and then, in a
// main frame, kWillNavigateEvent; at every server redirect, whoever asked, kWillRedirectEvent.
// The events go to the page's contents object; a listener that prevents the default cancels
// the navigation (net::ERR_ABORTED). The throttle never defers: the listeners run inside the
// check.
//
// A navigation the application started itself (a load call: a typed or reload transition, not
// renderer-initiated) has no start events; a page without a contents object gets no events.
//
// Ownership: the navigation owns it (the browser client puts it first in the navigation's
// throttles). Threading: UI thread.
#ifndef SRC_BROWSER_NAVIGATION_EVENT_THROTTLE_H_
#define SRC_BROWSER_NAVIGATION_EVENT_THROTTLE_H_

#include <string_view>

#include "engine/base/weak_ptr.h"
#include "engine/content/navigation_throttle.h"

namespace brindlex {

// The navigation events (19, 13 and 13 characters).
inline constexpr std::string_view kFrameNavigationEvent = "will-frame-navigate";
inline constexpr std::string_view kWillNavigateEvent = "will-navigate";
inline constexpr std::string_view kWillRedirectEvent = "will-redirect";

class NavigationEventThrottle : public content::NavigationThrottle {
 public:
  // NavigationThrottleInit.
  explicit NavigationEventThrottle(content::NavigationHandle* navigation);
  ~NavigationEventThrottle() override;

  // content::NavigationThrottle:
  // ThrottleWillNavigate.
  ThrottleCheckResult WillStartRequest() override;
  // ThrottleWillRedirect.
  ThrottleCheckResult WillRedirectRequest() override;
  const char* GetNameForLogging() override;

 private:
  // Whether the page itself asked for the navigation (rather than the application).
  bool IsPageInitiated() const;

  // Tells a check whether its navigation outlived the listeners it ran.
  base::WeakPtrFactory<NavigationEventThrottle> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_BROWSER_NAVIGATION_EVENT_THROTTLE_H_
