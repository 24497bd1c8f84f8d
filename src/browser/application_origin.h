// Which pages are the application's own: those loaded from files (the application's folder or
// archive is read through file: URLs) or from a scheme that the application registered as
// privileged (standard or secure). Every other origin is remote, opaque origins (data:, sandboxed
// documents) included; the extension scheme is the add-ons', not the application's.
//
// What a page may do without the application's say-so (permissions, file and clipboard access)
// depends on it.
//
// Threading: any thread after the engine registered its schemes.
#ifndef SRC_BROWSER_APPLICATION_ORIGIN_H_
#define SRC_BROWSER_APPLICATION_ORIGIN_H_

#include "engine/url/url.h"

namespace brindlex {

bool IsApplicationOwnOrigin(const url::Origin& origin);
bool IsApplicationOwnUrl(const url::Url& url);

}  // namespace brindlex

#endif  // SRC_BROWSER_APPLICATION_ORIGIN_H_
