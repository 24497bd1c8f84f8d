// TestRequestStages: a session's web-request stages with one listener of the request start, for
// tests of the interception machinery without a script engine. The listener gets each request its
// URL patterns match and answers a verdict once: go on, cancel or redirect; a verdict let go
// unanswered cancels.
//
//   TestRequestStages::ForSession(session)->SetBeforeRequestListener({"https://a.example/*"}, ...);
//
// Ownership: the session owns it (user data), and it links itself to the session.
// Threading: UI thread.
#ifndef SRC_BROWSER_TESTING_REQUEST_STAGE_TESTING_H_
#define SRC_BROWSER_TESTING_REQUEST_STAGE_TESTING_H_

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/base/supports_user_data.h"
#include "engine/base/task_runner.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/browser_context.h"
#include "engine/extensions/url_pattern.h"
#include "engine/net/net_errors.h"
#include "src/browser/request_stage_handler.h"

namespace brindlex {

// A default-constructed verdict lets the request go on: nothing is cancelled and the empty URL is
// not valid. When both fields are set, cancel wins and the URL is ignored.
struct RequestVerdict {
  bool cancel = false;
  // Valid: answer the request with a redirect there.
  url::Url redirect_url;
};

// A matching request is parked in blocked_ under its id while the listener holds a one-shot
// callback. That callback owns a PendingVerdict, which leads the answer, or its absence, to
// Apply(); Apply() takes the entry out and posts the stage's continuation. Callbacks reach this
// object through a weak pointer, so one that outlives the session does nothing.
class TestRequestStages : public RequestStageHandler, public base::SupportsUserData::Data {
 public:
  using VerdictCallback = base::OnceCallback<void(RequestVerdict verdict)>;
  using BeforeRequestListener =
      base::RepeatingCallback<void(const content::ResourceRequest& request, VerdictCallback)>;

  // The stages of `session`, made (and linked) on first use.
  static TestRequestStages* ForSession(content::BrowserContext* session) {
    // The address of this variable is the user-data key; its value is not used.
    static const char kKey = 0;
    if (auto* existing = static_cast<TestRequestStages*>(session->GetUserData(&kKey)))
      return existing;
    auto made = std::make_unique<TestRequestStages>(session);
    TestRequestStages* stages = made.get();
    // The session takes ownership here, so the raw pointer is taken beforehand and stays good
    // until the session drops its user data.
    session->SetUserData(&kKey, std::move(made));
    return stages;
  }

  explicit TestRequestStages(content::BrowserContext* session) {
    // The members, weak_factory_ among them, are initialised before this body runs, so
    // GetWeakPtr() already works when the handler is linked.
    RequestStageHandlerLink(session, this);
  }

  // Replaces the listener (a null one removes it). `patterns` must parse; none matches every URL.
  void SetBeforeRequestListener(const std::vector<std::string>& patterns,
                                BeforeRequestListener listener) {
    // Requests already parked are left alone: their verdict callbacks are tied to blocked_ and not
    // to the listener, so they can still be answered after a replacement.
    patterns_.clear();
    for (const std::string& text : patterns) {
      extensions::URLPattern pattern;
      // A pattern that does not parse ends the process here, so a mistyped one cannot quietly
      // match nothing.
      CHECK(pattern.Parse(text) == extensions::URLPattern::ParseResult::kSuccess);
      patterns_.push_back(pattern);
    }
    listener_ = std::move(listener);
  }

  // RequestStageHandler:
  bool HasAnyListener() const override { return !listener_.is_null(); }
  base::WeakPtr<RequestStageHandler> GetWeakPtr() override { return weak_factory_.GetWeakPtr(); }
  // Returns kStageGoOn without keeping anything when no listener is set or no pattern matches.
  // Otherwise it returns kStagePending, and the outcome arrives later through the continuation.
  int InterceptRequestStart(const RequestInfoRecord& info,
                            const content::ResourceRequest& request,
                            StageContinuation continuation,
                            url::Url* redirect_url) override {
    if (listener_.is_null() || !Matches(info.url))
      return kStageGoOn;
    // Parked before the listener runs, because the listener may answer at once, inside Run();
    // Apply() would otherwise find no entry and the verdict would be lost.
    blocked_[info.id] = Blocked{std::move(continuation), redirect_url};
    auto verdict = std::make_unique<PendingVerdict>(weak_factory_.GetWeakPtr(), info.id);
    // The bound callback owns the PendingVerdict. Running it gives the verdict; destroying it
    // unrun destroys the PendingVerdict, whose destructor cancels.
    listener_.Run(request,
                  base::BindOnce([](std::unique_ptr<PendingVerdict> pending,
                                    RequestVerdict verdict) { pending->Give(std::move(verdict)); },
                                 std::move(verdict)));
    return kStagePending;
  }
  int InterceptRequestHeaders(const RequestInfoRecord&,
                              const content::ResourceRequest&,
                              StageContinuation,
                              RequestHeaderMap*) override {
    // This stage never holds a request, so the continuation is dropped unrun.
    return kStageGoOn;
  }
  int InterceptResponseHeaders(const RequestInfoRecord&,
                               const content::ResourceRequest&,
                               StageContinuation,
                               const net::HttpResponseHeaders*,
                               std::shared_ptr<net::HttpResponseHeaders>*) override {
    return kStageGoOn;
  }
  void NotifyHeadersSent(const RequestInfoRecord&,
                         const content::ResourceRequest&,
                         const RequestHeaderMap&) override {}
  void NotifyRedirect(const RequestInfoRecord&,
                      const content::ResourceRequest&,
                      const url::Url&) override {}
  void NotifyResponseStarted(const RequestInfoRecord&, const content::ResourceRequest&) override {}
  void NotifyRequestCompleted(const RequestInfoRecord& info,
                              const content::ResourceRequest&,
                              int) override {
    // A verdict that comes after the request has ended finds no entry and is ignored.
    blocked_.erase(info.id);
  }
  void NotifyRequestFailed(const RequestInfoRecord& info,
                           const content::ResourceRequest&,
                           int) override {
    blocked_.erase(info.id);
  }
  // Also drops the stored redirect_url pointer, so a late verdict cannot write through it once the
  // caller has given the request up.
  void ForgetBlockedRequest(const RequestInfoRecord& info) override { blocked_.erase(info.id); }

 private:
  // What is needed to resume a parked request. redirect_url points to the caller's storage, which
  // must stay valid until the entry is applied or erased.
  struct Blocked {
    StageContinuation continuation;
    url::Url* redirect_url = nullptr;
  };

  // A verdict that is let go unanswered cancels.
  class PendingVerdict {
   public:
    PendingVerdict(base::WeakPtr<TestRequestStages> stages, uint64_t id)
        : stages_(std::move(stages)), id_(id) {}
    // After a real answer this call has no effect, since given_ is already true.
    ~PendingVerdict() { Give(RequestVerdict{.cancel = true}); }
    void Give(RequestVerdict verdict) {
      // The first verdict wins: the flag is set before Apply() runs, and each later call returns
      // here.
      if (std::exchange(given_, true))
        return;
      if (TestRequestStages* stages = stages_.get())
        stages->Apply(id_, std::move(verdict));
    }

   private:
    base::WeakPtr<TestRequestStages> stages_;
    const uint64_t id_;
    bool given_ = false;
  };

  bool Matches(const url::Url& url) const {
    if (patterns_.empty())
      return true;
    for (const extensions::URLPattern& pattern : patterns_) {
      if (pattern.MatchesURL(url))
        return true;
    }
    return false;
  }

  // Resumes the parked request with its verdict. An unknown id means that the request ended, was
  // forgotten or was answered before, and nothing happens.
  void Apply(uint64_t id, RequestVerdict verdict) {
    const auto entry = blocked_.find(id);
    if (entry == blocked_.end())
      return;
    // Moved out before the erase, which would destroy the continuation along with the entry.
    Blocked blocked = std::move(entry->second);
    blocked_.erase(entry);
    // Written before the continuation is posted, so that it finds the target in place. An invalid
    // URL leaves the caller's value untouched, and the request goes on with net::OK.
    if (!verdict.cancel && verdict.redirect_url.is_valid())
      *blocked.redirect_url = verdict.redirect_url;
    // Posted and not run directly: a listener that answers inside Run() gets here before
    // InterceptRequestStart() has returned kStagePending. A test must therefore run its task loop
    // to see the outcome.
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(std::move(blocked.continuation),
                                  verdict.cancel ? net::ERR_BLOCKED_BY_CLIENT : net::OK));
  }

  std::vector<extensions::URLPattern> patterns_;
  BeforeRequestListener listener_;
  std::map<uint64_t, Blocked> blocked_;
  // Declared last, so destroyed first: verdict callbacks destroyed along with the other members
  // then see a null weak pointer and do not touch blocked_.
  base::WeakPtrFactory<TestRequestStages> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_BROWSER_TESTING_REQUEST_STAGE_TESTING_H_
