// ScriptRequestInterceptor: a session's web-request listeners as loads meet them. The schemes the
// script took over (say "https") are the session's SchemeHandlerRegistry's intercepted table.
//
//   ScriptRequestInterceptor* interceptor = ScriptRequestInterceptor::ForSession(session);
//   interceptor->SetBeforeRequestListener({"https://api.example/*"}, listener);
//
// A listener's filter holds URL patterns ("*" alone: every URL; a trailing "*": any URL that
// starts with what comes before it; otherwise the whole URL); a filter without any matches every
// URL. A listener answers each request it
// is given once: go on, cancel (net::ERR_BLOCKED_BY_CLIENT) or redirect; a verdict let go
// unanswered cancels, so that no load waits for an answer that cannot come.
//
// Ownership: the session owns its interceptor (made on first use, as user data). Threading: UI
// thread.
#ifndef SRC_BROWSER_SCRIPT_REQUEST_INTERCEPTOR_H_
#define SRC_BROWSER_SCRIPT_REQUEST_INTERCEPTOR_H_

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

 private:
  std::vector<std::string> url_patterns_;
  BeforeRequestListener listener_;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_SCRIPT_REQUEST_INTERCEPTOR_H_
