/*
 * Lets scripts watch and steer a session's network requests. The setters store one listener and
 * filter per stage, in one table for stages that wait for an answer and another for stages that
 * are just told. A waiting stage parks the request's continuation and an output slot under the
 * request's id with a fresh ticket, then calls the listener with details and an answer function.
 * The answer is written through the slot and the continuation is posted as a task. The ticket must
 * match at that point, so an answer function kept from an earlier stage cannot resume a later one.
 */
#include "src/api/web_request_object.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/location.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/string_util.h"
#include "engine/base/task_runner.h"
#include "engine/base/time.h"
#include "engine/base/values.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/net/filename_util.h"
#include "engine/net/net_errors.h"
#include "engine/v8/converter.h"
#include "src/api/contents_object_impl.h"
#include "src/api/frame_object.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/network_record_converter.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_function.h"
#include "src/bindings/value_converter.h"
#include "src/browser/session_context.h"

namespace brindlex {

namespace {

constexpr std::string_view kHttpVersionPrefix = "HTTP/";
constexpr std::string_view kContentDispositionHeader = "Content-Disposition";
// How a Content-Disposition value is shown: its type, then its file name in quotes.
constexpr std::string_view kDispositionAttachment = "attachment;";
constexpr std::string_view kDispositionInline = "inline;";
constexpr std::string_view kDispositionFileName = " filename=";

// The constructor callback Create gives the class template: script that tries to construct the
// object itself gets an error.
void ConstructWebRequest(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8_helpers::Arguments(info).ThrowError(kNotConstructibleError);
}

// The strings of the array under `key` of `object`, duplicates folded; false when the key is
// missing or its value is not an array of strings (a getter that throws counts as that too).
bool ReadStringSet(v8::Isolate* isolate,
                   v8::Local<v8::Object> object,
                   std::string_view key,
                   std::set<std::string>* out) {
  // Holds back what a throwing getter raises, so the caller can throw its own error for urls or
  // carry on as if types were absent.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> value;
  if (!object->Get(context, v8_helpers::StringToV8(isolate, key)).ToLocal(&value) ||
      !value->IsArray()) {
    return false;
  }
  v8::Local<v8::Array> array = value.As<v8::Array>();
  // Filled apart from `out`, which stays untouched on failure. SetListener relies on this for
  // types: ["image", 5] fails at the second element and leaves an empty set, which restricts
  // nothing, rather than a set holding just "image".
  std::set<std::string> texts;
  // The length is read again on each round, since an element's getter can run script that changes
  // the array.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    std::string text;
    if (!array->Get(context, i).ToLocal(&element) || !element->IsString() ||
        !v8_helpers::ConvertFromV8(isolate, element, &text)) {
      return false;
    }
    texts.insert(std::move(text));
  }
  *out = std::move(texts);
  return true;
}

// Looks the table up backwards, from value to name. A type without a row, kOther among them, comes
// out as "other".
std::string_view ResourceTypeName(WebRequestResourceType type) {
  return NameOfValue(kResourceTypeNames, type).value_or(kOtherResourceTypeName);
}

// The version is fixed text; the code and reason come from the headers. Code 404 with text "Not
// Found" gives "HTTP/1.1 404 Not Found"; without a text the line ends at the code, with no
// trailing space. The form is one ParseStatusLine can read back, which ApplyAnswer needs when an
// answer brings no status line.
std::string StatusLineOf(const net::HttpResponseHeaders& headers) {
  std::string line = "HTTP/1.1 " + std::to_string(headers.status_code());
  if (!headers.status_text().empty())
    line += " " + headers.status_text();
  return line;
}

// "HTTP/<version> <code>[ <reason>]"; false for any other text.
bool ParseStatusLine(std::string_view line, int* code, std::string* reason) {
  // The value check covers the whole line, so the reason taken from it below cannot carry a line
  // break into the new headers. The version after the slash is not examined.
  if (!line.starts_with(kHttpVersionPrefix) || !net::IsValidHeaderValue(line))
    return false;
  const size_t space = line.find(' ');
  if (space == std::string_view::npos)
    return false;
  // For "HTTP/1.1 404 Not Found" the first space is at 8, `rest` is "404 Not Found", `digits` is
  // "404" and the reason becomes "Not Found". With "HTTP/1.1 200" `digits` is all of `rest` and
  // the reason is empty. Two spaces after the version make `digits` empty, which fails.
  std::string_view rest = line.substr(space + 1);
  const std::string_view digits = rest.substr(0, rest.find(' '));
  int parsed = 0;
  // Three characters and a value of at least 100 leave the range 100 to 999. The lower bound also
  // turns away "099" and signed text such as "-12", which is three characters long too. The
  // outputs are written after this point, so a failure leaves them as they were.
  if (digits.size() != 3 || !base::StringToInt(digits, &parsed) || parsed < 100)
    return false;
  *code = parsed;
  *reason = digits.size() < rest.size() ? std::string(rest.substr(digits.size() + 1)) : "";
  return true;
}

// A Content-Disposition value as listeners see it: its type and its file name, decoded.
std::string DispositionForListeners(std::string_view value) {
  // The text is rebuilt from the parsed parts, so other parameters of the header do not show. An
  // attachment named a.txt reads: attachment; filename="a.txt". The name part and its quotes are
  // there even when the parsed name is empty.
  const net::ContentDisposition disposition = net::ParseContentDisposition(value, "");
  return std::string(disposition.is_attachment ? kDispositionAttachment : kDispositionInline) +
         std::string(kDispositionFileName) + "\"" + disposition.file_name + "\"";
}

// Each header name as written, with the list of its values in line order.
v8::Local<v8::Value> ResponseHeadersToScript(v8::Isolate* isolate,
                                             const net::HttpResponseHeaders& headers) {
  // Repeated headers share one list: the lines "Set-Cookie: a=1" and "Set-Cookie: b=2" become one
  // Set-Cookie key with ["a=1", "b=2"].
  base::Value::Dict dict;
  for (const auto& [name, value] : headers.lines()) {
    base::Value::List* list = dict.FindList(name);
    if (!list)
      list = &dict.Set(name, base::Value::List())->GetList();
    // An empty disposition is passed on empty; DispositionForListeners would add a type and a pair
    // of quotes to it.
    const bool disposition =
        base::EqualsCaseInsensitiveASCII(name, kContentDispositionHeader) && !value.empty();
    list->Append(disposition ? DispositionForListeners(value) : value);
  }
  return NativeValueToScript(isolate, base::Value(std::move(dict)));
}

v8::Local<v8::Object> RequestHeaderMapToScript(v8::Isolate* isolate,
                                               const RequestHeaderMap& headers) {
  // The object is a copy. A listener that edits it changes nothing until it hands the headers back
  // in its answer, where ApplyAnswer reads them.
  const ScriptDictionary object = ScriptDictionary::CreateEmpty(isolate);
  for (const auto& [name, value] : headers)
    object.Set(name, value);
  return object.GetHandle();
}

// RequestDetailsFill: the keys every stage's details have, from the request's record.
void FillDetails(const ScriptDictionary& details, const RequestInfoRecord& info) {
  v8::Isolate* isolate = details.isolate();
  // Script numbers are doubles, so an id is exact up to 2^53.
  details.Set(kDetailsIdKey, static_cast<double>(info.id));
  details.Set(kDetailsUrlKey, info.url.href());
  details.Set(kDetailsMethodKey, info.method);
  // The time of this call, not of the request's start, so the stages of one request can carry
  // different timestamps.
  details.Set(kDetailsTimestampKey, base::Time::Now().ToJsTime());
  details.Set(kDetailsResourceTypeKey, std::string(ResourceTypeName(info.type)));
  // The key is left out, not set to an empty string, while no address is known.
  if (!info.remote_address.empty())
    details.Set(kDetailsIpKey, info.remote_address);
  // These four keys appear together, once the record has response headers. A listener for an
  // earlier stage must expect them to be missing.
  if (info.response_headers) {
    details.Set(kDetailsFromCacheKey, info.from_cache);
    details.Set(kDetailsStatusLineKey, StatusLineOf(*info.response_headers));
    details.Set(kDetailsStatusCodeKey, info.response_headers->status_code());
    details.Set(kDetailsResponseHeadersKey,
                ResponseHeadersToScript(isolate, *info.response_headers));
  }
  content::FrameHost* frame =
      info.frame_routing_id == extensions::kNoFrameRoutingId
          ? nullptr
          : content::FrameHost::FromID({info.render_process_id, info.frame_routing_id});
  // A navigation's frame may have no host yet; its node knows the page.
  content::FrameTreeNode* node =
      info.frame_tree_node_id < 0
          ? nullptr
          : content::FrameTreeNode::GloballyFindByID(info.frame_tree_node_id);
  // The frame found by process and routing id wins; the node's current frame is the fallback when
  // that lookup gave nothing.
  if (!frame && node)
    frame = node->current_frame_host();
  // The property is handed the frame's global id, not the pointer, since script can keep the
  // details object longer than the frame lives.
  if (frame) {
    DefineLazyFrameProperty(isolate, details.GetHandle(), kDetailsFrameKey, frame->GetGlobalId(),
                            /*enumerable=*/true);
  }
  // A node without a current frame can still lead to its page, so a request can have webContents
  // but no frame key.
  content::PageContents* page = frame  ? frame->GetPageContents()
                                : node ? node->page_contents()
                                       : nullptr;
  // Both page keys are left out when there is no contents object or its script wrapper is gone.
  // This is the last step here, so the early return skips nothing else.
  ContentsObjectImpl* contents = ContentsObjectImpl::FromPage(page);
  if (!contents || contents->GetWrapper().IsEmpty())
    return;
  details.Set(kDetailsContentsKey, v8::Local<v8::Value>(contents->GetWrapper()));
  details.Set(kDetailsContentsIdKey, contents->id());
}

// The keys every stage adds after the common ones: the referrer, and the body when there is one.
void FillRequestExtras(const ScriptDictionary& details, const content::ResourceRequest& request) {
  // The referrer key is present even without a valid referrer, then as an empty string, while
  // uploadData is missing when the body is empty.
  details.Set(kDetailsReferrerKey, request.referrer.is_valid() ? request.referrer.href() : "");
  if (!request.body.empty())
    details.Set(kDetailsUploadDataKey, PostDataToScript(details.isolate(), request.body));
}

// Runs `task` later on the current sequence; at shutdown, when there is none, drops it: whatever
// it would answer is going too.
void PostToSequence(base::OnceClosure task) {
  // ~AnswerState, Resume and the interceptor's destructor post through here, so none of them runs
  // a continuation on its own stack.
  if (base::SequencedTaskRunner::HasCurrentDefault())
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE, std::move(task));
}

// This leaves an exception pending in the isolate but does not leave the C++ caller: ApplyAnswer
// goes on after it and still resumes the request.
void ThrowTypeError(v8::Isolate* isolate, std::string_view message) {
  isolate->ThrowException(v8::Exception::TypeError(v8_helpers::StringToV8(isolate, message)));
}

}  // namespace

// ListenerFilter -------------------------------------------------------------------------------

ListenerFilter::ListenerFilter() = default;
ListenerFilter::ListenerFilter(const ListenerFilter&) = default;
ListenerFilter& ListenerFilter::operator=(const ListenerFilter&) = default;
ListenerFilter::~ListenerFilter() = default;

// URL and type must both match, and an empty set of either lets everything through. With a pattern
// for https URLs and the type image, a script loaded over https fails on its type. The default
// filter, used when a setter gets a listener alone, matches every request.
bool ListenerFilter::Matches(const url::Url& url, WebRequestResourceType type) const {
  if (!url_patterns.empty()) {
    bool any = false;
    for (const extensions::URLPattern& pattern : url_patterns) {
      // The assignment inside the condition is meant: it keeps the result for the check after the
      // loop and stops at the first match.
      if ((any = pattern.MatchesURL(url)))
        break;
    }
    if (!any)
      return false;
  }
  return types.empty() || types.contains(type);
}

// AnswerState ----------------------------------------------------------------------------------

// The state behind one answer function: the first call applies its answer; a function let go
// without one cancels its request.
class ScriptRequestInterceptor::AnswerState {
 public:
  // The interceptor is held weakly because script can keep the answer function after the
  // interceptor is destroyed; an answer then does nothing.
  AnswerState(base::WeakPtr<ScriptRequestInterceptor> interceptor, uint64_t id, uint64_t ticket)
      : interceptor_(std::move(interceptor)), id_(id), ticket_(ticket) {}
  AnswerState(const AnswerState&) = delete;
  AnswerState& operator=(const AnswerState&) = delete;
  // Runs when the last reference to the state goes, which also happens when the answer function
  // could not be created. In that case RunAnsweringListener has removed its entry before the
  // posted task runs, and the task finds no matching ticket.
  ~AnswerState() {
    if (answered_)
      return;
    // From a task: the function may be collected in the middle of a collection.
    PostToSequence(
        base::BindOnce(&ScriptRequestInterceptor::CancelUnanswered, interceptor_, id_, ticket_));
  }

  void Run(v8_helpers::Arguments* args) {
    if (answered_)
      return;
    // Set before the answer is applied: reading the answer's properties can run getters, and a
    // call of the answer function from one of them must count as a second call.
    answered_ = true;
    if (ScriptRequestInterceptor* interceptor = interceptor_.get())
      interceptor->ApplyAnswer(id_, ticket_, args);
  }

 private:
  const base::WeakPtr<ScriptRequestInterceptor> interceptor_;
  const uint64_t id_;
  // The id alone is not enough, as one request can be blocked at several stages in turn. The
  // ticket names the one wait this function may end.
  const uint64_t ticket_;
  bool answered_ = false;
};

// ScriptRequestInterceptor ---------------------------------------------------------------------

// static
v8::Local<v8::Object> ScriptRequestInterceptor::Create(v8::Isolate* isolate,
                                                       SessionContext* session) {
  auto made = std::unique_ptr<ScriptRequestInterceptor>(new ScriptRequestInterceptor(session));
  v8::Local<v8::Object> wrapper;
  if (!made->CreateWrapper(isolate,
                           GetOrCreateClassTemplate(isolate, &kWrapperInfo, &ConstructWebRequest,
                                                    &BuildClassTemplate))
           .ToLocal(&wrapper)) {
    // The unique_ptr still owns the interceptor here and deletes it; the caller gets an empty
    // handle.
    return v8::Local<v8::Object>();
  }
  made.release();  // The wrapper owns it now.
  return wrapper;
}

ScriptRequestInterceptor::ScriptRequestInterceptor(SessionContext* session) {
  RequestStageHandlerLink(session, this);
}

ScriptRequestInterceptor::~ScriptRequestInterceptor() {
  // Done first, so answer functions and the tasks they posted no longer reach this object while
  // its waiting requests are being ended.
  weak_factory_.InvalidateWeakPtrs();
  // Every request still waiting is answered: it is aborted rather than left to wait.
  for (auto& [id, blocked] : blocked_requests_)
    PostToSequence(base::BindOnce(std::move(blocked.continuation), net::ERR_ABORTED));
}

// static
void ScriptRequestInterceptor::BuildClassTemplate(v8::Isolate* isolate,
                                                  v8::Local<v8::FunctionTemplate> class_template) {
  // The stage is a template argument, fixed when the method is registered. The first three setters
  // write to the answering table, the other five to the notice table.
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kWebRequestTypeName)
      .SetMethod(kOnBeforeRequestMethod, &SetAnsweringListener<AnswerStage::kRequestStart>)
      .SetMethod(kOnBeforeSendHeadersMethod, &SetAnsweringListener<AnswerStage::kRequestHeaders>)
      .SetMethod(kOnHeadersReceivedMethod, &SetAnsweringListener<AnswerStage::kResponseHeaders>)
      .SetMethod(kOnSendHeadersMethod, &SetNoticeListener<NoticeStage::kHeadersSent>)
      .SetMethod(kOnBeforeRedirectMethod, &SetNoticeListener<NoticeStage::kRedirect>)
      .SetMethod(kOnResponseStartedMethod, &SetNoticeListener<NoticeStage::kResponseStarted>)
      .SetMethod(kOnErrorOccurredMethod, &SetNoticeListener<NoticeStage::kFailed>)
      .SetMethod(kOnCompletedMethod, &SetNoticeListener<NoticeStage::kCompleted>);
}

// static
template <AnswerStage kStage>
void ScriptRequestInterceptor::SetAnsweringListener(ScriptRequestInterceptor* self,
                                                    v8_helpers::Arguments* args) {
  // The two kinds of stage have separate tables, so an AnswerStage and a NoticeStage with the same
  // number do not collide.
  self->SetListener(&self->answering_listeners_, static_cast<int32_t>(kStage), args);
}

// static
template <NoticeStage kStage>
void ScriptRequestInterceptor::SetNoticeListener(ScriptRequestInterceptor* self,
                                                 v8_helpers::Arguments* args) {
  self->SetListener(&self->notice_listeners_, static_cast<int32_t>(kStage), args);
}

// Takes (listener), (filter, listener), (null) or (filter, null). The table is changed after the
// whole filter has been read and checked, so a call that throws leaves the stage's former listener
// and filter in place.
void ScriptRequestInterceptor::SetListener(std::map<int32_t, ListenerEntry>* table,
                                           int32_t stage,
                                           v8_helpers::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> current = args->PeekNext();
  if (!current.IsEmpty())
    args->Skip();
  ListenerFilter filter;
  // A function is an object too, so it has to be ruled out before the argument is read as a
  // filter. Null is not an object to V8 and skips this block.
  if (!current.IsEmpty() && !current->IsFunction() && current->IsObject()) {
    v8::Local<v8::Object> filter_object = current.As<v8::Object>();
    std::set<std::string> urls;
    std::set<std::string> types;
    // The urls key is required even to filter by type alone: {urls: [], types: ["image"]} matches
    // images from every URL, while leaving urls out throws.
    if (!ReadStringSet(isolate, filter_object, kFilterUrlsKey, &urls))
      return args->ThrowTypeError(kFilterUrlsError);
    // Types that are no list of strings restrict nothing.
    ReadStringSet(isolate, filter_object, kFilterTypesKey, &types);
    // If nothing follows the filter, `current` remains the filter object, which is neither a
    // function nor null, and the call ends in the listener error at the bottom.
    if (v8::Local<v8::Value> next = args->PeekNext(); !next.IsEmpty()) {
      args->Skip();
      current = next;
    }
    // The set is sorted, so with several bad patterns the error names the first in string order,
    // not the first in the script's array.
    for (const std::string& text : urls) {
      extensions::URLPattern pattern(extensions::URLPattern::kSchemeAll);
      const extensions::URLPattern::ParseResult result = pattern.Parse(text);
      if (result != extensions::URLPattern::ParseResult::kSuccess) {
        return args->ThrowTypeError(
            std::string(kInvalidUrlPatternError) + text + ": " +
            std::string(extensions::URLPattern::GetParseResultString(result)));
      }
      filter.url_patterns.insert(std::move(pattern));
    }
    for (const std::string& name : types) {
      const NamedValue<WebRequestResourceType>* entry = FindNamedValue(kResourceTypeNames, name);
      // "other" has no row in the table. Details can report that name, but a filter that asks for
      // it gets "Unknown type other".
      if (!entry || entry->value == WebRequestResourceType::kOther)
        return args->ThrowTypeError(std::string(kUnknownResourceTypeError) + name);
      filter.types.insert(entry->value);
    }
  }
  if (!current.IsEmpty() && current->IsFunction()) {
    // A stage has one listener: setting another replaces filter and function together. Requests
    // already waiting on the old listener keep their answer functions, which do not depend on this
    // entry.
    ListenerEntry& entry = (*table)[stage];
    entry.filter = std::move(filter);
    entry.listener = SharedScriptFunction(isolate, current.As<v8::Function>());
    return;
  }
  // Removes the listener, or does nothing if none was set. Requests it has blocked still wait for
  // their answers.
  if (!current.IsEmpty() && current->IsNull()) {
    table->erase(stage);
    return;
  }
  args->ThrowTypeError(kListenerArgumentError);
}

// Works because null erases a stage's entry instead of leaving an empty one behind.
bool ScriptRequestInterceptor::HasAnyListener() const {
  return !notice_listeners_.empty() || !answering_listeners_.empty();
}

base::WeakPtr<RequestStageHandler> ScriptRequestInterceptor::GetWeakPtr() {
  // Comes from the same factory as the pointers in AnswerState, so the destructor ends both kinds
  // at once.
  return weak_factory_.GetWeakPtr();
}

// Returns kStageGoOn when no listener takes the request; the continuation is then dropped unrun
// and the caller carries on by itself. Returns kStagePending when a listener was called; the
// request then waits for the continuation to run from a task.
int ScriptRequestInterceptor::RunAnsweringListener(AnswerStage stage,
                                                   const RequestInfoRecord& info,
                                                   const content::ResourceRequest& request,
                                                   StageContinuation continuation,
                                                   AnswerSlot slot,
                                                   const RequestHeaderMap* request_headers) {
  const auto entry = answering_listeners_.find(static_cast<int32_t>(stage));
  if (entry == answering_listeners_.end() || !entry->second.filter.Matches(info.url, info.type))
    return kStageGoOn;
  // Say request 7 is blocked at its start with ticket 1 and later at its headers with ticket 2. A
  // late call of the first answer function brings ticket 1, finds 2 in the entry and is ignored.
  const uint64_t ticket = ++last_ticket_;
  // Stored before the listener is called, because the listener may answer during that call and
  // ApplyAnswer must find the entry.
  blocked_requests_[info.id] = BlockedRequest{std::move(continuation), std::move(slot), ticket};
  // `entry` must not be used once this call has started: the listener can set its own stage to
  // null, which erases it.
  const bool called = CallListener(
      entry->second.listener, info, request,
      [&](const ScriptDictionary& details) -> std::optional<std::vector<v8::Local<v8::Value>>> {
        v8::Isolate* isolate = details.isolate();
        if (request_headers) {
          details.Set(kDetailsRequestHeadersKey,
                      RequestHeaderMapToScript(isolate, *request_headers));
        }
        // The callback bound below holds the state, so the state lives as long as the function
        // does. If the function is collected without a call, the state's destructor cancels the
        // request.
        auto state = std::make_shared<AnswerState>(weak_factory_.GetWeakPtr(), info.id, ticket);
        v8::Local<v8::Function> answer = CreateScriptFunctionFromCallback(
            isolate,
            base::BindRepeating([](std::shared_ptr<AnswerState> state,
                                   v8_helpers::Arguments* args) { state->Run(args); },
                                std::move(state)),
            /*one_time=*/true);
        // Without an answer function the listener is not called at all, since the request could
        // then end in no other way than a cancel.
        if (answer.IsEmpty())
          return std::nullopt;
        return std::vector<v8::Local<v8::Value>>{answer};
      });
  // True even if the listener answered during the call, as Resume posts the continuation and it
  // has not run yet. A listener that throws before answering also leaves the request pending,
  // until its answer function is called or collected.
  if (called)
    return kStagePending;
  // Nobody can answer: the request goes on as if no listener were set.
  if (const auto blocked = blocked_requests_.find(info.id);
      blocked != blocked_requests_.end() && blocked->second.ticket == ticket) {
    blocked_requests_.erase(blocked);
  }
  return kStageGoOn;
}

int ScriptRequestInterceptor::InterceptRequestStart(const RequestInfoRecord& info,
                                                    const content::ResourceRequest& request,
                                                    StageContinuation continuation,
                                                    url::Url* redirect_url) {
  // The slot keeps the bare pointer and ApplyAnswer writes through it later, so the URL must stay
  // alive while the request is blocked. It is left untouched unless the answer holds a usable
  // redirect.
  return RunAnsweringListener(AnswerStage::kRequestStart, info, request, std::move(continuation),
                              RedirectSlot{redirect_url}, nullptr);
}

int ScriptRequestInterceptor::InterceptRequestHeaders(const RequestInfoRecord& info,
                                                      const content::ResourceRequest& request,
                                                      StageContinuation continuation,
                                                      RequestHeaderMap* headers) {
  // The headers are passed twice: in the slot as the place an answer replaces, and as the map
  // shown to the listener.
  return RunAnsweringListener(AnswerStage::kRequestHeaders, info, request, std::move(continuation),
                              RequestHeadersSlot{headers}, headers);
}

int ScriptRequestInterceptor::InterceptResponseHeaders(
    const RequestInfoRecord& info,
    const content::ResourceRequest& request,
    StageContinuation continuation,
    const net::HttpResponseHeaders* received,
    std::shared_ptr<net::HttpResponseHeaders>* override_headers) {
  // The received status line is copied as text now, so `received` is not needed when the answer
  // comes. If it is null the text is empty, and an answer with responseHeaders must then bring a
  // statusLine of its own or fail to parse.
  return RunAnsweringListener(
      AnswerStage::kResponseHeaders, info, request, std::move(continuation),
      ResponseHeadersSlot{override_headers, received ? StatusLineOf(*received) : std::string()},
      nullptr);
}

void ScriptRequestInterceptor::ApplyAnswer(uint64_t id,
                                           uint64_t ticket,
                                           v8_helpers::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> answer;
  if (!args->GetNext(&answer)) {
    // Used up without an answer: its request is cancelled (see the file comment).
    args->ThrowError();
    return CancelUnanswered(id, ticket);
  }
  // The wait this answer belongs to may be over: the request completed, failed or was forgotten,
  // or its id is blocked again under a newer ticket. The answer is then ignored without an error.
  const auto entry = blocked_requests_.find(id);
  if (entry == blocked_requests_.end() || entry->second.ticket != ticket)
    return;
  // An answer that is not an object, such as null or a number, keeps this value and lets the
  // request go on unchanged.
  int result = net::OK;
  if (answer->IsObject()) {
    const ScriptDictionary object(isolate, answer.As<v8::Object>());
    bool cancel = false;
    // Cancel comes before the other keys: {cancel: true, redirectURL: ...} blocks the request and
    // the URL is not read. After that the slot's type decides which keys count, so a redirectURL
    // given at the headers stage is ignored.
    if (object.Get(kAnswerCancelKey, &cancel) && cancel) {
      result = net::ERR_BLOCKED_BY_CLIENT;
    } else if (auto* redirect = std::get_if<RedirectSlot>(&entry->second.slot)) {
      v8::Local<v8::Value> value;
      std::string text;
      if (object.Get(kAnswerRedirectUrlKey, &value) && value->IsString() &&
          v8_helpers::ConvertFromV8(isolate, value, &text)) {
        const url::Url to(text);
        if (to.is_valid() && to.SchemeIsHTTPOrHTTPS())
          *redirect->url = to;
        else
          ThrowTypeError(isolate, std::string(kRedirectUrlError) + text);
      }
    } else if (auto* request = std::get_if<RequestHeadersSlot>(&entry->second.slot)) {
      v8::Local<v8::Value> value;
      if (object.Get(kAnswerRequestHeadersKey, &value) && value->IsObject()) {
        // Collected apart, so a bad header leaves the request's map as it was. A good answer
        // replaces the map whole: if the request has A and B and the answer gives just A, B is no
        // longer sent.
        net::HttpRequestHeaders headers;
        if (RequestHeadersFromValue(isolate, value, &headers))
          *request->headers = RequestHeaderMap(headers.headers().begin(), headers.headers().end());
        else
          ThrowTypeError(isolate, kRequestHeadersError);
      }
    } else if (auto* response = std::get_if<ResponseHeadersSlot>(&entry->second.slot)) {
      // The received line is the default. A statusLine in the answer takes effect together with
      // responseHeaders; given alone, it changes nothing.
      std::string status_line = response->received_status_line;
      v8::Local<v8::Value> line_value;
      if (object.Get(kAnswerStatusLineKey, &line_value) && line_value->IsString())
        v8_helpers::ConvertFromV8(isolate, line_value, &status_line);
      v8::Local<v8::Value> value;
      if (object.Get(kAnswerResponseHeadersKey, &value) && value->IsObject()) {
        int code = 0;
        std::string reason;
        if (!ParseStatusLine(status_line, &code, &reason)) {
          ThrowTypeError(isolate, kStatusLineError);
        } else {
          // Code and reason are what is kept of the status line. The override is set after the
          // headers have converted, so a failure leaves the received response in force.
          auto headers = std::make_shared<net::HttpResponseHeaders>(code, reason);
          if (ResponseHeadersFromValue(isolate, value, headers.get()))
            *response->override_headers = std::move(headers);
          else
            ThrowTypeError(isolate, kResponseHeadersError);
        }
      }
    }
  }
  // Also reached after a TypeError above: the script sees the exception, and its request is still
  // released.
  Resume(id, result);
}

// Called for an answer without arguments and from the task ~AnswerState posts. By the time that
// task runs the id may be blocked at a later stage, which the ticket check leaves alone.
void ScriptRequestInterceptor::CancelUnanswered(uint64_t id, uint64_t ticket) {
  const auto entry = blocked_requests_.find(id);
  if (entry != blocked_requests_.end() && entry->second.ticket == ticket)
    Resume(id, net::ERR_BLOCKED_BY_CLIENT);
}

// Looks up by id alone, so callers compare the ticket first.
void ScriptRequestInterceptor::Resume(uint64_t id, int net_error) {
  const auto entry = blocked_requests_.find(id);
  if (entry == blocked_requests_.end())
    return;
  // Moved out before the erase destroys it. The entry is gone before the continuation runs, which
  // lets the request's next stage block under the same id.
  StageContinuation continuation = std::move(entry->second.continuation);
  blocked_requests_.erase(entry);
  // Never inside the script's call of its answer function.
  PostToSequence(base::BindOnce(std::move(continuation), net_error));
}

// The filter is checked before anything is built, so `add_extras` runs just for a listener that
// will hear of the request.
template <typename AddExtras>
void ScriptRequestInterceptor::RunNoticeListener(NoticeStage stage,
                                                 const RequestInfoRecord& info,
                                                 const content::ResourceRequest& request,
                                                 AddExtras add_extras) {
  const auto entry = notice_listeners_.find(static_cast<int32_t>(stage));
  if (entry == notice_listeners_.end() || !entry->second.filter.Matches(info.url, info.type))
    return;
  CallListener(
      entry->second.listener, info, request,
      [&](const ScriptDictionary& details) -> std::optional<std::vector<v8::Local<v8::Value>>> {
        add_extras(details);
        // An empty list means no arguments beyond the details; nullopt would stop CallListener
        // from making the call.
        return std::vector<v8::Local<v8::Value>>();
      });
}

// The listener is taken by value, because the script may replace or remove it during the call and
// so destroy the table's copy.
template <typename Finish>
bool ScriptRequestInterceptor::CallListener(SharedScriptFunction listener,
                                            const RequestInfoRecord& info,
                                            const content::ResourceRequest& request,
                                            Finish finish) {
  bool called = false;
  RunWithWrapper([&](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
    v8::Local<v8::Function> function = listener.Get(isolate);
    v8::Local<v8::Context> context;
    if (function.IsEmpty() || !function->GetCreationContext().ToLocal(&context))
      return;
    // Entered first, so the details and the answer function are created in the listener's own
    // context.
    v8::Context::Scope context_scope(context);
    const ScriptDictionary details = ScriptDictionary::CreateEmpty(isolate);
    FillDetails(details, info);
    FillRequestExtras(details, request);
    // Runs before the call, so it can still add keys to the details. What it returns follows them
    // as further arguments, and nullopt gives up the call.
    std::optional<std::vector<v8::Local<v8::Value>>> more = finish(details);
    if (!more)
      return;
    std::vector<v8::Local<v8::Value>> arguments = {details.GetHandle()};
    arguments.insert(arguments.end(), more->begin(), more->end());
    // Set before the call, so a listener that throws counts as called. It holds an answer function
    // by then, and the request must wait for that.
    called = true;
    CallScriptFunction(isolate, function, function, std::move(arguments));
  });
  return called;
}

void ScriptRequestInterceptor::NotifyHeadersSent(const RequestInfoRecord& info,
                                                 const content::ResourceRequest& request,
                                                 const RequestHeaderMap& headers) {
  RunNoticeListener(NoticeStage::kHeadersSent, info, request, [&](const ScriptDictionary& details) {
    details.Set(kDetailsRequestHeadersKey, RequestHeaderMapToScript(details.isolate(), headers));
  });
}

void ScriptRequestInterceptor::NotifyRedirect(const RequestInfoRecord& info,
                                              const content::ResourceRequest& request,
                                              const url::Url& new_url) {
  RunNoticeListener(NoticeStage::kRedirect, info, request, [&](const ScriptDictionary& details) {
    details.Set(kDetailsRedirectUrlKey, new_url.href());
  });
}

void ScriptRequestInterceptor::NotifyResponseStarted(const RequestInfoRecord& info,
                                                     const content::ResourceRequest& request) {
  // Adds no keys: the status and headers of the response come from FillDetails.
  RunNoticeListener(NoticeStage::kResponseStarted, info, request,
                    [](const ScriptDictionary& details) {});
}

void ScriptRequestInterceptor::NotifyRequestCompleted(const RequestInfoRecord& info,
                                                      const content::ResourceRequest& request,
                                                      int net_error) {
  // Dropped before the listener runs, so an answer given from then on finds no entry and does not
  // write through the slot's pointers. The stored continuation is destroyed without running.
  blocked_requests_.erase(info.id);
  RunNoticeListener(NoticeStage::kCompleted, info, request, [&](const ScriptDictionary& details) {
    // The key is set for a completed request too, with the text for whatever code was passed in.
    details.Set(kDetailsErrorKey, net::ErrorToString(net_error));
  });
}

void ScriptRequestInterceptor::NotifyRequestFailed(const RequestInfoRecord& info,
                                                   const content::ResourceRequest& request,
                                                   int net_error) {
  // As on completion, the wait ends before script hears of the failure; a later answer has no
  // effect.
  blocked_requests_.erase(info.id);
  RunNoticeListener(NoticeStage::kFailed, info, request, [&](const ScriptDictionary& details) {
    details.Set(kDetailsErrorKey, net::ErrorToString(net_error));
  });
}

void ScriptRequestInterceptor::ForgetBlockedRequest(const RequestInfoRecord& info) {
  // Ends the wait without telling a listener or running the continuation. Once it returns, a late
  // answer no longer reaches the caller's output pointers.
  blocked_requests_.erase(info.id);
}

}  // namespace brindlex
