// The browser services' and the platform's side of the browser client's page policy
// (src/browser/page_policy.h): the page's web settings, its permission helper, and the
// platform's opening of external URLs, which the browser layer below them cannot reach.
//
// Ownership: one per process, made on first use and never destroyed (the browser client and
// the tasks it posts hold it). Threading: UI thread.
#ifndef SRC_APP_PAGE_SERVICES_LINK_H_
#define SRC_APP_PAGE_SERVICES_LINK_H_

#include "src/browser/page_policy.h"

namespace brindlex {

PageServicesLink* PageServicesLinkGet();

}  // namespace brindlex

#endif  // SRC_APP_PAGE_SERVICES_LINK_H_
