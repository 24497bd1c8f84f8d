/*
 * Turns a script function into a scheme handler, and the script's answer into a response for the
 * waiting client. A request calls the function with a request object and a respond function. The
 * answer's error code, headers and redirect are looked at first; then the handler's kind picks the
 * body: bytes in memory, a file, a fetched URL or a script stream. The client is moved along this
 * path, so whoever holds it has to finish the response, and an emptied client marks a request
 * already dealt with. A stream is copied by a loader that outlives the call and deletes itself.
 */
#include "src/api/scheme_handler_respond.h"

#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/string_util.h"
#include "engine/base/task_runner.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/default_url_loader_factory.h"
#include "engine/net/filename_util.h"
#include "engine/net/http_headers.h"
#include "engine/net/mime_util.h"
#include "engine/net/net_errors.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/file_path_converter.h"
#include "src/bindings/isolate_scopes.h"
#include "src/bindings/network_record_converter.h"
#include "src/bindings/script_function.h"
#include "src/bindings/script_runtime_buffer.h"
#include "src/bindings/shared_script_function.h"
#include "src/browser/archive_file_responder_factory.h"
#include "src/browser/session_context.h"

namespace brindlex {

namespace {

using Client = std::unique_ptr<content::URLLoaderClient>;

// The null test matters to the cancel callback in InvokeScriptHandler(): after an answer the
// client has been moved away, and a late cancel then does nothing.
void Complete(Client client, int net_error) {
  if (client)
    client->OnComplete(net_error);
}

// The answer as a dictionary: empty for an answer that is no object, or is a function.
v8::Local<v8::Object> AnswerView(v8::Local<v8::Value> answer) {
  if (answer.IsEmpty() || !answer->IsObject() || answer->IsFunction())
    return v8::Local<v8::Object>();
  return answer.As<v8::Object>();
}

// `view[key]`, own or inherited; empty when the view is empty, lacks the key or the read threw.
v8::Local<v8::Value> Property(v8::Isolate* isolate,
                              v8::Local<v8::Object> view,
                              std::string_view key) {
  if (view.IsEmpty())
    return v8::Local<v8::Value>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> name = v8_helpers::StringToV8(isolate, key);
  // Catches what a getter or proxy of the script throws, so that a bad property counts as absent
  // and leaves no exception pending for the caller.
  v8::TryCatch try_catch(isolate);
  // Has() tells a missing key from one that is present but undefined. RespondByKind() depends on
  // the difference: with {data: undefined} the data value is undefined, with {} there is no data
  // and the answer itself is examined.
  if (!view->Has(context, name).FromMaybe(false))
    return v8::Local<v8::Value>();
  v8::Local<v8::Value> value;
  if (!view->Get(context, name).ToLocal(&value))
    return v8::Local<v8::Value>();
  return value;
}

bool IntegerProperty(v8::Isolate* isolate,
                     v8::Local<v8::Object> view,
                     std::string_view key,
                     int32_t* out) {
  v8::Local<v8::Value> value = Property(isolate, view, key);
  // The type is tested before the conversion, so nothing is coerced: the string "404" and the
  // number 1.5 are both refused, and `out` keeps the default the caller put there.
  return !value.IsEmpty() && value->IsInt32() && v8_helpers::ConvertFromV8(isolate, value, out);
}

bool StringProperty(v8::Isolate* isolate,
                    v8::Local<v8::Object> view,
                    std::string_view key,
                    std::string* out) {
  v8::Local<v8::Value> value = Property(isolate, view, key);
  return !value.IsEmpty() && value->IsString() && v8_helpers::ConvertFromV8(isolate, value, out);
}

// Recognises a stream by its methods, not its class. Both methods are required because
// ScriptStreamLoader adds its listeners with one and removes them with the other.
bool IsStream(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::Local<v8::Object> object = AnswerView(value);
  if (object.IsEmpty())
    return false;
  v8::Local<v8::Value> subscribe = Property(isolate, object, kStreamSubscribeMethod);
  v8::Local<v8::Value> unsubscribe = Property(isolate, object, kStreamUnsubscribeMethod);
  return !subscribe.IsEmpty() && subscribe->IsFunction() && !unsubscribe.IsEmpty() &&
         unsubscribe->IsFunction();
}

// Copies the bytes, so the response no longer depends on memory the script can still change. The
// explicit length keeps zero bytes inside the data.
std::string BufferText(v8::Local<v8::Value> buffer) {
  std::span<const uint8_t> bytes = ScriptRuntimeBufferBytes(buffer);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Adds one header line; a second line of a name joins the first, as HTTP folds them.
void AddHeaderLine(content::ResponseHead* head, const std::string& name, const std::string& value) {
  // try_emplace() leaves an existing entry alone, so a first line "a" and a second line "b" end up
  // as "a, b".
  auto [entry, added] = head->headers.try_emplace(name, value);
  if (!added)
    entry->second += ", " + value;
}

// The head of an answer that is not an error; false when a header is one no response may carry.
bool HeadFromAnswer(v8::Isolate* isolate, v8::Local<v8::Object> view, content::ResponseHead* head) {
  // Defaults for an answer that says nothing about its type, such as a bare string; the reads
  // below overwrite them only when the script gave a proper value.
  head->mime_type = "text/html";
  head->charset = "utf-8";
  if (view.IsEmpty())
    return true;
  // Stays 200 when the key is missing or holds something other than a 32-bit integer.
  int32_t status = 200;
  IntegerProperty(isolate, view, kStatusCodeKey, &status);
  head->http_status = status;
  head->status_text = std::string(net::HttpReasonPhrase(status));
  StringProperty(isolate, view, kCharsetKey, &head->charset);
  const bool has_mime_type = StringProperty(isolate, view, kMimeTypeKey, &head->mime_type);
  bool saw_content_type = false;
  v8::Local<v8::Object> headers = AnswerView(Property(isolate, view, kHeadersKey));
  if (!headers.IsEmpty()) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Array> names;
    // Listing the names can run script code, on a proxy for example, and fail; the whole answer is
    // then refused.
    if (!headers->GetOwnPropertyNames(context).ToLocal(&names))
      return false;
    // In ascending order of the names, whatever order the script gave them in.
    std::map<std::string, v8::Local<v8::Value>> entries;
    for (uint32_t i = 0; i < names->Length(); ++i) {
      v8::Local<v8::Value> name;
      std::string text;
      if (!names->Get(context, i).ToLocal(&name) ||
          !v8_helpers::ConvertFromV8(isolate, name, &text)) {
        continue;
      }
      entries[text] = Property(isolate, headers, text);
    }
    for (const auto& [name, value] : entries) {
      std::vector<std::string> lines;
      if (value.IsEmpty()) {
        // The property's read threw or it no longer exists: the header is left out and the answer
        // goes on.
        continue;
      } else if (value->IsString()) {
        lines.emplace_back();
        v8_helpers::ConvertFromV8(isolate, value, &lines.back());
      } else if (value->IsArray()) {
        v8::Local<v8::Array> list = value.As<v8::Array>();
        // Elements that are not strings are dropped: ["a", 5, "b"] yields the lines "a" and "b",
        // which AddHeaderLine() joins to "a, b".
        for (uint32_t i = 0; i < list->Length(); ++i) {
          v8::Local<v8::Value> element;
          std::string text;
          if (list->Get(context, i).ToLocal(&element) && element->IsString() &&
              v8_helpers::ConvertFromV8(isolate, element, &text)) {
            lines.push_back(std::move(text));
          }
        }
      } else {
        // Numbers and other values send no header. The skip comes before the name check, so a bad
        // name with such a value does not fail the answer.
        continue;
      }
      if (!net::IsValidHeaderName(name))
        return false;
      // One bad line refuses the answer. Lines already added do no harm, since the caller drops
      // the head on false.
      for (const std::string& line : lines) {
        if (!net::IsValidHeaderValue(line))
          return false;
        AddHeaderLine(head, name, line);
      }
      // An explicit content-type header takes precedence over the MIME type and charset keys read
      // above. Of several lines the last one counts.
      if (base::EqualsCaseInsensitiveASCII(name, "content-type") && !lines.empty()) {
        net::SplitContentType(lines.back(), &head->mime_type, &head->charset);
        saw_content_type = true;
      }
    }
  }
  // Only a type the script chose becomes a header line; the default text/html stays in the head's
  // field alone.
  if (has_mime_type && !saw_content_type)
    AddHeaderLine(head, "content-type", head->mime_type);
  return true;
}

// Other 3xx codes do not count: a 304 with a location header goes on to RespondByKind() with its
// status unchanged.
bool IsRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The location of a redirect answer, resolved against the request; invalid for no redirect.
url::Url RedirectTarget(const content::ResourceRequest& request,
                        const content::ResponseHead& head) {
  if (!IsRedirectStatus(head.http_status))
    return url::Url();
  // The name is compared without regard to case because the headers keep the script's spelling. A
  // relative value works too: for a request path /a/b, the location "c" leads to /a/c.
  for (const auto& [name, value] : head.headers) {
    if (base::EqualsCaseInsensitiveASCII(name, "location"))
      return request.url.Resolve(value);
  }
  return url::Url();
}

// A whole body the loader has at once, ranged when the request asks for a range.
void RespondWithString(const content::ResourceRequest& request,
                       content::ResponseHead head,
                       std::string data,
                       Client client) {
  // Assigned after the script's headers were collected, so it replaces a value the script gave
  // under this exact name.
  head.headers[std::string(kScriptResponseOpenHeader)] = "*";
  content::URLLoaderResult result;
  result.head = std::move(head);
  result.body = std::move(data);
  // Works on head and body together, and so has to run before either of them is sent.
  content::ApplyRequestedRange(request, &result);
  client->OnReceiveResponse(result.head);
  // An empty body sends no chunk: the client gets the head and then the end.
  if (!result.body.empty())
    client->OnReceiveBodyChunk(result.body);
  client->OnComplete(net::OK);
}

// The file at `path`, as a file: URL of it is served (an archive's entries too), with the
// answer's header lines added to the file's own.
void RespondWithFile(v8::Isolate* isolate,
                     const content::ResourceRequest& request,
                     v8::Local<v8::Object> view,
                     content::ResponseHead head,
                     const base::FilePath& path,
                     Client client) {
  // A copy, because the URL, referrer and method may change for the file, while the range below is
  // taken from the request as it came.
  content::ResourceRequest file_request = request;
  file_request.url = url::Url(net::FilePathToFileURL(path));
  std::string text;
  if (StringProperty(isolate, view, kReferrerKey, &text))
    file_request.referrer = url::Url(text);
  if (StringProperty(isolate, view, kMethodKey, &text))
    file_request.method = text;
  head.headers[std::string(kScriptResponseOpenHeader)] = "*";
  content::URLLoaderResult result;
  // The archive is tried first and the default loader serves whatever it did not take. An empty
  // path skips the archive.
  if (path.empty() || !ArchiveFileResponderFactory::LoadFromArchiveNow(file_request, &result))
    result = content::DefaultURLLoaderFactory::LoadNow(file_request);
  if (result.net_error == net::OK) {
    // The script's line wins over the file's line of the same name. Only header lines carry over:
    // the status and MIME type fields of the result stay those of the file load.
    for (const auto& [name, value] : head.headers)
      result.head.headers[name] = value;
    content::ApplyRequestedRange(request, &result);
  }
  content::WholeResultToClient(std::move(client)).Run(std::move(result));
}

// A partition name no session has yet, in the version 4 UUID form.
std::string FreshPartitionName() {
  std::random_device source;
  unsigned char bytes[16];
  // Each call of the random device gives an unsigned int, of which the cast keeps the low eight
  // bits.
  for (unsigned char& byte : bytes)
    byte = static_cast<unsigned char>(source());
  // The high half of byte 6 becomes the version digit: 0xab turns into 0x4b and prints as "4b".
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
  // The top two bits of byte 8 become 10, so its first digit is 8, 9, a or b: 0xff turns into
  // 0xbf.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < sizeof(bytes); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, 36 characters
    // in all.
    if (i == 4 || i == 6 || i == 8 || i == 10)
      text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0xf];
  }
  return text;
}

// Hands a fetched response on as it arrives.
void RespondWithUrl(v8::Isolate* isolate,
                    const content::ResourceRequest& request,
                    v8::Local<v8::Object> view,
                    SessionContext* session,
                    Client client) {
  // Built from scratch, not copied, so that only the fields set here pass from the page's request
  // to the fetch.
  content::ResourceRequest fetch;
  fetch.headers = request.headers;
  fetch.is_navigation = false;
  std::string text;
  StringProperty(isolate, view, kUrlKey, &text);
  fetch.url = url::Url(text);
  if (StringProperty(isolate, view, kReferrerKey, &text))
    fetch.referrer = url::Url(text);
  // The request's own method is the default, which the next line replaces only if the answer holds
  // a string.
  fetch.method = request.method;
  StringProperty(isolate, view, kMethodKey, &fetch.method);
  // GET and HEAD are sent without a body. For other methods the answer's upload data comes first,
  // even when it is an empty string, and the original request's body is the fallback.
  if (fetch.method != "GET" && fetch.method != "HEAD") {
    std::string upload;
    if (StringProperty(isolate, view, kUploadDataKey, &upload))
      fetch.body = std::move(upload);
    else if (!request.body.empty())
      fetch.body = request.body;
  }
  // The handler's session is used unless the answer holds an explicit null; a missing key is not
  // enough to leave it.
  SessionContext* target = session;
  if (v8::Local<v8::Value> chosen = Property(isolate, view, kSessionKey);
      !chosen.IsEmpty() && chosen->IsNull()) {
    // A session of its own that nothing else sees, and that keeps nothing of this fetch.
    target =
        SessionContext::ForPartition(FreshPartitionName(), /*in_memory=*/true, base::Value::Dict());
  }
  content::GetURLLoaderFactoryChain(target)->LoadStreaming(fetch, std::move(client));
}

// Copies a readable stream of the script runtime into a response body, one chunk at a time: a
// chunk is handed on before the next one is read. The end event completes the response, the
// error event fails it; either waits for a read or a hand-on in progress.
class ScriptStreamLoader {
 public:
  static void Start(v8::Isolate* isolate,
                    const content::ResourceRequest& request,
                    content::ResponseHead head,
                    v8::Local<v8::Object> stream,
                    Client client) {
    // The loader has no other owner: it lives until NotifyComplete() deletes it, and the callbacks
    // given out below hold it only weakly.
    auto* loader = new ScriptStreamLoader(isolate, stream, std::move(client));
    // A requester that goes stops the copy, as its end of a pipe closing would.
    if (request.canceler) {
      request.canceler->OnCancel(base::BindOnce(&ScriptStreamLoader::NotifyComplete,
                                                loader->weak_factory_.GetWeakPtr(),
                                                static_cast<int>(net::ERR_ABORTED)));
    }
    loader->client_->OnReceiveResponse(head);
    // The readable event starts the reading, so its listener is added last, when those for the end
    // and for errors are already in place.
    loader->Subscribe(kStreamEndEvent, &ScriptStreamLoader::OnEnd);
    loader->Subscribe(kStreamErrorEvent, &ScriptStreamLoader::OnError);
    loader->Subscribe(kStreamReadableEvent, &ScriptStreamLoader::OnReadable);
  }

 private:
  ScriptStreamLoader(v8::Isolate* isolate, v8::Local<v8::Object> stream, Client client)
      : isolate_(isolate), stream_(isolate, stream), client_(std::move(client)) {}

  ~ScriptStreamLoader() {
    // Deletion can start from a posted task or a cancel, where no lock, handle scope or context
    // need be in force, so the destructor sets up its own.
    ScopedIsolateLock lock(isolate_);
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Object> stream = stream_.Get(isolate_);
    v8::Local<v8::Context> context;
    if (stream->GetCreationContext().ToLocal(&context)) {
      v8::Context::Scope context_scope(context);
      // The listeners come off before the teardown call, so that events it sets off do not come
      // back to an object being destroyed.
      for (auto& [name, function] : subscriptions_) {
        CallScriptMethod(isolate_, stream, kStreamUnsubscribeMethod,
                         {v8_helpers::StringToV8(isolate_, name), function.Get(isolate_)});
      }
      if (!deferred_)
        CallScriptMethod(isolate_, stream, kStreamTeardownMethod, {});
    }
  }

  using EventMethod = void (ScriptStreamLoader::*)();

  void Subscribe(std::string_view name, EventMethod method) {
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Function> function = CreateScriptFunctionFromCallback(
        isolate_,
        base::BindRepeating(
            // Bound weakly: an event after the loader is gone does nothing.
            [](ScriptStreamLoader* self, EventMethod method, v8_helpers::Arguments*) {
              (self->*method)();
            },
            weak_factory_.GetWeakPtr(), method),
        /*one_time=*/false);
    if (function.IsEmpty())
      return;
    // Kept because the destructor must pass this very function to the unsubscribe method.
    subscriptions_[std::string(name)].Reset(isolate_, function);
    CallScriptMethod(isolate_, stream_.Get(isolate_), kStreamSubscribeMethod,
                     {v8_helpers::StringToV8(isolate_, name), function});
  }

  void OnEnd() { NotifyComplete(net::OK); }
  void OnError() { NotifyComplete(net::ERR_FAILED); }

  void OnReadable() {
    if (!readable_)
      ReadMore();
    else if (reading_)
      readable_again_ = true;
    readable_ = true;
  }

  void ReadMore() {
    // The script's read method can raise events before it returns and lead back here; the nested
    // call then leaves the work to the outer one.
    if (reading_)
      return;
    reading_ = true;
    ScopedIsolateLock lock(isolate_);
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Object> stream = stream_.Get(isolate_);
    v8::Local<v8::Context> context;
    v8::Local<v8::Value> chunk;
    if (stream->GetCreationContext().ToLocal(&context)) {
      v8::Context::Scope context_scope(context);
      chunk = CallScriptMethod(isolate_, stream, kStreamReadMethod, {});
    }
    if (!chunk.IsEmpty() && ScriptRuntimeIsBuffer(chunk)) {
      // The flags change hands with no outside call between them. `writing_` must be set before
      // the client gets the chunk: a cancel from inside that call is then deferred, where it would
      // otherwise delete the loader in the middle of this method.
      reading_ = false;
      writing_ = true;
      std::span<const uint8_t> bytes = ScriptRuntimeBufferBytes(chunk);
      total_ += bytes.size();
      client_->OnReceiveBodyChunk(
          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      // The requester took the chunk; the next read waits for a task of its own, so that a long
      // stream never nests one read inside the last.
      base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
          FROM_HERE,
          base::BindOnce(&ScriptStreamLoader::OnChunkWritten, weak_factory_.GetWeakPtr()));
      return;
    }
    reading_ = false;
    // A readable event arrived during the read that came back empty. OnReadable() only noted it,
    // so the read is repeated here or the new data would wait.
    if (readable_again_) {
      readable_again_ = false;
      return ReadMore();
    }
    readable_ = false;
    if (deferred_)
      NotifyComplete(deferred_code_);
  }

  void OnChunkWritten() {
    // Cleared first, since NotifyComplete() would otherwise see a hand-on in progress and defer
    // the end once more.
    writing_ = false;
    if (deferred_)
      return NotifyComplete(deferred_code_);
    if (readable_)
      ReadMore();
  }

  void NotifyComplete(int code) {
    // Script or client code may be running above this call, or a chunk's task may be outstanding.
    // The code is stored and OnChunkWritten() or ReadMore() comes back with it. The last code
    // wins: an end followed by a cancel during one hand-on completes with ERR_ABORTED.
    if (reading_ || writing_) {
      deferred_ = true;
      deferred_code_ = code;
      return;
    }
    // Moved to a local because the member dies with the object, while the client still has to hear
    // the end.
    Client client = std::move(client_);
    // Gone before the client hears the end, so that nothing the client does can reach it.
    delete this;
    client->OnComplete(code);
  }

  v8::Isolate* const isolate_;
  v8::Global<v8::Object> stream_;
  Client client_;
  // True while the script's read method runs.
  bool reading_ = false;
  // True from the moment a chunk is handed on until OnChunkWritten() runs in its own task.
  bool writing_ = false;
  bool readable_ = false;
  // A readable event came in during a read; it matters only if that read returns no chunk.
  bool readable_again_ = false;
  bool deferred_ = false;
  int deferred_code_ = net::OK;
  uint64_t total_ = 0;
  std::map<std::string, v8::Global<v8::Function>> subscriptions_;
  // Declared last and so destroyed first: the weak pointers are invalidated before the other
  // members go.
  base::WeakPtrFactory<ScriptStreamLoader> weak_factory_{this};
};

void RespondWithStream(v8::Isolate* isolate,
                       const content::ResourceRequest& request,
                       content::ResponseHead head,
                       v8::Local<v8::Object> view,
                       Client client) {
  // The answer may be the stream itself or hold it under the data key; the key wins when it is
  // present, even with a null value.
  v8::Local<v8::Value> stream = view;
  if (!view.IsEmpty() && !Property(isolate, view, kDataKey).IsEmpty())
    stream = Property(isolate, view, kDataKey);
  // No stream at all is a valid answer with an empty body, such as {data: null}, or a bare null
  // from a handler of kind kAny.
  if (view.IsEmpty() || stream->IsNullOrUndefined()) {
    client->OnReceiveResponse(head);
    return client->OnComplete(net::OK);
  }
  if (!IsStream(isolate, stream))
    return Complete(std::move(client), net::ERR_FAILED);
  ScriptStreamLoader::Start(isolate, request, std::move(head), stream.As<v8::Object>(),
                            std::move(client));
}

// Undefined and missing values are no path, so the kFile case can try the answer itself first and
// then its path key.
bool PathFrom(v8::Isolate* isolate, v8::Local<v8::Value> value, base::FilePath* path) {
  return !value.IsEmpty() && (value->IsString() || value->IsNull()) &&
         FilePathFromValue(isolate, value, path);
}

// The body of an answer by the handler's kind.
void RespondByKind(v8::Isolate* isolate,
                   SchemeHandlerKind kind,
                   SessionContext* session,
                   const content::ResourceRequest& request,
                   v8::Local<v8::Value> answer,
                   v8::Local<v8::Object> view,
                   content::ResponseHead head,
                   Client client) {
  // The remaining kinds need an object to read from. A bare buffer passes, being an object itself,
  // while a plain string given to a buffer, URL or stream handler is refused here.
  if (view.IsEmpty() && kind != SchemeHandlerKind::kString && kind != SchemeHandlerKind::kFile &&
      kind != SchemeHandlerKind::kAny) {
    return Complete(std::move(client), net::ERR_NOT_IMPLEMENTED);
  }
  v8::Local<v8::Value> data = Property(isolate, view, kDataKey);
  std::string text;
  base::FilePath path;
  switch (kind) {
    case SchemeHandlerKind::kBuffer:
      // The answer itself is tried before its data key, and the string case below keeps the same
      // order.
      if (ScriptRuntimeIsBuffer(answer))
        return RespondWithString(request, std::move(head), BufferText(answer), std::move(client));
      if (!data.IsEmpty() && ScriptRuntimeIsBuffer(data))
        return RespondWithString(request, std::move(head), BufferText(data), std::move(client));
      return Complete(std::move(client), net::ERR_FAILED);
    case SchemeHandlerKind::kString:
      if (answer->IsString() && v8_helpers::ConvertFromV8(isolate, answer, &text))
        return RespondWithString(request, std::move(head), std::move(text), std::move(client));
      if (StringProperty(isolate, view, kDataKey, &text))
        return RespondWithString(request, std::move(head), std::move(text), std::move(client));
      return Complete(std::move(client), net::ERR_FAILED);
    case SchemeHandlerKind::kFile:
      if (PathFrom(isolate, answer, &path) ||
          PathFrom(isolate, Property(isolate, view, kPathKey), &path)) {
        return RespondWithFile(isolate, request, view, std::move(head), path, std::move(client));
      }
      return Complete(std::move(client), net::ERR_FAILED);
    case SchemeHandlerKind::kUrl:
      if (StringProperty(isolate, view, kUrlKey, &text) && url::Url(text).is_valid())
        return RespondWithUrl(isolate, request, view, session, std::move(client));
      return Complete(std::move(client), net::ERR_FAILED);
    case SchemeHandlerKind::kStream:
      return RespondWithStream(isolate, request, std::move(head), view, std::move(client));
    case SchemeHandlerKind::kAny:
      break;
  }
  // For kAny the data key goes before the URL and the path: {data: "x", path: "/y"} serves "x". If
  // data is of no usable type, a number for instance, the URL and then the path are still tried.
  v8::Local<v8::Value> value = data.IsEmpty() ? answer : data;
  if (ScriptRuntimeIsBuffer(value))
    return RespondWithString(request, std::move(head), BufferText(value), std::move(client));
  if (value->IsString() && v8_helpers::ConvertFromV8(isolate, value, &text))
    return RespondWithString(request, std::move(head), std::move(text), std::move(client));
  if (value->IsNullOrUndefined() || IsStream(isolate, value))
    return RespondWithStream(isolate, request, std::move(head), view, std::move(client));
  // A number, a boolean or a function ends here, having neither a body nor keys to look up.
  if (view.IsEmpty())
    return Complete(std::move(client), net::ERR_FAILED);
  if (StringProperty(isolate, view, kUrlKey, &text))
    return RespondWithUrl(isolate, request, view, session, std::move(client));
  if (PathFrom(isolate, Property(isolate, view, kPathKey), &path))
    return RespondWithFile(isolate, request, view, std::move(head), path, std::move(client));
  Complete(std::move(client), net::ERR_FAILED);
}

// One request waiting for its handler's answer. The respond function owns it.
struct PendingResponse {
  SchemeHandlerKind kind;
  SessionContext* session;
  // A copy, because the script may answer long after the call that brought the request has
  // returned.
  content::ResourceRequest request;
  // Null once an answer or a cancel has taken it, which is how later calls recognise a finished
  // request.
  Client client;
};

void OnRespondCalled(v8::Isolate* isolate,
                     const std::shared_ptr<PendingResponse>& pending,
                     v8_helpers::Arguments* arguments) {
  // Only the first answer counts: the response it gave is on its way already.
  if (!pending->client)
    return;
  // Stays empty for respond() without arguments, which fails as not implemented.
  // respond(undefined) has one argument and counts as an answer: with kAny it gives an empty body.
  v8::MaybeLocal<v8::Value> answer;
  if (arguments->Length() > 0)
    answer = arguments->PeekNext();
  // The client leaves `pending` before any property of the answer is read, so a getter that calls
  // respond again finds the request taken.
  SchemeHandlerRespond(isolate, pending->kind, pending->session, pending->request,
                       std::move(pending->client), answer);
}

void InvokeScriptHandler(v8::Isolate* isolate,
                         const SharedScriptFunction& function,
                         SchemeHandlerKind kind,
                         SessionContext* session,
                         const content::ResourceRequest& request,
                         Client client) {
  ScopedIsolateLock lock(isolate);
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Function> handler =
      function.IsAlive() ? function.Get(isolate) : v8::Local<v8::Function>();
  v8::Local<v8::Context> context;
  // A handler that is gone ends the request unanswered (the client's end says so).
  if (handler.IsEmpty() || !handler->GetCreationContext().ToLocal(&context))
    return;
  v8::Context::Scope context_scope(context);
  // Declared after the context scope and so destroyed before it, while the context is still
  // entered.
  ScopedMicrotaskCheckpoint checkpoint(isolate, context->GetMicrotaskQueue(),
                                       /*skip_main_checkpoint=*/false);
  // The respond function holds this strongly and the cancel callback weakly. When the script lets
  // go of the function without calling it, the state and its client go too.
  auto pending =
      std::make_shared<PendingResponse>(PendingResponse{kind, session, request, std::move(client)});
  // A requester that goes (its page, its navigation) ends the request at once, answered or not:
  // nothing of it waits for the script to let go of the respond function.
  if (request.canceler) {
    request.canceler->OnCancel(base::BindOnce(
        [](std::weak_ptr<PendingResponse> weak) {
          if (std::shared_ptr<PendingResponse> pending = weak.lock())
            Complete(std::move(pending->client), net::ERR_ABORTED);
        },
        std::weak_ptr<PendingResponse>(pending)));
  }
  // Not a one-time function: further calls still reach OnRespondCalled(), which ignores them once
  // the client is gone.
  v8::Local<v8::Function> respond = CreateScriptFunctionFromCallback(
      isolate, base::BindRepeating(&OnRespondCalled, isolate, pending), /*one_time=*/false);
  v8::Local<v8::Object> request_object = ResourceRequestToScript(isolate, request);
  if (respond.IsEmpty() || request_object.IsEmpty())
    return Complete(std::move(pending->client), net::ERR_FAILED);
  CallScriptFunction(isolate, handler, handler, {request_object, respond});
}

}  // namespace

bool SchemeHandlerFromFunction(v8::Isolate* isolate,
                               v8::Local<v8::Value> function,
                               SchemeHandlerKind kind,
                               SessionContext* session,
                               SchemeHandler* out) {
  // `out` is left untouched on failure. On success the handler keeps the session as a plain
  // pointer, so the session must outlive it.
  if (function.IsEmpty() || !function->IsFunction())
    return false;
  *out = base::BindRepeating(&InvokeScriptHandler, isolate,
                             SharedScriptFunction(isolate, function.As<v8::Function>()), kind,
                             session);
  return true;
}

void SchemeHandlerRespond(v8::Isolate* isolate,
                          SchemeHandlerKind kind,
                          SessionContext* session,
                          const content::ResourceRequest& request,
                          Client client,
                          v8::MaybeLocal<v8::Value> maybe_answer) {
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Value> answer;
  if (!maybe_answer.ToLocal(&answer))
    return Complete(std::move(client), net::ERR_NOT_IMPLEMENTED);
  v8::Local<v8::Object> view = AnswerView(answer);
  // An error code outranks everything else in the answer: with -2 there, a body or headers beside
  // it are not looked at.
  if (int32_t error = 0; IntegerProperty(isolate, view, kErrorCodeKey, &error))
    return Complete(std::move(client), error);
  content::ResponseHead head;
  if (!HeadFromAnswer(isolate, view, &head)) {
    LOG(WARNING) << "a scheme handler answered a header no response may carry: "
                    "the request fails";
    return Complete(std::move(client), net::ERR_INVALID_RESPONSE);
  }
  // Applies to every handler kind, and a body in the answer is ignored. A redirect status without
  // a usable location falls through and is answered as an ordinary response.
  if (url::Url target = RedirectTarget(request, head); target.is_valid()) {
    head.redirect_url = std::move(target);
    client->OnReceiveResponse(head);
    return client->OnComplete(net::OK);
  }
  RespondByKind(isolate, kind, session, request, answer, view, std::move(head), std::move(client));
}

}  // namespace brindlex
