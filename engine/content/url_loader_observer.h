// URLLoaderObserver: who answers the authentication and certificate questions of one request in
// place of the browser client: a request that the application's script makes itself, outside any
// page, asks its own object (ResourceRequest::url_loader_observer). A request whose observer is
// gone by the time a question comes is answered as cancelled (net::ERR_ABORTED).
//
// Ownership: the request holds a weak pointer; the observer outlives nothing. Threading: UI
// thread; the answers may come later, on the UI thread, at most once each.
#ifndef ENGINE_CONTENT_URL_LOADER_OBSERVER_H_
#define ENGINE_CONTENT_URL_LOADER_OBSERVER_H_

#include <memory>

#include "engine/base/callback.h"
#include "engine/content/login_delegate.h"
#include "engine/net/auth_challenge_info.h"
#include "engine/net/http_headers.h"
#include "engine/net/x509_certificate.h"
#include "engine/url/url.h"

namespace content {

class URLLoaderObserver {
 public:
  // net::OK accepts a failed chain for the rest of the factory's life; an error fails the load
  // with it.
  using CertificateErrorCallback = base::OnceCallback<void(int net_error)>;

  virtual ~URLLoaderObserver() = default;

  // A 401 or 407 challenge of `url`. Credentials in the answer retry the request with them; none
  // finish it with the challenge's own response; an answer dropped unrun cancels it.
  virtual void OnAuthRequired(const url::Url& url,
                              bool first_auth_attempt,
                              const net::AuthChallengeInfo& challenge,
                              std::shared_ptr<const net::HttpResponseHeaders> headers,
                              LoginAuthRequiredCallback answer) = 0;

  // The server's chain for `url` failed with `net_error`. An answer dropped unrun denies.
  virtual void OnSSLCertificateError(const url::Url& url,
                                     int net_error,
                                     const net::X509CertificateRef& certificate,
                                     CertificateErrorCallback answer) = 0;
};

}  // namespace content

#endif  // ENGINE_CONTENT_URL_LOADER_OBSERVER_H_
