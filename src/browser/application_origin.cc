/*
 * Decides whether an origin or URL belongs to the application. URLs are reduced to their origin,
 * and origins are judged by scheme: file, or one in the engine's standard or secure lists.
 */
#include "src/browser/application_origin.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/url_schemes.h"
#include "engine/url/url.h"
#include "src/common/scheme_list_switches.h"

namespace brindlex {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& scheme) {
  return std::find(list.begin(), list.end(), scheme) != list.end();
}

bool IsApplicationPrivilegedScheme(const std::string& scheme) {
  // http and https can be registered too, but that does not make the web the application's.
  if (scheme == kExtensionScheme || scheme == url::kHttpScheme || scheme == url::kHttpsScheme)
    return false;
  // Being in either list is enough; both are read from the engine on each call.
  const content::ContentClient::Schemes& schemes = content::GetContentSchemes();
  return Contains(schemes.standard_schemes, scheme) || Contains(schemes.secure_schemes, scheme);
}

}  // namespace

bool IsApplicationOwnOrigin(const url::Origin& origin) {
  // Checked before the scheme, so that no opaque origin can pass by it.
  if (origin.opaque())
    return false;
  return origin.scheme() == url::kFileScheme || IsApplicationPrivilegedScheme(origin.scheme());
}

bool IsApplicationOwnUrl(const url::Url& url) {
  if (!url.is_valid())
    return false;
  if (url.SchemeIsFile())
    return true;
  return IsApplicationOwnOrigin(url.GetOrigin());
}

}  // namespace brindlex
