// ExtensionNavigationThrottle: the extension layer's say on every navigation: a navigation to a
// page of the extension scheme may go on only when its host names an extension that is enabled
// in the navigating page's browser context (extension_registry.h). Any other such request is
// blocked (net::ERR_BLOCKED_BY_CLIENT), at its start and at every redirect, so neither a link
// nor a server can open the pages of an extension that is missing or disabled.
//
// The scheme is the embedder's (it names the extension scheme in one place), given at
// construction. Navigations to other schemes proceed.
//
// Ownership: the navigation owns the throttle. Threading: UI thread.
#ifndef ENGINE_EXTENSIONS_EXTENSION_NAVIGATION_THROTTLE_H_
#define ENGINE_EXTENSIONS_EXTENSION_NAVIGATION_THROTTLE_H_

#include <string>
#include <string_view>

#include "engine/content/navigation_throttle.h"

namespace extensions {

class ExtensionNavigationThrottle : public content::NavigationThrottle {
 public:
  ExtensionNavigationThrottle(content::NavigationHandle* navigation,
                              std::string_view extension_scheme);
  ~ExtensionNavigationThrottle() override;

  // content::NavigationThrottle:
  ThrottleCheckResult WillStartRequest() override;
  ThrottleCheckResult WillRedirectRequest() override;
  const char* GetNameForLogging() override;

 private:
  ThrottleCheckResult CheckUrl();

  const std::string extension_scheme_;
};

}  // namespace extensions

#endif  // ENGINE_EXTENSIONS_EXTENSION_NAVIGATION_THROTTLE_H_
