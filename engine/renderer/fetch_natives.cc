/*
 * Carries requests to the main process and routes its answers back to whoever asked. Two tables
 * keyed by fetch id hold the waiting parties: script fetches map to their context's link, engine
 * fetches to a callback and the answer gathered so far. Each incoming head, chunk or end is
 * offered to the engine's table first and goes to a script context only if no entry there matches.
 * Both kinds draw ids from one counter, so an id can't stand in both tables. A synchronous fetch
 * uses neither table and returns its whole result to the caller.
 */
#include "engine/renderer/fetch_natives.h"

#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/net/net_errors.h"
#include "engine/renderer/render_thread.h"
#include "engine/renderer/script_natives.h"
#include "engine/renderer/script_text.h"
#include "engine/renderer/web_interfaces.h"

namespace content {

namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// These numbers are the first argument of the script's events function, which tells the three
// calls apart by them, so they must change together with the script.
enum FetchEvent { kFetchHeadEvent = 0, kFetchChunkEvent = 1, kFetchEndEvent = 2 };

// The fetches under way in this process: the context link that waits on each.
std::map<int32_t, RenderFrame::NativeLink*>& PendingFetches() {
  // The links are not owned here. An entry stays until the end event of its fetch, even after a
  // cancel, so a link has to remain valid that long.
  static std::map<int32_t, RenderFrame::NativeLink*> pending;
  return pending;
}

// The engine's own fetches under way, and what each has received so far.
struct EngineFetch {
  EngineFetchCallback callback;
  // Stays at its defaults when the fetch ends before a head arrives, and the callback then
  // receives it that way.
  mojom::FetchResponseHead head;
  std::string body;
  // Kept because a cancel from this side needs the same routing id that the fetch was started
  // with.
  int32_t routing_id = 0;
};
std::map<int32_t, EngineFetch>& EngineFetches() {
  static std::map<int32_t, EngineFetch> fetches;
  return fetches;
}

// Whether `fetch_id` is one of the engine's own; `event` then took its answer.
bool TakeEngineFetchEvent(int32_t fetch_id,
                          const mojom::FetchResponseHead* head,
                          std::string_view chunk,
                          std::optional<int32_t> net_error) {
  auto& fetches = EngineFetches();
  const auto it = fetches.find(fetch_id);
  if (it == fetches.end())
    return false;
  EngineFetch& fetch = it->second;
  if (head)
    fetch.head = *head;
  // The size is tested before the append, so the body never exceeds the limit. With 67108860 bytes
  // held, a chunk of 4 reaches exactly 64 MiB and is kept, while a chunk of 5 cancels the fetch
  // and is not added.
  if (!net_error && fetch.body.size() + chunk.size() > kMaxEngineFetchBytes) {
    RenderThread::Get()->host()->CancelFetch(fetch.routing_id, fetch_id);
    // Setting the error makes the block below finish the fetch at once. Messages that still arrive
    // for this id then match no entry in either table and are dropped.
    net_error = net::ERR_FILE_TOO_BIG;
  } else {
    fetch.body.append(chunk);
  }
  // This tests for presence, not for a nonzero value: an end with 0 is success and finishes the
  // fetch too, while a head or chunk passes nullopt and leaves it waiting.
  if (net_error) {
    // The entry is moved out and erased before the callback runs, so the callback may start
    // another fetch and this id can't be answered twice.
    EngineFetch done = std::move(fetch);
    fetches.erase(it);
    std::move(done.callback).Run(*net_error, done.head, std::move(done.body));
  }
  return true;
}

// Ids start at 1, so 0 never names a fetch, and Cancel() can use it for an argument that doesn't
// convert. The counter is a plain static and relies on all callers sharing one thread.
int32_t NextFetchId() {
  static int32_t last = 0;
  return ++last;
}

// Works only for functions registered with the link as their External data. setEvents carries a
// slot number instead and must not use this.
RenderFrame::NativeLink* LinkOf(const Info& info) {
  return static_cast<RenderFrame::NativeLink*>(info.Data().As<v8::External>()->Value());
}

// Falls back to the empty string when the conversion fails, so callers can place the result in an
// array without checking it.
v8::Local<v8::String> Text(v8::Isolate* isolate, std::string_view text) {
  v8::Local<v8::String> value;
  if (!Utf8ToScript(isolate, text).ToLocal(&value))
    return v8::String::Empty(isolate);
  return value;
}

v8::Local<v8::Uint8Array> Bytes(v8::Isolate* isolate, std::string_view bytes) {
  v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, bytes.size());
  // An empty buffer may have no data pointer, and memcpy must not be given a null one even for
  // zero bytes. The bytes are copied, so the array doesn't depend on the message's memory.
  if (!bytes.empty())
    std::memcpy(buffer->GetBackingStore()->Data(), bytes.data(), bytes.size());
  return v8::Uint8Array::New(buffer, 0, bytes.size());
}

// Flattens the pairs in order: (A, 1) and (B, 2) become [A, 1, B, 2]. ReadRequest() reads request
// headers in the same layout.
v8::Local<v8::Array> HeaderArray(v8::Isolate* isolate, const mojom::HeaderList& headers) {
  std::vector<v8::Local<v8::Value>> texts;
  for (const auto& [name, value] : headers) {
    texts.push_back(Text(isolate, name));
    texts.push_back(Text(isolate, value));
  }
  return v8::Array::New(isolate, texts.data(), texts.size());
}

// The request of start()'s and startSync()'s arguments; false when they are not what the fetch
// script passes.
bool ReadRequest(const Info& info, mojom::FetchRequestParams* params) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (!ScriptToUtf8(isolate, info[0], &params->method) ||
      !ScriptToUtf8(isolate, info[1], &params->url) || !info[2]->IsArray()) {
    return false;
  }
  v8::Local<v8::Array> headers = info[2].As<v8::Array>();
  // Stepping by two with this bound ignores a name left without a value: with length 3, only the
  // pair at 0 and 1 is read.
  for (uint32_t i = 0; i + 1 < headers->Length(); i += 2) {
    v8::Local<v8::Value> name;
    v8::Local<v8::Value> value;
    std::pair<std::string, std::string> header;
    if (!headers->Get(context, i).ToLocal(&name) || !headers->Get(context, i + 1).ToLocal(&value) ||
        !ScriptToUtf8(isolate, name, &header.first) ||
        !ScriptToUtf8(isolate, value, &header.second)) {
      return false;
    }
    params->headers.push_back(std::move(header));
  }
  // Anything but a Uint8Array, null included, leaves the body empty and doesn't reject the
  // request.
  if (info[3]->IsUint8Array()) {
    v8::Local<v8::Uint8Array> body = info[3].As<v8::Uint8Array>();
    params->body.resize(body->ByteLength());
    body->CopyContents(params->body.data(), params->body.size());
  }
  const int32_t mode = info[4]->Int32Value(context).FromMaybe(0);
  const int32_t credentials = info[5]->Int32Value(context).FromMaybe(0);
  const int32_t redirect = info[6]->Int32Value(context).FromMaybe(0);
  // The range is checked before the casts, so the enums receive only 0, 1 or 2. A missing argument
  // counts as 0.
  if (mode < 0 || mode > 2 || credentials < 0 || credentials > 2 || redirect < 0 || redirect > 2)
    return false;
  params->mode = static_cast<mojom::FetchRequestMode>(mode);
  params->credentials = static_cast<mojom::FetchCredentialsMode>(credentials);
  params->redirect = static_cast<mojom::FetchRedirectMode>(redirect);
  // The id is drawn last, so a rejected request uses none up.
  params->fetch_id = NextFetchId();
  return true;
}

void Start(const Info& info) {
  RenderFrame::NativeLink* link = LinkOf(info);
  mojom::FetchRequestParams params;
  // The script gets undefined instead of an id when the frame is gone or the arguments don't fit.
  if (!link->frame || !ReadRequest(info, &params))
    return;
  // Registered before the request is sent, so that an answer always finds its waiting context.
  PendingFetches()[params.fetch_id] = link;
  RenderThread::Get()->host()->StartFetch(link->frame->routing_id(), params);
  info.GetReturnValue().Set(params.fetch_id);
}

// Only asks the main process to stop. The table entry is left for DispatchFetchEnd() to remove,
// and an engine fetch's id is ignored because it isn't in this table.
void Cancel(const Info& info) {
  RenderFrame::NativeLink* link = LinkOf(info);
  const int32_t fetch_id = info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  if (link->frame && PendingFetches().count(fetch_id))
    RenderThread::Get()->host()->CancelFetch(link->frame->routing_id(), fetch_id);
}

void StartSync(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  RenderFrame::NativeLink* link = LinkOf(info);
  mojom::FetchRequestParams params;
  if (!link->frame || !ReadRequest(info, &params))
    return;
  mojom::FetchResult result;
  // The callback writes through a pointer to a local, so it has to run before this call returns;
  // the array below is built from that result straight away.
  RenderThread::Get()->host()->FetchSync(
      link->frame->routing_id(), params,
      base::BindOnce([](mojom::FetchResult* out, const mojom::FetchResult& in) { *out = in; },
                     &result));
  // A failed fetch returns the same eight entries, so the script has to look at the network error
  // first.
  v8::Local<v8::Value> values[] = {
      v8::Integer::New(isolate, result.net_error),
      v8::Integer::New(isolate, result.head.status),
      Text(isolate, result.head.status_text),
      Text(isolate, result.head.url),
      v8::Integer::New(isolate, static_cast<int32_t>(result.head.type)),
      v8::Boolean::New(isolate, result.head.redirected),
      HeaderArray(isolate, result.head.headers),
      Bytes(isolate, result.body),
  };
  info.GetReturnValue().Set(v8::Array::New(isolate, values, std::size(values)));
}

// Calls the events function of the context that waits on `fetch_id`.
void Dispatch(int32_t fetch_id,
              bool last,
              const std::function<std::vector<v8::Local<v8::Value>>(v8::Isolate*)>& arguments) {
  auto& pending = PendingFetches();
  const auto it = pending.find(fetch_id);
  if (it == pending.end())
    return;
  // Copied out because erasing the entry invalidates the iterator.
  RenderFrame::NativeLink* link = it->second;
  // Removed before the context is looked up, so the entry goes even if the context is dead, and
  // before script runs, which may start new fetches.
  if (last)
    pending.erase(it);
  // These calls come from a message and not from script, so no handle scope can be assumed to be
  // open for the context and the arguments.
  v8::HandleScope handle_scope(RenderThread::Get()->isolate());
  v8::Local<v8::Context> context = LiveContextOf(link);
  // Returning here also means that no argument values are built for a context that has gone.
  if (context.IsEmpty())
    return;
  CallSlotFunction(context, kFetchEventSlot, arguments);
}

}  // namespace

void AddFetchNatives(v8::Local<v8::Context> context,
                     v8::Local<v8::Object> natives,
                     RenderFrame::NativeLink* link) {
  v8::Isolate* isolate = context->GetIsolate();
  SetNativeFunctions(context, natives,
                     {{"start", Start}, {"cancel", Cancel}, {"startSync", StartSync}},
                     v8::External::New(isolate, link));
  // The data here is the slot number that Dispatch() later calls, so the function the script
  // passes to setEvents is the one that hears every event.
  SetNativeFunctions(context, natives, {{"setEvents", SetSlotFunction}},
                     v8::Integer::New(isolate, kFetchEventSlot));
}

void StartEngineFetch(int32_t routing_id,
                      mojom::FetchRequestParams params,
                      EngineFetchCallback callback) {
  params.fetch_id = NextFetchId();
  // Stored before the request goes out, as in Start(), with an empty head and body for the events
  // to fill.
  EngineFetches()[params.fetch_id] = EngineFetch{std::move(callback), {}, {}, routing_id};
  RenderThread::Get()->host()->StartFetch(routing_id, params);
}

void DispatchFetchHead(const mojom::FetchResponseHead& head) {
  // For an engine fetch the head is only stored; its callback waits for the end.
  if (TakeEngineFetchEvent(head.fetch_id, &head, {}, std::nullopt))
    return;
  Dispatch(head.fetch_id, /*last=*/false, [&](v8::Isolate* isolate) {
    return std::vector<v8::Local<v8::Value>>{
        v8::Integer::New(isolate, kFetchHeadEvent),
        v8::Integer::New(isolate, head.fetch_id),
        v8::Integer::New(isolate, head.status),
        Text(isolate, head.status_text),
        Text(isolate, head.url),
        v8::Integer::New(isolate, static_cast<int32_t>(head.type)),
        v8::Boolean::New(isolate, head.redirected),
        HeaderArray(isolate, head.headers)};
  });
}

void DispatchFetchChunk(int32_t fetch_id, std::string_view chunk) {
  if (TakeEngineFetchEvent(fetch_id, nullptr, chunk, std::nullopt))
    return;
  Dispatch(fetch_id, /*last=*/false, [&](v8::Isolate* isolate) {
    return std::vector<v8::Local<v8::Value>>{v8::Integer::New(isolate, kFetchChunkEvent),
                                             v8::Integer::New(isolate, fetch_id),
                                             Bytes(isolate, chunk)};
  });
}

void DispatchFetchEnd(int32_t fetch_id, int32_t net_error) {
  // The end is the one message that always carries an error value, 0 included, which is what
  // completes an engine fetch here. For a script fetch, the last flag below does the same by
  // dropping its entry.
  if (TakeEngineFetchEvent(fetch_id, nullptr, {}, net_error))
    return;
  Dispatch(fetch_id, /*last=*/true, [&](v8::Isolate* isolate) {
    return std::vector<v8::Local<v8::Value>>{v8::Integer::New(isolate, kFetchEndEvent),
                                             v8::Integer::New(isolate, fetch_id),
                                             v8::Integer::New(isolate, net_error)};
  });
}

}  // namespace content
