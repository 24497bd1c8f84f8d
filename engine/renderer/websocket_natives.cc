/*
 * Connects the WebSocket script to the main process, with a process-wide table of sockets between
 * them. Connect checks its arguments, assigns an id, records which context's link opened the
 * socket and asks the host to open it. Send and Close both go through SendEvent, which looks up
 * the id and forwards a WebSocketEvent. Answers arrive in DispatchWebSocketEvent, which finds the
 * link by id and calls the function that the script stored with setEvents. An entry stays in the
 * table until a closing event arrives from the host, not merely until the page asks to close.
 */
#include "engine/renderer/websocket_natives.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/renderer/render_thread.h"
#include "engine/renderer/script_natives.h"
#include "engine/renderer/script_text.h"
#include "engine/renderer/web_interfaces.h"

namespace content {

namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// The link leads back to the opening context and must still exist when an event for the socket
// arrives. The routing id is copied at connect time so that sending does not have to read the
// link's frame, which may be null by then.
struct OpenSocket {
  RenderFrame::NativeLink* link;
  int routing_id;
};

// The sockets of this process that have not closed.
std::map<int32_t, OpenSocket>& Sockets() {
  // Shared by all contexts of the process, which is why ids come from one counter and not from
  // each script.
  static std::map<int32_t, OpenSocket> sockets;
  return sockets;
}

RenderFrame::NativeLink* LinkOf(const Info& info) {
  return static_cast<RenderFrame::NativeLink*>(info.Data().As<v8::External>()->Value());
}

// Accepts only a Uint8Array, so the script must wrap other buffers first. The bytes are copied,
// and an empty view succeeds with an empty string.
bool ReadBytes(v8::Local<v8::Value> value, std::string* bytes) {
  if (!value->IsUint8Array())
    return false;
  v8::Local<v8::Uint8Array> view = value.As<v8::Uint8Array>();
  bytes->resize(view->ByteLength());
  view->CopyContents(bytes->data(), bytes->size());
  return true;
}

// connect(url, protocols)
void Connect(const Info& info) {
  // Incremented before use, so the first socket gets 1 and 0 never names one until the counter
  // wraps.
  static int32_t last_id = 0;
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  RenderFrame::NativeLink* link = LinkOf(info);
  std::string url;
  // Returning without a value gives the script undefined, which its constructor turns into a
  // SecurityError.
  if (!link->frame || !ScriptToUtf8(isolate, info[0], &url) || !info[1]->IsArray())
    return;
  std::vector<std::string> protocols;
  v8::Local<v8::Array> list = info[1].As<v8::Array>();
  for (uint32_t i = 0; i < list->Length(); ++i) {
    v8::Local<v8::Value> item;
    std::string protocol;
    if (!list->Get(context, i).ToLocal(&item) || !ScriptToUtf8(isolate, item, &protocol))
      return;
    protocols.push_back(std::move(protocol));
  }
  const int32_t id = ++last_id;
  // Recorded before the host is asked, so that an event for this id finds its entry.
  Sockets()[id] = {link, link->frame->routing_id()};
  RenderThread::Get()->host()->WebSocketConnect(link->frame->routing_id(), id, url, protocols);
  info.GetReturnValue().Set(id);
}

void SendEvent(const Info& info, mojom::WebSocketEventKind kind, int32_t code, int data_index) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  mojom::WebSocketEvent event;
  // An id that cannot be read becomes 0, which matches no entry, so the event is dropped like one
  // for a socket that has already closed.
  event.socket_id = info[0]->Int32Value(context).FromMaybe(0);
  event.kind = kind;
  event.code = code;
  const auto it = Sockets().find(event.socket_id);
  if (it == Sockets().end() || !ReadBytes(info[data_index], &event.data))
    return;
  RenderThread::Get()->host()->WebSocketSend(it->second.routing_id, event);
}

// send(id, isText, bytes)
void Send(const Info& info) {
  SendEvent(info,
            info[1]->BooleanValue(info.GetIsolate()) ? mojom::WebSocketEventKind::kTextMessage
                                                     : mojom::WebSocketEventKind::kBinaryMessage,
            0, 2);
}

// close(id, code, reason)
void Close(const Info& info) {
  // Here kClosed is a request to close, with the reason's bytes as data. The script passes code 0
  // when the page gave neither a code nor a reason. The entry is kept so that the host's closing
  // event can still be delivered.
  SendEvent(info, mojom::WebSocketEventKind::kClosed,
            info[1]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0), 2);
}

}  // namespace

void AddWebSocketNatives(v8::Local<v8::Context> context,
                         v8::Local<v8::Object> natives,
                         RenderFrame::NativeLink* link) {
  v8::Isolate* isolate = context->GetIsolate();
  // Two calls are needed because the functions carry different data: these three need the link,
  // while SetSlotFunction reads a slot number from its data.
  SetNativeFunctions(context, natives, {{"connect", Connect}, {"send", Send}, {"close", Close}},
                     v8::External::New(isolate, link));
  SetNativeFunctions(context, natives, {{"setEvents", SetSlotFunction}},
                     v8::Integer::New(isolate, kWebSocketEventSlot));
}

void DispatchWebSocketEvent(const mojom::WebSocketEvent& event) {
  auto& sockets = Sockets();
  const auto it = sockets.find(event.socket_id);
  if (it == sockets.end())
    return;
  // Copied out first because erasing invalidates the iterator. The entry is also gone before
  // script runs, so a close handler may open new sockets and change the map freely.
  RenderFrame::NativeLink* link = it->second.link;
  if (event.kind == mojom::WebSocketEventKind::kClosed ||
      event.kind == mojom::WebSocketEventKind::kClosedUncleanly) {
    sockets.erase(it);
  }
  // Events come from the host, not from script, so no handle scope can be assumed to be open.
  v8::HandleScope handle_scope(RenderThread::Get()->isolate());
  v8::Local<v8::Context> context = LiveContextOf(link);
  if (context.IsEmpty())
    return;
  CallSlotFunction(context, kWebSocketEventSlot, [&](v8::Isolate* isolate) {
    v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, event.data.size());
    // Skipped for empty data, where the backing store's pointer may be null and memcpy must not be
    // given it.
    if (!event.data.empty())
      std::memcpy(buffer->GetBackingStore()->Data(), event.data.data(), event.data.size());
    // The kind crosses as a plain number that the script compares with its own constants, so a
    // change to the enum's values must be made there as well.
    return std::vector<v8::Local<v8::Value>>{
        v8::Integer::New(isolate, event.socket_id),
        v8::Integer::New(isolate, static_cast<int32_t>(event.kind)),
        v8::Integer::New(isolate, event.code), v8::Uint8Array::New(buffer, 0, event.data.size())};
  });
}

}  // namespace content
