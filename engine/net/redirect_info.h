// RedirectInfo: what the network service tells a loader's client about one redirect it follows:
// the status that caused it and the request that the redirect turns the old one into.
//
// Threading: any; a plain record.
#ifndef ENGINE_NET_REDIRECT_INFO_H_
#define ENGINE_NET_REDIRECT_INFO_H_

#include <string>

#include "engine/url/url.h"

namespace net {

struct RedirectInfo {
  int status_code = -1;
  std::string new_method;
  url::Url new_url;
  // The representative URL of the site for cookies of the redirected request.
  url::Url new_site_for_cookies;
  std::string new_referrer;
  // The redirect upgraded an insecure scheme (http to https).
  bool insecure_scheme_was_upgraded = false;
  // The redirect falls back from a signed exchange to the resource's own URL.
  bool is_signed_exchange_fallback_redirect = false;
};

}  // namespace net

#endif  // ENGINE_NET_REDIRECT_INFO_H_
