// ScriptRequestInterceptor: a session's web-request listeners as loads meet them, and the
// session's intercepted schemes: the loads of a scheme that the script took over (say "https"),
// which its handler answers in place of the network.
//
//   ScriptRequestInterceptor* interceptor = ScriptRequestInterceptor::ForSession(session);
//   interceptor->SetBeforeRequestListener({"https://api.example/*"}, listener);
//   interceptor->InterceptScheme("https", handler);
//
// A listener's filter holds URL patterns ("*" alone: every URL; a trailing "*": any URL that
// starts with what comes before it; otherwise the whole URL). A listener answers each request it
// is given once: go on, cancel (net::ERR_BLOCKED_BY_CLIENT) or redirect; a verdict let go
// unanswered cancels, so that no load waits for an answer that cannot come.
//
// Ownership: the session owns its interceptor (made on first use, as user data). Threading: UI
// thread.
#ifndef SRC_BROWSER_SCRIPT_REQUEST_INTERCEPTOR_H_
#define SRC_BROWSER_SCRIPT_REQUEST_INTERCEPTOR_H_

#include <map>
#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/supports_user_data.h"
#include "engine/content/url_loader_factory.h"
#include "engine/url/url.h"

namespace content {
class BrowserContext;
}  // namespace content

namespace brindlex {

struct RequestVerdict {
  bool cancel = false;
  // Valid: answer the request with a redirect there.
  url::Url redirect_url;
};

class ScriptRequestInterceptor : public base::SupportsUserData::Data {
 public:
  using VerdictCallback = base::OnceCallback<void(RequestVerdict verdict)>;
  using BeforeRequestListener =
      base::RepeatingCallback<void(const content::ResourceRequest& request, VerdictCallback)>;
  // Answers an intercepted scheme's request, exactly once.
  using SchemeHandler = base::RepeatingCallback<void(const content::ResourceRequest& request,
                                                     content::URLLoaderFactory::Callback)>;

  ScriptRequestInterceptor();
  ~ScriptRequestInterceptor() override;

  // The session's interceptor, made on first use.
  static ScriptRequestInterceptor* ForSession(content::BrowserContext* session);

  // Replaces the listener (a null one removes it, and its filter).
  void SetBeforeRequestListener(std::vector<std::string> url_patterns,
                                BeforeRequestListener listener);
  bool HasAnyListener() const { return !listener_.is_null(); }
  // Whether the listener's filter names any URL.
  bool ListenerFilterHasEntries() const { return !url_patterns_.empty(); }
  // Whether the listener wants to see a request for `url`.
  bool Matches(const url::Url& url) const;
  // Puts `request` to the listener; `verdict` runs once (a verdict let go cancels).
  void OnBeforeRequest(const content::ResourceRequest& request, VerdictCallback verdict);

  void InterceptScheme(const std::string& scheme, SchemeHandler handler);
  void UninterceptScheme(const std::string& scheme);
  const std::map<std::string, SchemeHandler>& intercepted_schemes() const {
    return intercepted_schemes_;
  }

 private:
  std::vector<std::string> url_patterns_;
  BeforeRequestListener listener_;
  std::map<std::string, SchemeHandler> intercepted_schemes_;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_SCRIPT_REQUEST_INTERCEPTOR_H_
