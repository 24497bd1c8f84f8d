// LoginDelegate: the embedder's side of one HTTP authentication challenge of a request
// (ContentBrowserClient::CreateLoginDelegate). The embedder answers through the callback it was
// given, now or later, at most once: credentials to retry the request with, or none to let the
// request finish with the challenge's response.
//
// Ownership: the engine owns the delegate while the request waits; destroying it (the request
// finished or was cancelled) drops an answer not yet given, and a later answer must do nothing.
// Threading: UI thread.
#ifndef ENGINE_CONTENT_LOGIN_DELEGATE_H_
#define ENGINE_CONTENT_LOGIN_DELEGATE_H_

#include <optional>

#include "engine/base/callback.h"
#include "engine/net/auth_challenge_info.h"

namespace content {

using LoginAuthRequiredCallback =
    base::OnceCallback<void(const std::optional<net::AuthCredentials>& credentials)>;

class LoginDelegate {
 public:
  virtual ~LoginDelegate() = default;
};

}  // namespace content

#endif  // ENGINE_CONTENT_LOGIN_DELEGATE_H_
