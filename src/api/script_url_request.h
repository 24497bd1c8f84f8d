// ScriptUrlRequest: a network request that the application's script makes itself, outside any
// page, through the network utilities module (kStartUrlRequestFunction), in the main process and
// in utility processes. The script layer's request() (src/lib/common/net_request.js) builds the
// application's ClientRequest on it; docs/api/net-request.md.
//
//   const loader = net.startURLRequest({ url: 'https://example.com/', method: 'GET' });
//   loader.on('response-started', (event, finalUrl, response) => ...);
//   loader.on('data', (event, chunk, resume) => { consume(chunk); resume(); });
//   loader.on('complete', () => ...);
//   loader.on('error', (event, name) => ...);       // 'net::ERR_CONNECTION_REFUSED'
//
// Options: method, url (required, valid), referrer, origin (the initiator), credentials
// ("include", "omit", "same-origin"), extraHeaders (an object of texts; each pair must be a
// valid HTTP header name and value, or kInvalidHeaderError is thrown), useSessionCookies,
// bypassCustomProtocolHandlers, body (a byte view, copied, or a function that produces the body
// piece by piece: chunked_upload_source.h), session or partition (main process; the default
// session otherwise). Names that are not in their tables and values of the wrong type are
// ignored. Without credentials or useSessionCookies the request neither sends nor keeps cookies.
//
// The loader factory is chosen at every start: in a utility process the process's own network
// factory; otherwise a scheme the session intercepts, then one it registered (unless bypassed),
// the archive-aware file factory for file: URLs, and the session's network side, through the
// browser client's factory hook, so that the session's web-request listeners see the request.
//
// Events (all after the event object): kResponseStartedEvent (final URL, a response record:
// statusCode, statusMessage, httpVersion {major, minor}, headers {lower-cased name: [values]},
// rawHeaders [{key, value}], mimeType), kRedirectEvent (redirect information, response headers)
// before each redirect is followed (cancel() in a listener stops it), kUploadProgressEvent (sent,
// total: -1 while the total is unknown), kDownloadProgressEvent (received), kDataEvent (an
// ArrayBuffer, a one-time resume function: the next data comes only after it was called),
// kCompleteEvent, kErrorEvent (the network error's text), kLoginEvent (the challenge, a one-time
// function (username, password) that answers it; any other call declines, and the request ends
// with the challenge's response). A 4xx or 5xx response is a response, not an error. A failed
// server chain fails the request with its certificate error. cancel() ends the request at once,
// with no further event; again, or after the end, it does nothing.
//
// Ownership: its wrapper owns it; it pins its wrapper (and its upload source's) while it runs.
// Threading: the main thread of its process.
#ifndef SRC_API_SCRIPT_URL_REQUEST_H_
#define SRC_API_SCRIPT_URL_REQUEST_H_

#include <v8.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/weak_ptr.h"
#include "engine/content/url_loader_factory.h"
#include "engine/content/url_loader_observer.h"
#include "engine/net/streamed_body.h"
#include "engine/v8/arguments.h"
#include "engine/v8/wrapper_info.h"
#include "src/bindings/wrapped_native_object.h"

namespace brindlex {

class SessionContext;

inline constexpr char kUrlRequestTypeName[] = "URLRequest";
inline constexpr std::string_view kUrlRequestCancelMethod = "cancel";

inline constexpr std::string_view kResponseStartedEvent = "response-started";
inline constexpr std::string_view kRedirectEvent = "redirect";
inline constexpr std::string_view kUploadProgressEvent = "upload-progress";
inline constexpr std::string_view kDownloadProgressEvent = "download-progress";
inline constexpr std::string_view kDataEvent = "data";
inline constexpr std::string_view kCompleteEvent = "complete";
inline constexpr std::string_view kErrorEvent = "error";
inline constexpr std::string_view kLoginEvent = "login";
static_assert(kResponseStartedEvent.size() == 16 && kRedirectEvent.size() == 8 &&
              kUploadProgressEvent.size() == 15 && kDownloadProgressEvent.size() == 17 &&
              kDataEvent.size() == 4 && kCompleteEvent.size() == 8 && kErrorEvent.size() == 5 &&
              kLoginEvent.size() == 5);

inline constexpr std::string_view kStatusCodeKey = "statusCode";
inline constexpr std::string_view kResponseHeadersKey = "headers";
inline constexpr std::string_view kRawHeaderNameKey = "key";
inline constexpr std::string_view kRawHeaderValueKey = "value";
static_assert(kStatusCodeKey.size() == 10 && kResponseHeadersKey.size() == 7 &&
              kRawHeaderNameKey.size() == 3 && kRawHeaderValueKey.size() == 5);

inline constexpr std::string_view kOptionsNotObjectError = "Not an options object";
inline constexpr std::string_view kInvalidUrlError = "Invalid URL";
inline constexpr std::string_view kInvalidHeaderError = "Invalid header name or value";
static_assert(kOptionsNotObjectError.size() == 21 && kInvalidHeaderError.size() == 28);

// The request's load options, handed to every loader made for it.
inline constexpr uint32_t kLoadOptionSniffMimeType = 0x2;
inline constexpr uint32_t kLoadOptionBlockAllCookies = 0x20;
inline constexpr uint32_t LoadOptionBypassSchemeHandlers = 0x40000000;

class ScriptUrlRequest : public WrappedNativeObject, public content::URLLoaderObserver {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kUrlRequestTypeName};

  // ScriptUrlRequestCreate: the module function. Returns the started request's wrapper, or
  // throws a TypeError (see the file comment).
  static void Create(v8_helpers::Arguments* arguments);
  // ({url, session, partition, bypassCustomProtocolHandlers}) Whether a request of those options
  // could start: the URL's scheme is one the request's factories serve. A partition name that
  // could name a folder throws a TypeError.
  static bool CanRequest(v8_helpers::Arguments* arguments, v8::Local<v8::Object> options);

  ~ScriptUrlRequest() override;

  uint32_t load_options() const { return load_options_; }

  // content::URLLoaderObserver:
  void OnAuthRequired(const url::Url& url,
                      bool first_auth_attempt,
                      const net::AuthChallengeInfo& challenge,
                      std::shared_ptr<const net::HttpResponseHeaders> headers,
                      content::LoginAuthRequiredCallback answer) override;
  void OnSSLCertificateError(const url::Url& url,
                             int net_error,
                             const net::X509CertificateRef& certificate,
                             CertificateErrorCallback answer) override;

 private:
  class Client;

  ScriptUrlRequest(SessionContext* session,
                   content::ResourceRequest request,
                   uint32_t load_options);

  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);

  // ScriptUrlRequestStart: a new load of the request as it stands, through a freshly picked
  // factory; the loads before it are let go.
  void Start();
  // ScriptUrlRequestPickFactory.
  content::URLLoaderFactory* PickFactory(const url::Url& url);
  void Cancel();

  // The current load's client calls these.
  void OnResponse(const content::ResponseHead& head);
  void OnRedirect(const content::ResponseHead& head);
  void OnBodyChunk(std::string_view chunk);
  void OnComplete(int net_error);
  void OnUploadProgress(uint64_t sent);

  // Hands the script what arrived, once it asked for more.
  void DeliverData();
  void OnResume(size_t delivered);
  void Finish(int net_error);
  // Lets go of the load and of the pins.
  void End();
  bool running() const { return !pinned_self_.IsEmpty(); }

  SessionContext* const session_context_;
  const uint32_t load_options_;
  content::ResourceRequest request_;
  // The factory of the current start, when this object made it.
  std::unique_ptr<content::URLLoaderFactory> owned_factory_;
  // Bumped at every start and at the end: a load's answers count while its number is current.
  uint64_t load_number_ = 0;
  int redirects_ = 0;
  std::shared_ptr<net::BodyPacer> pacer_;
  // Arrived and not yet handed to the script; the end waits behind it.
  std::deque<std::string> pending_data_;
  bool waiting_for_resume_ = false;
  bool deliver_posted_ = false;
  // The load's end, once it came, held back until the data before it was delivered.
  std::optional<int> pending_end_;
  // Of the current load: what arrived and the script did not take yet; what it was handed.
  uint64_t received_ = 0;
  uint64_t delivered_ = 0;
  v8::Global<v8::Object> pinned_self_;
  v8::Global<v8::Object> pinned_upload_source_;
  base::WeakPtrFactory<ScriptUrlRequest> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_API_SCRIPT_URL_REQUEST_H_
