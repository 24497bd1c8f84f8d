// ScriptRequestInterceptor: a session's web-request object (`session.webRequest`): scripts give
// each stage of the session's requests at most one listener, optionally with a filter, and the
// interception machinery (src/browser/intercepted_request.h, intercepted_web_socket.h) reports
// every stage of every request to it (docs/api/web-request.md).
//
//   session.webRequest.onBeforeRequest({urls: ['https://*.example/*']}, (details, callback) => {
//     callback({cancel: details.url.endsWith('.js')});
//   });
//   session.webRequest.onCompleted((details) => console.log(details.statusCode));
//
// Three stages answer (onBeforeRequest, onBeforeSendHeaders, onHeadersReceived): the request waits
// until the listener calls its answer function once, with an object that may cancel it, redirect
// it, or replace its request or response headers. Five only tell (onSendHeaders,
// onBeforeRedirect, onResponseStarted, onCompleted, onErrorOccurred). A listener's filter holds
// match patterns ("urls", every scheme allowed) and resource types ("types"); an empty filter
// matches every request. Setting a stage's listener replaces it and its filter; null removes both.
//
// An answer that cannot be applied (a redirect to a URL that is not http: or https:, headers that
// are not tokens or hold CR, LF or NUL, a status line that does not parse) throws a TypeError from
// the answer function and the request goes on as it was. An answer function that the script lets
// go uncalled (or whose call throws before it answers) cancels its request once it is collected,
// so that no request waits for an answer that cannot come; an answer after the request ended does
// nothing.
//
// Ownership: its wrapper owns it; the session's script object keeps the wrapper (so each session
// has one object, made on the first read). While it lives it is its session's stage handler
// (request_stage_handler.h). Threading: the main thread.
#ifndef SRC_API_WEB_REQUEST_OBJECT_H_
#define SRC_API_WEB_REQUEST_OBJECT_H_

#include <v8.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <variant>

#include "engine/extensions/url_pattern.h"
#include "engine/v8/arguments.h"
#include "engine/v8/wrapper_info.h"
#include "src/api/web_request_names.h"
#include "src/bindings/shared_script_function.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/browser/request_stage_handler.h"

namespace brindlex {

class SessionContext;

// The stages whose listeners answer, and those that only hear.
enum class AnswerStage : int32_t { kRequestStart = 0, kRequestHeaders = 1, kResponseHeaders = 2 };
enum class NoticeStage : int32_t {
  kHeadersSent = 0,
  kRedirect = 1,
  kResponseStarted = 2,
  kCompleted = 3,
  kFailed = 4,
};

struct ListenerFilter {
  ListenerFilter();
  ListenerFilter(const ListenerFilter&);
  ListenerFilter& operator=(const ListenerFilter&);
  ~ListenerFilter();

  // ListenerFilterMatches: every restriction the filter has holds for the request.
  bool Matches(const url::Url& url, WebRequestResourceType type) const;

  std::set<extensions::URLPattern> url_patterns;
  std::set<WebRequestResourceType> types;
};

class ScriptRequestInterceptor : public WrappedNativeObject, public RequestStageHandler {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kWebRequestTypeName};

  // ScriptRequestInterceptorCreate: a new object for `session` with its wrapper, made in
  // `isolate`'s current context; empty when the engine cannot make the wrapper.
  static v8::Local<v8::Object> Create(v8::Isolate* isolate, SessionContext* session);

  ScriptRequestInterceptor(const ScriptRequestInterceptor&) = delete;
  ScriptRequestInterceptor& operator=(const ScriptRequestInterceptor&) = delete;
  ~ScriptRequestInterceptor() override;

  // RequestStageHandler:
  bool HasAnyListener() const override;
  base::WeakPtr<RequestStageHandler> GetWeakPtr() override;
  int InterceptRequestStart(const RequestInfoRecord& info,
                            const content::ResourceRequest& request,
                            StageContinuation continuation,
                            url::Url* redirect_url) override;
  int InterceptRequestHeaders(const RequestInfoRecord& info,
                              const content::ResourceRequest& request,
                              StageContinuation continuation,
                              RequestHeaderMap* headers) override;
  int InterceptResponseHeaders(
      const RequestInfoRecord& info,
      const content::ResourceRequest& request,
      StageContinuation continuation,
      const net::HttpResponseHeaders* received,
      std::shared_ptr<net::HttpResponseHeaders>* override_headers) override;
  void NotifyHeadersSent(const RequestInfoRecord& info,
                         const content::ResourceRequest& request,
                         const RequestHeaderMap& headers) override;
  void NotifyRedirect(const RequestInfoRecord& info,
                      const content::ResourceRequest& request,
                      const url::Url& new_url) override;
  void NotifyResponseStarted(const RequestInfoRecord& info,
                             const content::ResourceRequest& request) override;
  void NotifyRequestCompleted(const RequestInfoRecord& info,
                              const content::ResourceRequest& request,
                              int net_error) override;
  void NotifyRequestFailed(const RequestInfoRecord& info,
                           const content::ResourceRequest& request,
                           int net_error) override;
  void ForgetBlockedRequest(const RequestInfoRecord& info) override;

 private:
  struct ListenerEntry {
    ListenerFilter filter;
    SharedScriptFunction listener;
  };
  // Where an answering stage's answer goes: the request's slot for that stage.
  struct RedirectSlot {
    url::Url* url;
  };
  struct RequestHeadersSlot {
    RequestHeaderMap* headers;
  };
  struct ResponseHeadersSlot {
    std::shared_ptr<net::HttpResponseHeaders>* override_headers;
    // The status line received, which an answer without its own keeps.
    std::string received_status_line;
  };
  using AnswerSlot = std::variant<RedirectSlot, RequestHeadersSlot, ResponseHeadersSlot>;
  // BlockedRequestTable's entry: what the request waits with.
  struct BlockedRequest {
    StageContinuation continuation;
    AnswerSlot slot;
    // Which park this is: an answer to an earlier stage of the same request is not this one's.
    uint64_t ticket = 0;
  };
  class AnswerState;

  explicit ScriptRequestInterceptor(SessionContext* session);

  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);
  template <AnswerStage kStage>
  static void SetAnsweringListener(ScriptRequestInterceptor* self, v8_helpers::Arguments* args);
  template <NoticeStage kStage>
  static void SetNoticeListener(ScriptRequestInterceptor* self, v8_helpers::Arguments* args);
  // ListenerSetWithAnswer and ListenerSetSimple: `table`'s entry of `stage` from the arguments.
  void SetListener(std::map<int32_t, ListenerEntry>* table,
                   int32_t stage,
                   v8_helpers::Arguments* args);

  // RunAnsweringListener: parks the request and calls the listener, or kStageGoOn.
  int RunAnsweringListener(AnswerStage stage,
                           const RequestInfoRecord& info,
                           const content::ResourceRequest& request,
                           StageContinuation continuation,
                           AnswerSlot slot,
                           const RequestHeaderMap* request_headers);
  // RunNoticeListener, with what the stage adds to the details.
  template <typename AddExtras>
  void RunNoticeListener(NoticeStage stage,
                         const RequestInfoRecord& info,
                         const content::ResourceRequest& request,
                         AddExtras add_extras);
  // Calls `listener` (a reference of the call's own: the listener may replace or remove its
  // entry) in its context with the details of `info` and `request`, what `finish(details)` adds
  // to them and the further arguments it returns; false, calling nothing, when the function or
  // its context is gone or `finish` gives no arguments.
  template <typename Finish>
  bool CallListener(SharedScriptFunction listener,
                    const RequestInfoRecord& info,
                    const content::ResourceRequest& request,
                    Finish finish);
  // Applies the script's answer to the request `id` still waits with under `ticket`.
  void ApplyAnswer(uint64_t id, uint64_t ticket, v8_helpers::Arguments* args);
  // Cancels the request `id` waits with under `ticket`: its answer function went unanswered.
  void CancelUnanswered(uint64_t id, uint64_t ticket);
  void Resume(uint64_t id, int net_error);

  std::map<int32_t, ListenerEntry> notice_listeners_;
  std::map<int32_t, ListenerEntry> answering_listeners_;
  std::map<uint64_t, BlockedRequest> blocked_requests_;
  uint64_t last_ticket_ = 0;
  base::WeakPtrFactory<ScriptRequestInterceptor> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_API_WEB_REQUEST_OBJECT_H_
