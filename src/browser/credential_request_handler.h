// CredentialRequestHandler: the login delegate of one HTTP authentication challenge of a page's
// request. It asks the application through the page's contents object:
//
//   contents.on('login', (event, details, authInfo, callback) => {
//     event.preventDefault();
//     callback(user, password);      // or callback() for no credentials
//   });
//
// details: {url, isMainFrame, firstAuthAttempt, responseHeaders}; authInfo: the challenge
// (certificate_converter.h). Unless a listener prevents the default, or when the page has no
// contents object, the request goes on without credentials at once. The callback answers once:
// with two texts the credentials, with anything else none; later calls do nothing. A callback
// let go unanswered (collected) drops the engine's answer unrun, which cancels the request.
//
// The event is emitted from a task of its own, never inside the engine's call that made the
// handler.
//
// Ownership: the engine owns the handler while the request waits; destroying it drops an answer
// not yet given, unrun, and makes a later script answer a no-op. Threading: UI thread.
#ifndef SRC_BROWSER_CREDENTIAL_REQUEST_HANDLER_H_
#define SRC_BROWSER_CREDENTIAL_REQUEST_HANDLER_H_

#include <memory>
#include <optional>
#include <string_view>

#include "engine/base/weak_ptr.h"
#include "engine/content/login_delegate.h"
#include "engine/content/page_contents_observer.h"
#include "engine/net/auth_challenge_info.h"
#include "engine/net/http_headers.h"
#include "engine/url/url.h"

namespace v8_helpers {
class Arguments;
}

namespace brindlex {

// The event on the contents object (5 characters).
inline constexpr std::string_view kLoginEvent = "login";
// Keys of its details: the request URL (the navigation details' URL key), the main-frame flag
// (kPermissionIsMainFrameKey), whether this is the request's first challenge (16 characters) and
// the response headers (15).
inline constexpr std::string_view kLoginUrlKey = "url";
inline constexpr std::string_view kLoginFirstAuthAttemptKey = "firstAuthAttempt";
inline constexpr std::string_view kLoginResponseHeadersKey = "responseHeaders";
static_assert(kLoginEvent.size() == 5 && kLoginFirstAuthAttemptKey.size() == 16 &&
              kLoginResponseHeadersKey.size() == 15);

class CredentialRequestHandler : public content::LoginDelegate,
                                 public content::PageContentsObserver {
 public:
  // CredentialRequestInit: posts the emission.
  CredentialRequestHandler(const net::AuthChallengeInfo& challenge,
                           content::PageContents* page,
                           bool is_main_frame,
                           const url::Url& url,
                           std::shared_ptr<const net::HttpResponseHeaders> response_headers,
                           bool first_auth_attempt,
                           content::LoginAuthRequiredCallback callback);
  CredentialRequestHandler(const CredentialRequestHandler&) = delete;
  CredentialRequestHandler& operator=(const CredentialRequestHandler&) = delete;
  ~CredentialRequestHandler() override;

 private:
  // CredentialRequestEmit.
  void Emit(const net::AuthChallengeInfo& challenge,
            bool is_main_frame,
            const url::Url& url,
            const std::shared_ptr<const net::HttpResponseHeaders>& response_headers,
            bool first_auth_attempt);
  // CredentialRequestAnswer: the script's callback.
  void AnswerFromScript(v8_helpers::Arguments* args);
  void Answer(const std::optional<net::AuthCredentials>& credentials);
  void DropAnswer();

  content::LoginAuthRequiredCallback callback_;
  base::WeakPtrFactory<CredentialRequestHandler> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_BROWSER_CREDENTIAL_REQUEST_HANDLER_H_
