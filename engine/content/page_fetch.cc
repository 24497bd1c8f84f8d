/*
 * Runs a page's fetch one hop at a time, judging each hop by the cross-origin rules.
 * StartPageFetch() builds a job from the frame, and static steps hand on its single unique_ptr:
 * Hop() classifies the URL, Preflight() asks first where needed, Send() loads and OnResponse()
 * checks. From there OnRedirect() may post Hop() for the next URL, while Answer() filters what the
 * page sees. Between steps the job is owned by the pending callback alone. Each answer or failure
 * leaves through Finish(). Preflight answers that pass are shared between fetches through a cache
 * kept on the browser context.
 */
#include "engine/content/page_fetch.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/base/location.h"
#include "engine/base/string_util.h"
#include "engine/base/supports_user_data.h"
#include "engine/base/task_runner.h"
#include "engine/base/time.h"
#include "engine/content/browser_context.h"
#include "engine/content/cors.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/content/render_process_host.h"
#include "engine/content/url_loader_factory.h"
#include "engine/content/url_loading.h"
#include "engine/content/url_schemes.h"
#include "engine/content/web_preferences.h"
#include "engine/net/http_headers.h"
#include "engine/net/net_errors.h"
#include "engine/url/url.h"

namespace content {

namespace {

using mojom::FetchCredentialsMode;
using mojom::FetchRedirectMode;
using mojom::FetchRequestMode;
using mojom::FetchResponseType;

// The preflight answers a browser context keeps, by the document's origin, the URL and whether
// the request carried credentials, until they expire.
class PreflightCache : public base::SupportsUserData::Data {
 public:
  // The context owns the cache through its user data, so the cache lives no longer than the
  // context. A null context gives null, and callers then go on without a cache.
  static PreflightCache* Of(BrowserContext* context) {
    // The address of this static is the key, which keeps it distinct from other user data; its
    // value plays no part.
    static const char kKey = 0;
    if (!context)
      return nullptr;
    auto* cache = static_cast<PreflightCache*>(context->GetUserData(&kKey));
    if (!cache) {
      auto made = std::make_unique<PreflightCache>();
      // Taken before the move, since made is null afterwards.
      cache = made.get();
      context->SetUserData(&kKey, std::move(made));
    }
    return cache;
  }

  // The result points into the map, so use it before the entry is replaced or erased. Expired
  // entries are dropped only here, when they are looked up.
  const cors::PreflightResult* Find(const std::string& origin,
                                    const std::string& url,
                                    bool credentials) {
    const auto it = entries_.find({origin, url, credentials});
    if (it == entries_.end())
      return nullptr;
    // An entry is already stale at its expiry instant: one added at 100 s with a max_age of 5 s is
    // found at 104 s and gone at 105 s. A max_age of zero is thus never served.
    if (base::TimeTicks::Now() >= it->second.expiry) {
      entries_.erase(it);
      return nullptr;
    }
    return &it->second.result;
  }

  void Add(const std::string& origin,
           const std::string& url,
           bool credentials,
           cors::PreflightResult result) {
    // max_age has to be read before result is moved into the entry below.
    const base::TimeTicks expiry = base::TimeTicks::Now() + result.max_age;
    // Replaces an earlier answer for the same key as a whole. The method is not part of the key,
    // so an answer obtained for PUT overwrites one obtained for DELETE, and the two lists are not
    // merged.
    entries_[{origin, url, credentials}] = Entry{std::move(result), expiry};
  }

 private:
  struct Entry {
    cors::PreflightResult result;
    base::TimeTicks expiry;
  };
  std::map<std::tuple<std::string, std::string, bool>, Entry> entries_;
};

// Schemes beyond HTTP and HTTPS count only when the embedder's content schemes list them as
// CORS-enabled.
bool IsCorsScheme(const url::Url& url) {
  if (url.SchemeIsHTTPOrHTTPS())
    return true;
  const std::vector<std::string>& schemes = GetContentSchemes().cors_enabled_schemes;
  return std::find(schemes.begin(), schemes.end(), url.scheme()) != schemes.end();
}

// POST with 302 turns into GET, while PUT with 302 stays PUT and keeps its body. PUT with 303
// turns into GET, but HEAD with 303 stays HEAD. Statuses such as 307 and 308 leave the method
// alone.
bool IsRedirectToGet(int status, const std::string& method) {
  return ((status == 301 || status == 302) && method == "POST") ||
         (status == 303 && method != "GET" && method != "HEAD");
}

// The headers that describe a body, which a redirect that drops the body drops with it.
bool IsBodyHeader(std::string_view name) {
  for (std::string_view header :
       {"Content-Encoding", "Content-Language", "Content-Location", "Content-Type"}) {
    if (base::EqualsCaseInsensitiveASCII(name, header))
      return true;
  }
  return false;
}

// One page fetch from its first hop to its answer. It lives in the callbacks it hands out.
class PageFetchJob {
 public:
  // Copies what the later steps need out of the frame, which is kept by id only because it can go
  // away while a load is pending. Without a page, web security stays on and no user agent is set.
  PageFetchJob(FrameHost* frame,
               mojom::FetchRequestParams params,
               std::shared_ptr<net::TransactionCanceler> canceler,
               PageFetchCallback callback)
      : frame_id_(frame->GetGlobalId()),
        browser_context_(frame->GetProcess() ? frame->GetProcess()->GetBrowserContext() : nullptr),
        frame_tree_node_id_(frame->GetFrameTreeNodeId()),
        origin_(frame->GetLastCommittedOrigin()),
        loader_origin_(frame->GetLastCommittedURLOrigin()),
        referrer_(frame->GetLastCommittedURL()),
        site_for_cookies_(frame->GetMainFrame()->GetLastCommittedURL()),
        params_(std::move(params)),
        url_(params_.url),
        canceler_(std::move(canceler)),
        callback_(std::move(callback)) {
    if (PageContents* page = frame->GetPageContents()) {
      web_security_ = page->GetWebPreferences().web_security_enabled;
      user_agent_ = page->GetUserAgent();
    }
  }

  // Both early failures go through Fail() rather than Refuse(), so they write nothing to the
  // console.
  static void Start(std::unique_ptr<PageFetchJob> job) {
    // The steps take this raw pointer before moving job. The object itself does not move with its
    // unique_ptr, so self stays usable while the arguments of the next call are built, but not
    // after that call returns.
    PageFetchJob* self = job.get();
    if (!self->url_.is_valid())
      return Fail(std::move(job), net::ERR_INVALID_URL);
    if (cors::IsForbiddenMethod(self->params_.method))
      return Fail(std::move(job), net::ERR_FAILED);
    // The renderer already refused what its script may not set; a request that still carries
    // such a header did not come from the page's own script, and loses it.
    std::erase_if(self->params_.headers, [&](const auto& header) {
      // In no-cors mode only safelisted headers survive, because Hop() sends such a request to
      // another origin without a preflight.
      return cors::IsForbiddenRequestHeader(header.first, header.second) ||
             (self->params_.mode == FetchRequestMode::kNoCors &&
              !cors::IsSafelistedRequestHeader(header.first, header.second));
    });
    // The list starts with the first URL, so its size is one more than the number of redirects
    // followed.
    self->url_list_.push_back(self->url_);
    Hop(std::move(job));
  }

 private:
  // The serialised origin the request names: "null" once a redirect went from one other
  // origin to another.
  std::string RequestOrigin() const { return tainted_ ? "null" : origin_.Serialize(); }

  // False for every URL once the request is tainted, even for one on the document's own origin, so
  // the request is then treated as cross-origin throughout.
  bool IsSameOrigin(const url::Url& url) const {
    return !tainted_ && url.GetOrigin().IsSameOriginWith(origin_);
  }

  // Same-origin credentials go to the document's own origin alone, whether or not web security
  // lets the page read other origins.
  bool WithCredentials() const {
    // The answer depends on url_, so it can change from hop to hop: a kSameOrigin request sends
    // credentials to its own origin and stops when redirected to another.
    return params_.credentials == FetchCredentialsMode::kInclude ||
           (params_.credentials == FetchCredentialsMode::kSameOrigin && IsSameOrigin(url_));
  }

  // Decides what the page may read of the next hop, and sends it (after a preflight when it
  // needs one).
  static void Hop(std::unique_ptr<PageFetchJob> job) {
    // Runs for the first URL and again after each followed redirect, with the method and headers
    // that the redirect left.
    PageFetchJob* self = job.get();
    const url::Url& url = self->url_;
    // These cases skip the mode checks and the preflight, and kBasic also makes OnResponse() skip
    // the access check. With web security off, every URL takes this way.
    if (!self->web_security_ || self->IsSameOrigin(url) || url.SchemeIs(url::kDataScheme) ||
        url.SchemeIs(url::kAboutScheme)) {
      self->type_ = FetchResponseType::kBasic;
      return Send(std::move(job));
    }
    switch (self->params_.mode) {
      case FetchRequestMode::kSameOrigin:
        return Refuse(std::move(job),
                      "Request mode is \"same-origin\" but the URL's origin is "
                      "not same as the request origin " +
                          self->origin_.Serialize() + ".");
      case FetchRequestMode::kNoCors:
        // Reached only for other origins, since same-origin requests have left above; those may
        // use any redirect mode.
        if (self->params_.redirect != FetchRedirectMode::kFollow)
          return Refuse(std::move(job), "Redirect mode of a no-cors request must be \"follow\".");
        self->type_ = FetchResponseType::kOpaque;
        return Send(std::move(job));
      case FetchRequestMode::kCors:
        break;
    }
    if (!IsCorsScheme(url)) {
      return Refuse(std::move(job),
                    "Cross origin requests are only supported for protocol schemes: http, https.");
    }
    if (!url.username().empty() || !url.password().empty())
      return Refuse(std::move(job), "The URL carries credentials.");
    self->type_ = FetchResponseType::kCors;
    // One list serves three uses: deciding whether a preflight is needed, testing a cached answer,
    // and naming the headers in the preflight.
    const std::vector<std::string> unsafe_headers =
        cors::UnsafeRequestHeaderNames(self->params_.headers);
    // A GET with no unsafe header goes straight out; one such header, or a method off the
    // safelist, is enough to need permission first.
    if (cors::IsSafelistedMethod(self->params_.method) && unsafe_headers.empty())
      return Send(std::move(job));
    if (PreflightCache* cache = PreflightCache::Of(self->browser_context_)) {
      // Allows() returns the reason for a refusal, so an empty result means permission. A cached
      // answer that does not cover this method or these headers is no refusal: the code falls
      // through and asks the server anew.
      if (const cors::PreflightResult* cached =
              cache->Find(self->RequestOrigin(), url.href(), self->WithCredentials());
          cached &&
          !cached->Allows(self->params_.method, unsafe_headers, self->WithCredentials())) {
        return Send(std::move(job));
      }
    }
    Preflight(std::move(job), unsafe_headers);
  }

  // Shared by the preflight and the real request, so both go out with the same initiator, loaders
  // and canceler. Callers add credentials, body and their own headers.
  URLLoadParams MakeLoad(const std::string& method) const {
    URLLoadParams load;
    load.browser_context = browser_context_;
    load.request.url = url_;
    load.request.method = method;
    load.request.referrer = referrer_;
    load.request.is_navigation = false;
    load.request.destination = RequestDestination::kEmpty;
    load.request.site_for_cookies = site_for_cookies_;
    load.request.request_initiator = origin_;
    load.request.canceler = canceler_;
    if (!user_agent_.empty())
      load.request.headers[std::string(net::kUserAgentHeader)] = user_agent_;
    load.frame_tree_node_id = frame_tree_node_id_;
    load.render_process_id = frame_id_.process_id;
    load.render_frame_id = frame_id_.routing_id;
    load.initiator_origin = loader_origin_;
    // Redirects must come back as results, because each new URL has to pass OnRedirect() and Hop()
    // before anything is sent to it.
    load.follow_redirects = false;
    return load;
  }

  // Asks the server about the real method and headers without sending the body or the header
  // values.
  static void Preflight(std::unique_ptr<PageFetchJob> job,
                        const std::vector<std::string>& unsafe_headers) {
    PageFetchJob* self = job.get();
    URLLoadParams load = self->MakeLoad("OPTIONS");
    // A preflight never carries the user's credentials.
    load.request.allow_credentials = false;
    load.request.headers["Accept"] = "*/*";
    load.request.headers[cors::kOriginHeader] = self->RequestOrigin();
    load.request.headers[cors::kAccessControlRequestMethod] = self->params_.method;
    // Left out when only the method called for the preflight. Two names a and b are sent as "a,b".
    if (!unsafe_headers.empty())
      load.request.headers[cors::kAccessControlRequestHeaders] =
          base::JoinString(unsafe_headers, ",");
    // The callback needs its own copy of unsafe_headers, as the caller's list is a local of Hop()
    // that is gone when the answer comes.
    StartURLLoad(std::move(load), base::BindOnce(&PageFetchJob::OnPreflightResponse, std::move(job),
                                                 unsafe_headers));
  }

  static void OnPreflightResponse(std::unique_ptr<PageFetchJob> job,
                                  std::vector<std::string> unsafe_headers,
                                  URLLoaderResult result) {
    PageFetchJob* self = job.get();
    if (result.net_error != net::OK)
      return Fail(std::move(job), result.net_error);
    constexpr char kPreflight[] =
        "Response to preflight request doesn't pass access control "
        "check: ";
    // Only 200 to 299 passes, and a redirect is refused rather than followed.
    if (result.head.http_status < 200 || result.head.http_status > 299 ||
        result.head.redirect_url.is_valid()) {
      return Refuse(std::move(job), std::string(kPreflight) + "It does not have HTTP ok status.");
    }
    // Tells whether the real request will carry credentials, although the preflight carried none.
    // The access check, Allows() and the cache key must all use this same value.
    const bool credentials = self->WithCredentials();
    if (std::optional<std::string> refused =
            cors::CheckAccess(result.head.headers, self->RequestOrigin(), credentials)) {
      return Refuse(std::move(job), kPreflight + *refused);
    }
    std::optional<cors::PreflightResult> allowed = cors::ParsePreflight(result.head.headers);
    if (!allowed) {
      return Refuse(std::move(job),
                    std::string(kPreflight) + "Its lists of methods or headers do not parse.");
    }
    if (std::optional<std::string> refused =
            allowed->Allows(self->params_.method, unsafe_headers, credentials)) {
      return Refuse(std::move(job), *refused);
    }
    // Only an answer that passed every check is stored, so a refused request asks again next time.
    // The move is last because Allows() above still needs the lists.
    if (PreflightCache* cache = PreflightCache::Of(self->browser_context_))
      cache->Add(self->RequestOrigin(), self->url_.href(), credentials, std::move(*allowed));
    Send(std::move(job));
  }

  // Reached directly for requests that need no preflight, otherwise after a cached or fresh
  // permission.
  static void Send(std::unique_ptr<PageFetchJob> job) {
    PageFetchJob* self = job.get();
    URLLoadParams load = self->MakeLoad(self->params_.method);
    for (const auto& [name, value] : self->params_.headers) {
      // Repeated names are joined instead of overwritten: values "a" and "b" become "a, b". An
      // empty first value is simply replaced, which avoids a leading comma.
      std::string& kept = load.request.headers[name];
      kept = kept.empty() ? value : kept + ", " + value;
    }
    const bool cross_origin_cors = self->type_ == FetchResponseType::kCors;
    // Set after the page's headers, so this value wins under that name. A same-origin GET or HEAD
    // gets none here, while a same-origin POST does.
    if (cross_origin_cors || (self->params_.method != "GET" && self->params_.method != "HEAD"))
      load.request.headers[cors::kOriginHeader] = self->RequestOrigin();
    // Copied, not moved, because a redirect that keeps the method sends the same body again.
    load.request.body = self->params_.body;
    load.request.allow_credentials = self->WithCredentials();
    StartURLLoad(std::move(load), base::BindOnce(&PageFetchJob::OnResponse, std::move(job)));
  }

  static void OnResponse(std::unique_ptr<PageFetchJob> job, URLLoaderResult result) {
    PageFetchJob* self = job.get();
    if (result.net_error != net::OK)
      return Fail(std::move(job), result.net_error);
    // Comes before the redirect test, so another origin must grant access even to have its
    // redirect followed. url_ still names the hop that answered, which the credentials test relies
    // on.
    if (self->type_ == FetchResponseType::kCors) {
      if (std::optional<std::string> refused = cors::CheckAccess(
              result.head.headers, self->RequestOrigin(), self->WithCredentials())) {
        return Refuse(std::move(job), *refused);
      }
    }
    if (result.head.redirect_url.is_valid())
      return OnRedirect(std::move(job), std::move(result));
    Answer(std::move(job), std::move(result));
  }

  // Works out the next request from the old one; url_ must keep the old URL until the taint test
  // is done.
  static void OnRedirect(std::unique_ptr<PageFetchJob> job, URLLoaderResult result) {
    PageFetchJob* self = job.get();
    switch (self->params_.redirect) {
      case FetchRedirectMode::kError:
        return Refuse(std::move(job),
                      "Redirect was not allowed: the request's redirect mode is "
                      "\"error\".");
      // The page learns that a redirect happened but not where it leads: the URL given is the one
      // it asked for, with status 0 and no headers.
      case FetchRedirectMode::kManual: {
        mojom::FetchResult answer;
        answer.head.fetch_id = self->params_.fetch_id;
        answer.head.type = FetchResponseType::kOpaqueRedirect;
        answer.head.status = 0;
        answer.head.url = self->url_.href();
        return Finish(std::move(job), std::move(answer));
      }
      case FetchRedirectMode::kFollow:
        break;
    }
    // The size equals the redirects followed plus this one, so exactly kMaxRedirects are followed
    // and the next one fails.
    if (static_cast<int>(self->url_list_.size()) > kMaxRedirects)
      return Fail(std::move(job), net::ERR_TOO_MANY_REDIRECTS);
    const url::Url to = result.head.redirect_url;
    // Example: a document on origin A fetches from B, and B redirects to C. Both tests hold, so C
    // sees the origin "null". A redirect from A to B does not taint, since the old URL was the
    // document's own.
    if (self->params_.mode == FetchRequestMode::kCors &&
        !to.GetOrigin().IsSameOriginWith(self->url_.GetOrigin()) &&
        !self->IsSameOrigin(self->url_)) {
      self->tainted_ = true;
    }
    // Method, body and body headers change together, and before Hop() runs, so its preflight
    // decision is made on the request that will really be sent.
    if (IsRedirectToGet(result.head.http_status, self->params_.method)) {
      self->params_.method = "GET";
      self->params_.body.clear();
      std::erase_if(self->params_.headers,
                    [](const auto& header) { return IsBodyHeader(header.first); });
    }
    self->url_ = to;
    self->url_list_.push_back(to);
    // From a task of its own, as the loader's answers come.
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(&PageFetchJob::Hop, std::move(job)));
  }

  // Builds what the page may see. An opaque answer carries only its id, type and status 0; URL,
  // headers and body are withheld.
  static void Answer(std::unique_ptr<PageFetchJob> job, URLLoaderResult result) {
    PageFetchJob* self = job.get();
    mojom::FetchResult answer;
    answer.head.fetch_id = self->params_.fetch_id;
    answer.head.type = self->type_;
    if (self->type_ != FetchResponseType::kOpaque) {
      ResponseHead& head = result.head;
      // A factory that answers with a type alone (a file, a script-served body) still says it
      // as a header.
      const bool has_type = std::any_of(head.headers.begin(), head.headers.end(), [](auto& h) {
        return base::EqualsCaseInsensitiveASCII(h.first, "Content-Type");
      });
      // Done before the header filters below, so the added type passes through them like one the
      // server sent. A type of text/html with charset utf-8 gives "text/html;charset=utf-8".
      if (!has_type && !head.mime_type.empty()) {
        head.headers["Content-Type"] =
            head.charset.empty() ? head.mime_type : head.mime_type + ";charset=" + head.charset;
      }
      answer.head.status = head.http_status;
      answer.head.status_text = head.status_text;
      answer.head.url = self->url_.href();
      // One entry means the first URL answered; a second means at least one redirect was followed.
      answer.head.redirected = self->url_list_.size() > 1;
      answer.head.headers =
          self->type_ == FetchResponseType::kCors
              ? cors::ExposedResponseHeaders(head.headers, self->WithCredentials())
              : cors::SameOriginResponseHeaders(head.headers);
      answer.body = std::move(result.body);
    } else {
      answer.head.status = 0;
    }
    Finish(std::move(job), std::move(answer));
  }

  // The cross-origin rules refuse the request: the page learns only that it failed; its
  // console says why.
  static void Refuse(std::unique_ptr<PageFetchJob> job, const std::string& reason) {
    // The frame is looked up afresh and may be gone, in which case the message is dropped and the
    // fetch still fails normally.
    if (FrameHost* frame = FrameFromGlobalId(job->frame_id_)) {
      frame->AddMessageToConsole(mojom::kConsoleLevelError,
                                 "Access to fetch at '" + job->url_.href() + "' from origin '" +
                                     job->origin_.Serialize() +
                                     "' has been blocked by CORS policy: " + reason);
    }
    Fail(std::move(job), net::ERR_FAILED);
  }

  static void Fail(std::unique_ptr<PageFetchJob> job, int net_error) {
    mojom::FetchResult failure;
    failure.net_error = net_error;
    failure.head.fetch_id = job->params_.fetch_id;
    failure.head.status = 0;
    Finish(std::move(job), std::move(failure));
  }

  // Takes over the job and moves only its callback and the result into the task; the job itself is
  // destroyed on return.
  static void Finish(std::unique_ptr<PageFetchJob> job, mojom::FetchResult result) {
    // Cancellation overrides whatever was reached, even a complete answer, and only the fetch id
    // is kept so the caller can match it.
    if (job->canceler_->IsCancelled()) {
      result = mojom::FetchResult();
      result.net_error = net::ERR_ABORTED;
      result.head.fetch_id = job->params_.fetch_id;
      result.head.status = 0;
    }
    // From a task, as StartPageFetch() promises; the job goes with it.
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(
                       [](PageFetchCallback callback, mojom::FetchResult result) {
                         std::move(callback).Run(std::move(result));
                       },
                       std::move(job->callback_), std::move(result)));
  }

  const GlobalFrameId frame_id_;
  BrowserContext* const browser_context_;
  const int frame_tree_node_id_;
  // The document's origin, which the cross-origin rules judge by, and the origin of its URL,
  // which picks the loaders it gets (a file: document's file loader).
  const url::Origin origin_;
  const url::Origin loader_origin_;
  const url::Url referrer_;
  const url::Url site_for_cookies_;
  // Stays on for a frame that has no page to take preferences from.
  bool web_security_ = true;
  std::string user_agent_;
  mojom::FetchRequestParams params_;
  // The URL of the current hop. It is initialised from params_, so it must stay declared after it.
  url::Url url_;
  std::vector<url::Url> url_list_;
  // Never cleared once set, so a later redirect back to the document's origin still needs that
  // server's permission.
  bool tainted_ = false;
  // Set by Hop() for the current hop; it decides the access check, the Origin header and how much
  // Answer() reveals.
  FetchResponseType type_ = FetchResponseType::kBasic;
  const std::shared_ptr<net::TransactionCanceler> canceler_;
  PageFetchCallback callback_;
};

}  // namespace

// frame and canceler must not be null: the constructor reads the frame and Finish() asks the
// canceler. The callback runs from a later task even when the URL is invalid.
void StartPageFetch(FrameHost* frame,
                    mojom::FetchRequestParams params,
                    std::shared_ptr<net::TransactionCanceler> canceler,
                    PageFetchCallback callback) {
  PageFetchJob::Start(std::make_unique<PageFetchJob>(frame, std::move(params), std::move(canceler),
                                                     std::move(callback)));
}

}  // namespace content
