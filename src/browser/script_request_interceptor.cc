/*
 * Keeps one request listener with its URL patterns per session, in the session's user data. A
 * request goes on at once when there is no listener or the patterns do not match; otherwise its
 * callback moves into a shared holder that the listener's answer callback keeps alive, and whose
 * destruction counts as a cancel.
 */
#include "src/browser/script_request_interceptor.h"

#include <memory>
#include <utility>

#include "engine/content/browser_context.h"

namespace brindlex {

namespace {

const char kInterceptorKey[] = "brindlex.ScriptRequestInterceptor";

// Holds a listener's verdict callback; one let go unanswered cancels the request.
class PendingVerdict {
 public:
  explicit PendingVerdict(ScriptRequestInterceptor::VerdictCallback callback)
      : callback_(std::move(callback)) {}
  ~PendingVerdict() {
    // Answer() uses up the callback, so this runs only when no answer came.
    if (callback_)
      std::move(callback_).Run(RequestVerdict{.cancel = true});
  }
  void Answer(RequestVerdict verdict) {
    if (callback_)
      std::move(callback_).Run(std::move(verdict));
  }

 private:
  ScriptRequestInterceptor::VerdictCallback callback_;
};

}  // namespace

ScriptRequestInterceptor::ScriptRequestInterceptor() = default;
ScriptRequestInterceptor::~ScriptRequestInterceptor() = default;

// static
ScriptRequestInterceptor* ScriptRequestInterceptor::ForSession(content::BrowserContext* session) {
  if (!session)
    return nullptr;
  auto* interceptor = static_cast<ScriptRequestInterceptor*>(session->GetUserData(kInterceptorKey));
  if (!interceptor) {
    auto made = std::make_unique<ScriptRequestInterceptor>();
    interceptor = made.get();
    session->SetUserData(kInterceptorKey, std::move(made));
  }
  return interceptor;
}

void ScriptRequestInterceptor::SetBeforeRequestListener(std::vector<std::string> url_patterns,
                                                        BeforeRequestListener listener) {
  listener_ = std::move(listener);
  // Tests the member because `listener` has been moved from by now.
  url_patterns_ = listener_.is_null() ? std::vector<std::string>() : std::move(url_patterns);
}

bool ScriptRequestInterceptor::Matches(const url::Url& url) const {
  // A filter without patterns restricts nothing.
  if (url_patterns_.empty())
    return true;
  const std::string href = url.href();
  for (const std::string& pattern : url_patterns_) {
    if (pattern == "*")
      return true;
    // The empty check comes first because `back()` is undefined on an empty string.
    if (!pattern.empty() && pattern.back() == '*') {
      // Compares without the star: "data:*" matches "data:text/plain,x". A star anywhere else is
      // an ordinary character.
      if (href.starts_with(std::string_view(pattern).substr(0, pattern.size() - 1)))
        return true;
    } else if (href == pattern) {
      return true;
    }
  }
  return false;
}

void ScriptRequestInterceptor::OnBeforeRequest(const content::ResourceRequest& request,
                                               VerdictCallback verdict) {
  if (listener_.is_null() || !Matches(request.url)) {
    // A default verdict neither cancels nor redirects.
    std::move(verdict).Run(RequestVerdict());
    return;
  }
  // The local reference ends with this function. If the listener drops its callback, the last
  // reference goes and the destructor cancels.
  auto pending = std::make_shared<PendingVerdict>(std::move(verdict));
  listener_.Run(request, base::BindOnce([](std::shared_ptr<PendingVerdict> pending,
                                           RequestVerdict verdict) { pending->Answer(verdict); },
                                        pending));
}

}  // namespace brindlex
