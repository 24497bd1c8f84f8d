/*
 * Lets a navigation proceed or blocks it by comparing its current URL with the registry of enabled
 * extensions. The start and redirect hooks both end in one shared check, which keeps no result
 * between calls, so each hook judges the URL that the handle holds at that moment. A navigation
 * that began at an https page and is redirected to an extension page is therefore judged again on
 * the new host.
 */
#include "engine/extensions/extension_navigation_throttle.h"

#include "engine/content/navigation_handle.h"
#include "engine/content/page_contents.h"
#include "engine/extensions/extension_registry.h"
#include "engine/net/net_errors.h"

namespace extensions {

ExtensionNavigationThrottle::ExtensionNavigationThrottle(content::NavigationHandle* navigation,
                                                         std::string_view extension_scheme)
    : content::NavigationThrottle(navigation), extension_scheme_(extension_scheme) {}

ExtensionNavigationThrottle::~ExtensionNavigationThrottle() = default;

content::NavigationThrottle::ThrottleCheckResult ExtensionNavigationThrottle::WillStartRequest() {
  return CheckUrl();
}

content::NavigationThrottle::ThrottleCheckResult
ExtensionNavigationThrottle::WillRedirectRequest() {
  return CheckUrl();
}

const char* ExtensionNavigationThrottle::GetNameForLogging() {
  return "ExtensionNavigationThrottle";
}

content::NavigationThrottle::ThrottleCheckResult ExtensionNavigationThrottle::CheckUrl() {
  const url::Url& url = navigation_handle()->GetURL();
  if (url.scheme() != extension_scheme_)
    return kProceed;
  content::PageContents* page = navigation_handle()->GetPageContents();
  // A navigation without a page gives a null context, for which Get() returns null; the test below
  // then fails and the request is blocked.
  ExtensionRegistry* registry = ExtensionRegistry::Get(page ? page->GetBrowserContext() : nullptr);
  if (registry && registry->IsEnabled(url.host()))
    return kProceed;
  return ThrottleCheckResult(kBlockRequest, net::ERR_BLOCKED_BY_CLIENT);
}

}  // namespace extensions
