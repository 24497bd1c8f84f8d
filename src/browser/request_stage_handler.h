// RequestStageHandler: what a session's web-request listeners offer the interception machinery
// (the intercepting factory's requests, intercepted_request.h, and the web-socket handshakes,
// intercepted_web_socket.h): one operation per stage of a request. The session's web-request
// object (src/api/web_request_object.h) implements it and links itself to its session; the
// machinery finds it there (RequestStageHandlerForSession) and asks it again at every stage, so a
// request whose session's object went on meets no listener from then on.
//
// The three answering stages return kStageGoOn when no listener waits (the machinery goes on at
// once, and the continuation is dropped unrun) or kStagePending when a listener was called: its
// answer runs the continuation later, from a task of its own, with net::OK or
// net::ERR_BLOCKED_BY_CLIENT. They never fail themselves. The out slots (the redirect URL, the
// request headers, the override response headers) belong to the request; a listener's answer
// writes them only while the request waits on that stage, and a request that goes away first
// says so (ForgetBlockedRequest), after which no answer touches them.
//
// The notice stages tell the listeners and return nothing. Failure and completion also drop a
// stage the request still waits on.
//
// Threading: UI thread.
#ifndef SRC_BROWSER_REQUEST_STAGE_HANDLER_H_
#define SRC_BROWSER_REQUEST_STAGE_HANDLER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/base/callback.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/url_loader_factory.h"
#include "engine/extensions/request_info_record.h"
#include "engine/net/http_headers.h"
#include "engine/url/url.h"

namespace content {
class BrowserContext;
}  // namespace content

namespace brindlex {

using extensions::RequestInfoRecord;

// What an answering stage returns.
inline constexpr int kStageGoOn = 0;
inline constexpr int kStagePending = -1;

// Runs with net::OK (go on) or net::ERR_BLOCKED_BY_CLIENT (the listener cancelled).
using StageContinuation = base::OnceCallback<void(int net_error)>;
using RequestHeaderMap = std::map<std::string, std::string>;

class RequestStageHandler {
 public:
  virtual ~RequestStageHandler() = default;

  // Whether any stage has a listener, whatever its filter.
  virtual bool HasAnyListener() const = 0;
  // What a request in flight holds on to.
  virtual base::WeakPtr<RequestStageHandler> GetWeakPtr() = 0;

  // Before the request starts; a listener may cancel it or name `redirect_url`.
  virtual int InterceptRequestStart(const RequestInfoRecord& info,
                                    const content::ResourceRequest& request,
                                    StageContinuation continuation,
                                    url::Url* redirect_url) = 0;
  // Before its headers go; a listener may replace `headers`.
  virtual int InterceptRequestHeaders(const RequestInfoRecord& info,
                                      const content::ResourceRequest& request,
                                      StageContinuation continuation,
                                      RequestHeaderMap* headers) = 0;
  // Once the response headers came (`received`); a listener may put others in
  // `override_headers`, a redirect among them.
  virtual int InterceptResponseHeaders(
      const RequestInfoRecord& info,
      const content::ResourceRequest& request,
      StageContinuation continuation,
      const net::HttpResponseHeaders* received,
      std::shared_ptr<net::HttpResponseHeaders>* override_headers) = 0;

  virtual void NotifyHeadersSent(const RequestInfoRecord& info,
                                 const content::ResourceRequest& request,
                                 const RequestHeaderMap& headers) = 0;
  virtual void NotifyRedirect(const RequestInfoRecord& info,
                              const content::ResourceRequest& request,
                              const url::Url& new_url) = 0;
  virtual void NotifyResponseStarted(const RequestInfoRecord& info,
                                     const content::ResourceRequest& request) = 0;
  virtual void NotifyRequestCompleted(const RequestInfoRecord& info,
                                      const content::ResourceRequest& request,
                                      int net_error) = 0;
  virtual void NotifyRequestFailed(const RequestInfoRecord& info,
                                   const content::ResourceRequest& request,
                                   int net_error) = 0;

  // The request of `info` goes: a stage it waits on is dropped unanswered.
  virtual void ForgetBlockedRequest(const RequestInfoRecord& info) = 0;
};

// The handler linked to `session`; null when none is (no script made the session's web-request
// object), or the linked one went, which means no listener.
RequestStageHandler* RequestStageHandlerForSession(content::BrowserContext* session);
// Links `handler` to `session`, replacing a link there. The link holds the handler weakly, so a
// handler that goes (as the script engine goes, after or before its sessions) need not undo it.
void RequestStageHandlerLink(content::BrowserContext* session, RequestStageHandler* handler);

// RequestIdSource: the process's one counter of web-request ids; the first is 1 and none repeats.
uint64_t RequestIdSourceNext();

}  // namespace brindlex

#endif  // SRC_BROWSER_REQUEST_STAGE_HANDLER_H_
