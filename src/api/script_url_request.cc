/*
 * Lets a script make a network request and follow it through events on the object it gets back.
 * Create checks the options, wraps and pins the object, then Start hands the load to the factory
 * PickFactory chooses. Answers return through Client, which drops those of a load that is no
 * longer current; Start, OnRedirect, Finish and End raise load_number_ to retire one. Body bytes
 * queue up and leave in one data event at a time, the next waiting for the script's resume call,
 * and a completed load is reported once the queue is empty. Finish and Cancel both close through
 * End.
 */
#include "src/api/script_url_request.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/base/location.h"
#include "engine/base/string_util.h"
#include "engine/base/task_runner.h"
#include "engine/content/url_loading.h"
#include "engine/net/http_headers.h"
#include "engine/net/net_errors.h"
#include "engine/net/redirect_info.h"
#include "engine/url/url.h"
#include "engine/v8/converter.h"
#include "src/api/chunked_upload_source.h"
#include "src/api/script_session_impl.h"
#include "src/bindings/certificate_converter.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/network_record_converter.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_event.h"
#include "src/bindings/script_function.h"
#include "src/browser/archive_file_responder_factory.h"
#include "src/browser/scheme_handler_registry.h"
#include "src/browser/session_context.h"
#include "src/common/process_role.h"

namespace brindlex {
namespace {

using v8_helpers::StringToV8;

constexpr std::string_view kMethodOption = "method";
constexpr std::string_view kUrlOption = "url";
constexpr std::string_view kReferrerOption = "referrer";
constexpr std::string_view kOriginOption = "origin";
constexpr std::string_view kCredentialsOption = "credentials";
constexpr std::string_view kExtraHeadersOption = "extraHeaders";
constexpr std::string_view kUseSessionCookiesOption = "useSessionCookies";
// The script's spelling differs from the constant's name; the key text is what callers have to
// pass.
constexpr std::string_view kBypassSchemeHandlersOption = "bypassCustomProtocolHandlers";
constexpr std::string_view kBodyOption = "body";
constexpr std::string_view kSessionOption = "session";
constexpr std::string_view kPartitionOption = "partition";
// Changing one of these keys to another length stops the build until the count here is changed as
// well. An edit that keeps the length is not noticed.
static_assert(kMethodOption.size() == 6 && kUrlOption.size() == 3 && kOriginOption.size() == 6 &&
              kCredentialsOption.size() == 11 && kExtraHeadersOption.size() == 12 &&
              kUseSessionCookiesOption.size() == 17 && kBypassSchemeHandlersOption.size() == 28 &&
              kPartitionOption.size() == 9);

constexpr std::string_view kUnsupportedSchemeError = "The URL's scheme cannot be requested";
constexpr std::string_view kPartitionNameError = "A partition name may not hold a path separator";

// The credentials modes of a fetch: whether the request carries the session's cookies.
struct CredentialsMode {
  std::string_view name;
  bool allow_credentials;
};
// Create looks a mode up by its exact text. A text outside this table counts as if the option had
// not been given, so the cookie default applies.
constexpr CredentialsMode kCredentialsModes[] = {
    {"include", true},
    {"omit", false},
    {"same-origin", true},
};

// A redirect that goes on past this many hops fails with net::ERR_TOO_MANY_REDIRECTS.
constexpr int kMaxRedirects = content::kMaxRedirects;
// What one data event hands over at most, of chunks that arrived while the script was busy.
constexpr size_t kMaxDataEventBytes = 1u << 20;

// An empty handle means the read itself failed, for example because a getter threw. A key that is
// merely absent gives undefined instead, so callers test for emptiness before they test the type.
v8::Local<v8::Value> Property(v8::Isolate* isolate,
                              v8::Local<v8::Object> object,
                              std::string_view key) {
  v8::Local<v8::Value> value;
  if (!object->Get(isolate->GetCurrentContext(), StringToV8(isolate, key)).ToLocal(&value))
    return {};
  return value;
}

// There is no conversion from other types: a number or an object gives false, like an absent key,
// and `out` is then left as it was. Create can therefore reuse one text variable for several
// options, as it reads the text only after a true result.
bool StringOption(v8::Isolate* isolate,
                  v8::Local<v8::Object> options,
                  std::string_view key,
                  std::string* out) {
  v8::Local<v8::Value> value = Property(isolate, options, key);
  return !value.IsEmpty() && value->IsString() && v8_helpers::ConvertFromV8(isolate, value, out);
}

// Only the value true itself counts. Truthy values such as 1 or 'true' are read as false.
bool BooleanOption(v8::Isolate* isolate, v8::Local<v8::Object> options, std::string_view key) {
  v8::Local<v8::Value> value = Property(isolate, options, key);
  return !value.IsEmpty() && value->IsTrue();
}

// The extra headers: false (thrown) for a pair the engine would refuse; a value that is not a text
// makes the whole option count as absent.
bool ReadExtraHeaders(v8_helpers::Arguments* arguments,
                      v8::Local<v8::Object> options,
                      content::ResourceRequest* request) {
  v8::Isolate* isolate = arguments->isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> value = Property(isolate, options, kExtraHeadersOption);
  if (value.IsEmpty() || !value->IsObject())
    return true;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Array> names;
  if (!object->GetOwnPropertyNames(context).ToLocal(&names))
    return true;
  // Pairs are gathered first and applied afterwards, so a value that is not a string leaves the
  // request untouched. With {A: '1', B: 2} the loop returns at B and A is not set either.
  std::vector<std::pair<std::string, std::string>> pairs;
  for (uint32_t i = 0; i < names->Length(); ++i) {
    v8::Local<v8::Value> name;
    v8::Local<v8::Value> header_value;
    std::string name_text;
    std::string value_text;
    if (!names->Get(context, i).ToLocal(&name) ||
        !object->Get(context, name).ToLocal(&header_value) || !header_value->IsString() ||
        !v8_helpers::ConvertFromV8(isolate, name, &name_text) ||
        !v8_helpers::ConvertFromV8(isolate, header_value, &value_text)) {
      return true;
    }
    pairs.emplace_back(std::move(name_text), std::move(value_text));
  }
  for (auto& [name, header_value] : pairs) {
    // Pairs before the refused one are already in the request by now. That has no effect, because
    // Create returns on false and drops the whole request.
    if (!net::IsValidHeaderName(name) || !net::IsValidHeaderValue(header_value)) {
      arguments->ThrowTypeError(std::string(kInvalidHeaderError));
      return false;
    }
    // One value per name, whatever the case the script wrote it in.
    for (auto it = request->headers.begin(); it != request->headers.end(); ++it) {
      // The map's keys differ by case, so an entry under another spelling has to go before the new
      // one is stored. With 'X-Id': '1' followed by 'x-id': '2', only 'x-id' with the value '2'
      // remains.
      if (base::EqualsCaseInsensitiveASCII(it->first, name)) {
        request->headers.erase(it);
        break;
      }
    }
    request->headers[name] = std::move(header_value);
  }
  return true;
}

// The session whose network carries the request: the session option, else the partition
// option's, else the default session. Null (thrown) for a partition name that could name a
// folder.
SessionContext* ChooseSession(v8_helpers::Arguments* arguments, v8::Local<v8::Object> options) {
  v8::Isolate* isolate = arguments->isolate();
  if (ScriptSessionImpl* session =
          ScriptSessionImpl::FromWrapper(isolate, Property(isolate, options, kSessionOption))) {
    return session->session_context();
  }
  std::string partition;
  StringOption(isolate, options, kPartitionOption, &partition);
  // The length 3 is given explicitly because the third character is a NUL; without it the view
  // would end after the backslash and names holding a NUL would pass. A name such as 'a/b' throws
  // here.
  if (partition.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
    arguments->ThrowTypeError(std::string(kPartitionNameError));
    return nullptr;
  }
  return SessionContext::ForPartitionName(partition, base::Value::Dict());
}

// Whether some factory would serve `url` for the request (see the file comment).
bool IsRequestableScheme(const url::Url& url, SessionContext* session, uint32_t load_options) {
  // HTTP and HTTPS pass without a session, which is all that a process other than the main one can
  // request. Any further scheme but file and data needs a handler in the session's registry. With
  // a handler for 'app', an app: URL passes, but the same URL with the bypass option is refused.
  if (url.SchemeIsHTTPOrHTTPS())
    return true;
  if (!session)
    return false;
  if (url.SchemeIs("file") || url.SchemeIs("data"))
    return true;
  const SchemeHandlerRegistry* registry = session->GetSchemeHandlerRegistry();
  return !(load_options & LoadOptionBypassSchemeHandlers) && registry &&
         (registry->FindSchemeHandler(url.scheme()) ||
          registry->FindInterceptHandler(url.scheme()));
}

// The response's headers as the engine keeps them for a script, the lines as received where the
// factory gave them.
std::shared_ptr<net::HttpResponseHeaders> HeadersOf(const content::ResponseHead& head) {
  auto headers = std::make_shared<net::HttpResponseHeaders>(head.http_status, head.status_text);
  // The two lists are alternatives and are not merged: a single raw line is enough for the parsed
  // headers to be ignored.
  if (!head.raw_headers.empty()) {
    for (const auto& [name, value] : head.raw_headers)
      headers->AddHeader(name, value);
  } else {
    for (const auto& [name, value] : head.headers)
      headers->AddHeader(name, value);
  }
  return headers;
}

v8::Local<v8::Object> ResponseRecordToScript(v8::Isolate* isolate,
                                             const content::ResponseHead& head,
                                             const net::HttpResponseHeaders& headers) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> record = v8::Object::New(isolate);
  // A failed Set is dropped on purpose, so one property that cannot be stored does not keep the
  // others from the script.
  auto set = [&](v8::Local<v8::Object> target, std::string_view key, v8::Local<v8::Value> value) {
    target->Set(context, StringToV8(isolate, key), value).FromMaybe(false);
  };
  set(record, kStatusCodeKey, v8::Integer::New(isolate, head.http_status));
  set(record, "statusMessage", StringToV8(isolate, head.status_text));
  // A default-constructed version means that the factory gave none, and the script is then told
  // 1.1.
  const net::HttpVersion version =
      head.http_version == net::HttpVersion() ? net::HttpVersion(1, 1) : head.http_version;
  set(record, "httpVersion", HttpVersionToScript(isolate, version));
  set(record, kResponseHeadersKey, NetworkValueToScript(isolate, &headers));
  // rawHeaders holds one name and value object per line, in the order of lines(), next to the
  // converted form stored above.
  v8::Local<v8::Array> raw = v8::Array::New(isolate, static_cast<int>(headers.lines().size()));
  for (size_t i = 0; i < headers.lines().size(); ++i) {
    v8::Local<v8::Object> line = v8::Object::New(isolate);
    set(line, kRawHeaderNameKey, StringToV8(isolate, headers.lines()[i].first));
    set(line, kRawHeaderValueKey, StringToV8(isolate, headers.lines()[i].second));
    raw->Set(context, static_cast<uint32_t>(i), line).FromMaybe(false);
  }
  set(record, "rawHeaders", raw);
  set(record, "mimeType", StringToV8(isolate, head.mime_type));
  return record;
}

// What a redirect makes of the request (the fetch rules): 303 turns anything but HEAD into a GET,
// 301 and 302 turn a POST into one; a GET loses the body.
net::RedirectInfo ComputeRedirect(const content::ResourceRequest& request,
                                  const content::ResponseHead& head) {
  net::RedirectInfo redirect;
  redirect.status_code = head.http_status;
  redirect.new_url = head.redirect_url;
  redirect.new_method = request.method;
  // A PUT answered with 303 becomes a GET, while a PUT answered with 302 stays a PUT. A POST
  // becomes a GET on 301, 302 and 303, but keeps its method on 307 and 308.
  if ((head.http_status == 303 && request.method != "HEAD") ||
      ((head.http_status == 301 || head.http_status == 302) && request.method == "POST")) {
    redirect.new_method = "GET";
  }
  redirect.new_site_for_cookies = head.redirect_url;
  redirect.new_referrer = request.referrer.is_valid() ? request.referrer.href() : std::string();
  redirect.insecure_scheme_was_upgraded =
      request.url.SchemeIs("http") && head.redirect_url.SchemeIs("https");
  return redirect;
}

// A utility process's own network, shared by every request of the process: the engine's chain of
// no browser context (no session's cookies, the platform's roots).
class UtilityNetworkFactory : public content::URLLoaderFactory {
 public:
  bool CanServe(const content::ResourceRequest& request) override { return true; }
  void Load(const content::ResourceRequest& request, Callback callback) override {
    content::GetURLLoaderFactoryChain(nullptr)->Load(request, std::move(callback));
  }
  void LoadStreaming(const content::ResourceRequest& request,
                     std::unique_ptr<content::URLLoaderClient> client) override {
    content::GetURLLoaderFactoryChain(nullptr)->LoadStreaming(request, std::move(client));
  }
};

}  // namespace

// The client of one load: hands its answers to the request while the load is the current one.
class ScriptUrlRequest::Client : public content::URLLoaderClient {
 public:
  Client(base::WeakPtr<ScriptUrlRequest> request, uint64_t load_number)
      : request_(std::move(request)), load_number_(load_number) {}

  void OnReceiveResponse(const content::ResponseHead& head) override {
    if (ScriptUrlRequest* request = Current())
      request->OnResponse(head);
  }
  void OnReceiveBodyChunk(std::string_view chunk) override {
    if (ScriptUrlRequest* request = Current())
      request->OnBodyChunk(chunk);
  }
  void OnComplete(int net_error) override {
    if (ScriptUrlRequest* request = Current())
      request->OnComplete(net_error);
  }

 private:
  // Null once the request is gone or has moved on, which makes a late answer a no-op. If a load
  // runs as number 1, its redirect raises the count to 2 and the following Start to 3. The first
  // load's client still holds 1, so nothing it says afterwards reaches the request.
  ScriptUrlRequest* Current() const {
    ScriptUrlRequest* request = request_.get();
    return request && request->load_number_ == load_number_ ? request : nullptr;
  }

  base::WeakPtr<ScriptUrlRequest> request_;
  const uint64_t load_number_;
};

// static
bool ScriptUrlRequest::CanRequest(v8_helpers::Arguments* arguments, v8::Local<v8::Object> options) {
  // Runs the URL, session and scheme checks of Create without starting anything; method, headers
  // and body are not looked at. A bad partition name gives false with the TypeError from
  // ChooseSession already thrown, while an invalid URL or an unsupported scheme gives a plain
  // false.
  v8::Isolate* isolate = arguments->isolate();
  std::string text;
  if (!StringOption(isolate, options, kUrlOption, &text) || !url::Url(text).is_valid())
    return false;
  SessionContext* session = nullptr;
  if (IsMainProcess()) {
    session = ChooseSession(arguments, options);
    if (!session)
      return false;
  }
  const uint32_t load_options = BooleanOption(isolate, options, kBypassSchemeHandlersOption)
                                    ? LoadOptionBypassSchemeHandlers
                                    : 0;
  return IsRequestableScheme(url::Url(text), session, load_options);
}

// static
void ScriptUrlRequest::Create(v8_helpers::Arguments* arguments) {
  // Whatever can refuse the options comes before the object is built, so a refused call leaves no
  // half-made request behind. The checks run in a fixed order, which decides the error a script
  // sees when several options are wrong: URL, then headers, then partition, then scheme.
  v8::Isolate* isolate = arguments->isolate();
  v8::Local<v8::Value> value = arguments->PeekNext();
  if (value.IsEmpty() || !value->IsObject()) {
    arguments->ThrowTypeError(std::string(kOptionsNotObjectError));
    return;
  }
  v8::Local<v8::Object> options = value.As<v8::Object>();
  content::ResourceRequest request;
  request.is_navigation = false;
  std::string text;
  if (StringOption(isolate, options, kMethodOption, &text))
    request.method = text;
  if (!StringOption(isolate, options, kUrlOption, &text) || !url::Url(text).is_valid()) {
    arguments->ThrowTypeError(std::string(kInvalidUrlError));
    return;
  }
  request.url = url::Url(text);
  // The request counts as first-party to its own URL for cookies. OnRedirect moves this along with
  // the URL.
  request.site_for_cookies = request.url;
  if (StringOption(isolate, options, kReferrerOption, &text))
    request.referrer = url::Url(text);
  if (StringOption(isolate, options, kOriginOption, &text) && !text.empty()) {
    // An origin text that does not parse is ignored rather than thrown, and the request then keeps
    // its default initiator.
    if (const url::Url origin(text); origin.is_valid())
      request.request_initiator = origin.GetOrigin();
  }
  bool credentials_given = false;
  if (StringOption(isolate, options, kCredentialsOption, &text)) {
    for (const CredentialsMode& mode : kCredentialsModes) {
      if (mode.name == text) {
        credentials_given = true;
        request.allow_credentials = mode.allow_credentials;
      }
    }
  }
  if (!ReadExtraHeaders(arguments, options, &request))
    return;
  uint32_t load_options = kLoadOptionSniffMimeType;
  // useSessionCookies matters only when no known credentials mode was given. With neither option,
  // cookies are blocked and credentials are off. With credentials 'omit' and useSessionCookies
  // true, the mode wins and credentials stay off.
  if (!credentials_given && !BooleanOption(isolate, options, kUseSessionCookiesOption)) {
    load_options |= kLoadOptionBlockAllCookies;
    request.allow_credentials = false;
  }
  if (BooleanOption(isolate, options, kBypassSchemeHandlersOption))
    load_options |= LoadOptionBypassSchemeHandlers;

  ScriptChunkedUploadSource* upload_source = nullptr;
  v8::Local<v8::Value> body = Property(isolate, options, kBodyOption);
  // A view's bytes are copied now, so later writes by the script do not change what is sent. A
  // function becomes a chunked upload whose data is produced while the load runs. Values of other
  // types, a string or a bare ArrayBuffer among them, are passed over and the request has no body.
  if (!body.IsEmpty() && body->IsArrayBufferView()) {
    v8::Local<v8::ArrayBufferView> view = body.As<v8::ArrayBufferView>();
    request.body.resize(view->ByteLength());
    view->CopyContents(request.body.data(), request.body.size());
  } else if (!body.IsEmpty() && body->IsFunction()) {
    upload_source = ScriptChunkedUploadSource::Create(isolate, body.As<v8::Function>());
    if (!upload_source)
      return;
    auto upload = std::make_shared<net::UploadData>();
    upload->AppendChunkedDataPipe(upload_source->BindNewRemote(), std::string());
    request.chunked_body = std::move(upload);
  }

  SessionContext* session = nullptr;
  if (IsMainProcess()) {
    session = ChooseSession(arguments, options);
    if (!session)
      return;
  }
  if (!IsRequestableScheme(request.url, session, load_options)) {
    arguments->ThrowTypeError(std::string(kUnsupportedSchemeError));
    return;
  }

  // Until CreateWrapper succeeds nothing else owns the loader, hence the explicit delete on the
  // failing path.
  auto* loader = new ScriptUrlRequest(session, std::move(request), load_options);
  v8::Local<v8::FunctionTemplate> class_template =
      GetOrCreateClassTemplate(isolate, &kWrapperInfo, /*constructor=*/nullptr, &BuildClassTemplate,
                               GetEmitterObjectTemplate(isolate));
  v8::Local<v8::Object> wrapper;
  if (!loader->CreateWrapper(isolate, class_template).ToLocal(&wrapper)) {
    delete loader;
    return;
  }
  // This strong handle keeps the wrapper from being collected while the load runs, even if the
  // script drops its reference; End lets go of it. The pins are set before Start, so they are
  // already in place for whatever the load calls back.
  loader->pinned_self_.Reset(isolate, wrapper);
  if (upload_source)
    loader->pinned_upload_source_.Reset(isolate, upload_source->GetWrapper());
  loader->Start();
  arguments->Return(wrapper);
}

ScriptUrlRequest::ScriptUrlRequest(SessionContext* session,
                                   content::ResourceRequest request,
                                   uint32_t load_options)
    : session_context_(session),
      load_options_(load_options),
      request_(std::move(request)),
      pacer_(std::make_shared<net::BodyPacer>()) {
  // The request refers back to this object only through weak pointers, so a loader that outlives
  // it finds null instead of a dangling pointer. The pacer is shared: the load holds it through
  // request_, and this object reports to it what the script has consumed.
  request_.url_loader_observer = weak_factory_.GetWeakPtr();
  request_.body_pacer = pacer_;
  if (request_.chunked_body) {
    request_.on_upload_progress = base::BindRepeating(
        [](ScriptUrlRequest* request, uint64_t sent) {
          if (request)
            request->OnUploadProgress(sent);
        },
        weak_factory_.GetWeakPtr());
  }
}

ScriptUrlRequest::~ScriptUrlRequest() {
  // End cancels without dropping the canceler, so after a finished request this is a further
  // Cancel on the same one. A canceler has to put up with being cancelled repeatedly.
  if (request_.canceler)
    request_.canceler->Cancel();
}

// static
void ScriptUrlRequest::BuildClassTemplate(v8::Isolate* isolate,
                                          v8::Local<v8::FunctionTemplate> class_template) {
  // Only the cancel method is added here. The emitter's methods come from the parent template that
  // Create passes along with this builder.
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kUrlRequestTypeName)
      .SetMethod(kUrlRequestCancelMethod, &ScriptUrlRequest::Cancel);
}

// Begins the first load and each one after a redirect. The previous load is cancelled first, and
// the new one gets its own canceler so that the two cannot stop each other. The number goes up
// before the Client is made, since the Client keeps the value it is given and compares it on every
// answer.
void ScriptUrlRequest::Start() {
  if (request_.canceler)
    request_.canceler->Cancel();
  request_.canceler = std::make_shared<net::TransactionCanceler>();
  ++load_number_;
  // What the script had not taken of an earlier load goes with it.
  pacer_->Consumed(received_);
  received_ = 0;
  delivered_ = 0;
  content::URLLoaderFactory* factory = PickFactory(request_.url);
  factory->LoadStreaming(request_,
                         std::make_unique<Client>(weak_factory_.GetWeakPtr(), load_number_));
}

content::URLLoaderFactory* ScriptUrlRequest::PickFactory(const url::Url& url) {
  // This destroys the factory of the previous load, so it must not run while that factory is still
  // on the call stack. OnRedirect posts a task before starting again for that reason.
  owned_factory_.reset();
  if (!session_context_) {
    // Made on first use and kept for the life of the process, so requests can share it without any
    // of them owning it.
    static UtilityNetworkFactory* const shared = new UtilityNetworkFactory;
    return shared;
  }
  const SchemeHandlerRegistry* registry = session_context_->GetSchemeHandlerRegistry();
  if (registry && !(load_options_ & LoadOptionBypassSchemeHandlers)) {
    // Interceptors are searched before registered handlers, so for a scheme present in both tables
    // the interceptor answers. Both come before the built-in choices below, which is how a handler
    // can take over file or https. The bypass option skips both tables.
    for (const SchemeHandlerRegistry::Table* table :
         {&registry->intercepted(), &registry->registered()}) {
      if (auto found = table->find(url.scheme()); found != table->end()) {
        owned_factory_ = std::make_unique<SchemeResponderFactory>(found->first, found->second.kind,
                                                                  found->second.handler);
        return owned_factory_.get();
      }
    }
  }
  if (url.SchemeIs("file")) {
    owned_factory_ = std::make_unique<ArchiveFileResponderFactory>();
    return owned_factory_.get();
  }
  owned_factory_ = content::CreateNetworkFactoryForRequester(
      session_context_, /*frame=*/nullptr, /*render_process_id=*/-1,
      content::URLLoaderFactoryType::kDocumentSubResource, url::Origin(), std::nullopt);
  return owned_factory_.get();
}

// Ends silently: the script gets neither a complete nor an error event for a request it cancelled
// itself.
void ScriptUrlRequest::Cancel() {
  End();
}

void ScriptUrlRequest::OnResponse(const content::ResponseHead& head) {
  // The target decides, not the status: a 302 without a valid redirect URL is reported to the
  // script as an ordinary response.
  if (head.redirect_url.is_valid())
    return OnRedirect(head);
  std::shared_ptr<net::HttpResponseHeaders> headers = HeadersOf(head);
  RunWithWrapper([&](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
    ScriptEvent event = CreateScriptEvent(isolate);
    if (event.IsEmpty())
      return;
    EmitEventWithArguments(isolate, wrapper, kResponseStartedEvent, event.wrapper,
                           {StringToV8(isolate, request_.url.href()),
                            ResponseRecordToScript(isolate, head, *headers)});
  });
}

void ScriptUrlRequest::OnRedirect(const content::ResponseHead& head) {
  const net::RedirectInfo redirect = ComputeRedirect(request_, head);
  // This load is over: what it still says does not count.
  const uint64_t redirected_load = ++load_number_;
  std::shared_ptr<net::HttpResponseHeaders> headers = HeadersOf(head);
  RunWithWrapper([&](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
    ScriptEvent event = CreateScriptEvent(isolate);
    if (event.IsEmpty())
      return;
    EmitEventWithArguments(
        isolate, wrapper, kRedirectEvent, event.wrapper,
        {RedirectInfoToScript(isolate, redirect), NetworkValueToScript(isolate, headers.get())});
  });
  // A listener cancelled the request.
  if (!running() || load_number_ != redirected_load)
    return;
  // The count covers the whole request, as Start does not reset it. The hop that reaches the limit
  // still goes on and the next one fails. The listener has already seen the redirect event by
  // then.
  if (++redirects_ > kMaxRedirects)
    return Finish(net::ERR_TOO_MANY_REDIRECTS);
  // A changed method means the request became a GET, which must not carry the old body. With the
  // method unchanged, as after a 307, the body stays in place for the next load.
  if (redirect.new_method != request_.method) {
    request_.body.clear();
    request_.chunked_body.reset();
  }
  request_.method = redirect.new_method;
  request_.url = redirect.new_url;
  request_.site_for_cookies = redirect.new_site_for_cookies;
  // From a task: the factory that answered may still be inside its call.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](ScriptUrlRequest* request, uint64_t redirected_load) {
            // Asked again because the script may cancel between the posting and the running of
            // this task. End raises load_number_, so the stale task then does nothing.
            if (request && request->running() && request->load_number_ == redirected_load) {
              request->Start();
            }
          },
          weak_factory_.GetWeakPtr(), redirected_load));
}

void ScriptUrlRequest::OnBodyChunk(std::string_view chunk) {
  if (chunk.empty())
    return;
  // Counts the bytes that have arrived but have not yet been reported to the pacer as consumed.
  // OnResume lowers it, and Start settles what is left.
  received_ += chunk.size();
  pending_data_.emplace_back(chunk);
  DeliverData();
}

void ScriptUrlRequest::OnUploadProgress(uint64_t sent) {
  RunWithWrapper([&](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
    ScriptEvent event = CreateScriptEvent(isolate);
    if (event.IsEmpty())
      return;
    EmitEventWithArguments(
        isolate, wrapper, kUploadProgressEvent, event.wrapper,
        {v8::Number::New(isolate, static_cast<double>(sent)), v8::Number::New(isolate, -1)});
  });
}

void ScriptUrlRequest::OnComplete(int net_error) {
  // The result is only stored, as the script may still have data to take. DeliverData passes it to
  // Finish once the queue has drained.
  pending_end_ = net_error;
  DeliverData();
}

void ScriptUrlRequest::DeliverData() {
  // At most one data event is outstanding. Say chunk A arrives and is delivered, then B and the
  // completion arrive before the script resumes. Both wait here. The first resume brings B in a
  // later task, and the second finds the queue empty and finishes the request.
  if (!running() || waiting_for_resume_)
    return;
  if (pending_data_.empty()) {
    if (pending_end_)
      Finish(*pending_end_);
    return;
  }
  // Chunks that queued up while the script was busy go in one event.
  auto joined = std::make_unique<std::string>(std::move(pending_data_.front()));
  pending_data_.pop_front();
  // The first chunk goes whole whatever its size; the limit of 1,048,576 bytes only governs what
  // is added to it. Of chunks of 700,000, 300,000 and 100,000 bytes, the first two go together as
  // 1,000,000 and the third waits, since it would make 1,100,000.
  while (!pending_data_.empty() &&
         joined->size() + pending_data_.front().size() <= kMaxDataEventBytes) {
    *joined += pending_data_.front();
    pending_data_.pop_front();
  }
  // Set before the event goes out, because a listener may call resume from inside it. Set
  // afterwards, it would overwrite the false from OnResume and delivery would stall.
  waiting_for_resume_ = true;
  // Taken now because joined gives up its string further down, while the resume callback still
  // needs the size.
  const size_t delivered = joined->size();
  delivered_ += delivered;
  RunWithWrapper([&](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
    // Progress goes with the data it counts, once per event rather than per chunk.
    if (ScriptEvent progress = CreateScriptEvent(isolate); !progress.IsEmpty()) {
      EmitEventWithArguments(isolate, wrapper, kDownloadProgressEvent, progress.wrapper,
                             {v8::Number::New(isolate, static_cast<double>(delivered_))});
    }
    ScriptEvent event = CreateScriptEvent(isolate);
    if (event.IsEmpty())
      return;
    // The buffer takes the bytes over: no copy on the way to the script.
    std::string* bytes = joined.release();
    // The string object itself lives on the heap, so data() stays valid even for short texts
    // stored inside it. V8 runs the deleter when it is done with the store, and that frees the
    // string.
    std::unique_ptr<v8::BackingStore> store = v8::ArrayBuffer::NewBackingStore(
        bytes->data(), bytes->size(),
        [](void*, size_t, void* bytes) { delete static_cast<std::string*>(bytes); }, bytes);
    v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, std::move(store));
    v8::Local<v8::Function> resume =
        CreateScriptFunctionFromCallback(isolate,
                                         base::BindRepeating(
                                             [](ScriptUrlRequest* request, uint64_t load_number,
                                                size_t delivered, v8_helpers::Arguments*) {
                                               // A resume function kept from an earlier load does
                                               // nothing. After a redirect, Start has already
                                               // reported those bytes to the pacer, and counting
                                               // them again would credit more than was received.
                                               if (request && request->load_number_ == load_number)
                                                 request->OnResume(delivered);
                                             },
                                             weak_factory_.GetWeakPtr(), load_number_, delivered),
                                         /*one_time=*/true);
    EmitEventWithArguments(isolate, wrapper, kDataEvent, event.wrapper, {buffer, resume});
  });
}

void ScriptUrlRequest::OnResume(size_t delivered) {
  waiting_for_resume_ = false;
  pacer_->Consumed(delivered);
  // The count is unsigned, so the subtraction is capped to keep it from wrapping below zero.
  received_ -= std::min<uint64_t>(received_, delivered);
  // Not inside the listener that resumed: the next data comes from a task of its own.
  if (deliver_posted_)
    return;
  // One posted task is enough, since DeliverData looks at the whole state when it runs. The flag
  // is cleared before that call so that a resume made during it can post the next task.
  deliver_posted_ = true;
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE,
                                                           base::BindOnce(
                                                               [](ScriptUrlRequest* request) {
                                                                 if (!request)
                                                                   return;
                                                                 request->deliver_posted_ = false;
                                                                 request->DeliverData();
                                                               },
                                                               weak_factory_.GetWeakPtr()));
}

void ScriptUrlRequest::Finish(int net_error) {
  // The object stays alive for its events even if the script let go of it: the pin goes after.
  v8::Global<v8::Object> self = std::move(pinned_self_);
  v8::Global<v8::Object> upload_source = std::move(pinned_upload_source_);
  // From here on the load's client is ignored, so nothing more can arrive while the listeners of
  // the last event run.
  ++load_number_;
  RunWithWrapper([&](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
    ScriptEvent event = CreateScriptEvent(isolate);
    if (event.IsEmpty())
      return;
    // Exactly one of the two events is chosen: complete without arguments for net::OK, otherwise
    // error with the text of the net error.
    if (net_error == net::OK) {
      EmitEventWithArguments(isolate, wrapper, kCompleteEvent, event.wrapper, {});
    } else {
      EmitEventWithArguments(isolate, wrapper, kErrorEvent, event.wrapper,
                             {StringToV8(isolate, net::ErrorToString(net_error))});
    }
  });
  End();
}

void ScriptUrlRequest::End() {
  // Raised before the cancel, so that an answer the load gives while being cancelled already
  // counts as stale. Data still queued is discarded with the stored result, and once the pins are
  // gone the wrapper lives only as long as something else holds it.
  ++load_number_;
  if (request_.canceler)
    request_.canceler->Cancel();
  pending_data_.clear();
  pending_end_.reset();
  pinned_self_.Reset();
  pinned_upload_source_.Reset();
}

void ScriptUrlRequest::OnAuthRequired(const url::Url& url,
                                      bool first_auth_attempt,
                                      const net::AuthChallengeInfo& challenge,
                                      std::shared_ptr<const net::HttpResponseHeaders> headers,
                                      content::LoginAuthRequiredCallback answer) {
  RunWithWrapper([&](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
    ScriptEvent event = CreateScriptEvent(isolate);
    if (event.IsEmpty())
      return;
    // LoginCredentialsAnswer: a user name and a password answer; anything else declines.
    v8::Local<v8::Function> respond = CreateScriptFunctionFromCallback(
        isolate,
        base::BindRepeating(
            [](std::shared_ptr<content::LoginAuthRequiredCallback> answer,
               v8_helpers::Arguments* arguments) {
              // The callback can run only once, but a repeating binding needs state it can share,
              // hence the shared pointer. Running it empties it, and this check catches a call
              // after that.
              if (!*answer)
                return;
              std::u16string username;
              std::u16string password;
              // The order matters, because GetNext moves on to the next argument while PeekNext
              // does not. Given 'ann' and 'pw', both are read and sent as credentials. Given only
              // 'ann', the name is read, the second peek finds no string, and the login is
              // declined.
              v8::Local<v8::Value> first = arguments->PeekNext();
              if (!first.IsEmpty() && first->IsString() && arguments->GetNext(&username) &&
                  !arguments->PeekNext().IsEmpty() && arguments->PeekNext()->IsString() &&
                  arguments->GetNext(&password)) {
                std::move(*answer).Run(net::AuthCredentials{username, password});
                return;
              }
              std::move(*answer).Run(std::nullopt);
            },
            std::make_shared<content::LoginAuthRequiredCallback>(std::move(answer))),
        /*one_time=*/true);
    EmitEventWithArguments(isolate, wrapper, kLoginEvent, event.wrapper,
                           {AuthInfoToScript(isolate, challenge), respond});
  });
}

// Answered at once with the same error and without an event, so the script is not asked to decide
// about the certificate.
void ScriptUrlRequest::OnSSLCertificateError(const url::Url& url,
                                             int net_error,
                                             const net::X509CertificateRef& certificate,
                                             CertificateErrorCallback answer) {
  // A script's own request trusts only what the session trusts: the error stands.
  std::move(answer).Run(net_error);
}

}  // namespace brindlex
