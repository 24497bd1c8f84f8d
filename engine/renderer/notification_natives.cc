/*
 * Carries a document's notification calls to the main process and brings the answers back. Show()
 * files a Listener under a new token before it sends the request; what the main process later
 * reports goes through that Listener to Tell(), which calls the script function held in the
 * context's kNotificationEventSlot. Permission answers reach the same function, with the request's
 * id in place of a token. The listeners, the pipes and the token counter are shared by the whole
 * process and have no locks, so calls have to stay on one thread.
 */
#include "engine/renderer/notification_natives.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/content/page_notification_interfaces.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/renderer/render_thread.h"
#include "engine/renderer/script_natives.h"
#include "engine/renderer/script_text.h"
#include "engine/renderer/web_interfaces.h"

namespace content {

namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// The kinds that the script's event function hears.
enum class NotificationEventKind : int32_t {
  // The script compares kinds with the same numbers (SHOWN to PERMISSION in
  // notification_script.cc), so both places have to change together.
  kShown = 0,
  kClicked = 1,
  kClosed = 2,
  kPermission = 3
};

// The notification permission's PermissionType.
constexpr int32_t kNotificationsPermission = 3;
constexpr int32_t kPermissionDenied = 1;

RenderFrame::NativeLink* LinkOf(const Info& info) {
  return static_cast<RenderFrame::NativeLink*>(info.Data().As<v8::External>()->Value());
}

void Tell(RenderFrame::NativeLink* link,
          NotificationEventKind kind,
          const std::string& token,
          bool granted) {
  // Pipe callbacks can arrive with no script on the stack, so the handles made below need a scope
  // of their own.
  v8::HandleScope handle_scope(RenderThread::Get()->isolate());
  v8::Local<v8::Context> context = LiveContextOf(link);
  if (context.IsEmpty())
    return;
  CallSlotFunction(context, kNotificationEventSlot, [&](v8::Isolate* isolate) {
    v8::Local<v8::String> script_token;
    if (!Utf8ToScript(isolate, token).ToLocal(&script_token))
      script_token = v8::String::Empty(isolate);
    return std::vector<v8::Local<v8::Value>>{v8::Integer::New(isolate, static_cast<int32_t>(kind)),
                                             script_token, v8::Boolean::New(isolate, granted)};
  });
}

// The main process's word about one notification of a document.
class Listener : public PageNotificationListener {
 public:
  Listener(RenderFrame::NativeLink* link, std::string token)
      : link_(link), token_(std::move(token)) {}

  ipc::PendingRemote<PageNotificationListener> Bind() {
    return receiver_.BindNewPipeAndPassRemote();
  }

  void OnShow() override { Tell(link_, NotificationEventKind::kShown, token_, false); }
  void OnClick() override { Tell(link_, NotificationEventKind::kClicked, token_, false); }
  void OnClose() override;

 private:
  RenderFrame::NativeLink* const link_;
  const std::string token_;
  ipc::Receiver<PageNotificationListener> receiver_{this};
};

// The listeners of this process's notifications that have not closed, by token.
std::map<std::string, std::unique_ptr<Listener>>& Listeners() {
  static auto* listeners = new std::map<std::string, std::unique_ptr<Listener>>;
  return *listeners;
}

// The script hears the close first; the erase then runs as a task of its own. The task takes a
// copy of the token, because erasing the map entry destroys this listener and token_ with it.
void Listener::OnClose() {
  Tell(link_, NotificationEventKind::kClosed, token_, false);
  // Not from inside its own receiver's dispatch.
  RenderThread::Get()->task_runner()->PostTask(
      FROM_HERE, base::BindOnce([](std::string token) { Listeners().erase(token); }, token_));
}

// Each frame's pipe to the main process, asked for on first use.
std::map<int, std::unique_ptr<ipc::Remote<PageNotificationHost>>>& Hosts() {
  static auto* hosts = new std::map<int, std::unique_ptr<ipc::Remote<PageNotificationHost>>>;
  return *hosts;
}

PageNotificationHost* HostOf(RenderFrame* frame) {
  // operator[] leaves a null entry for a frame seen for the first time, and the reference lets the
  // code below fill that entry in place. A pipe that has disconnected is replaced the same way, so
  // the next call after a disconnect gets a new one.
  std::unique_ptr<ipc::Remote<PageNotificationHost>>& host = Hosts()[frame->routing_id()];
  if (!host || !host->is_connected()) {
    host = std::make_unique<ipc::Remote<PageNotificationHost>>();
    frame->GetBrowserInterface(host->BindNewPipeAndPassReceiver());
  }
  return host->get();
}

bool Text16(v8::Isolate* isolate, v8::Local<v8::Value> value, std::u16string* out) {
  if (!value->IsString())
    return false;
  v8::Local<v8::String> text = value.As<v8::String>();
  // Length() counts UTF-16 units, so the buffer fits exactly and the write must add no terminator:
  // "abc" gives three units and no trailing null.
  out->resize(static_cast<size_t>(text->Length()));
  text->Write(isolate, reinterpret_cast<uint16_t*>(out->data()), 0, text->Length(),
              v8::String::NO_NULL_TERMINATION);
  return true;
}

// show(title, body, tag, iconUrl, silent, requireInteraction) → the notification's token
void Show(const Info& info) {
  // One counter for all frames, because Listeners() is keyed by token alone: counters per frame
  // would both hand out "1" and the second listener would replace the first.
  static uint64_t last_token = 0;
  v8::Isolate* isolate = info.GetIsolate();
  RenderFrame::NativeLink* link = LinkOf(info);
  PageNotificationRequest request;
  if (!link->frame || !Text16(isolate, info[0], &request.title) ||
      !Text16(isolate, info[1], &request.body) || !ScriptToUtf8(isolate, info[2], &request.tag) ||
      !ScriptToUtf8(isolate, info[3], &request.icon_url)) {
    return;
  }
  request.silent = info[4]->BooleanValue(isolate);
  request.require_interaction = info[5]->BooleanValue(isolate);
  request.token = std::to_string(++last_token);
  // The receiver keeps a pointer to its Listener. Moving the unique_ptr into the map leaves the
  // object where it is, so binding before the move is fine.
  auto listener = std::make_unique<Listener>(link, request.token);
  ipc::PendingRemote<PageNotificationListener> remote = listener->Bind();
  Listeners()[request.token] = std::move(listener);
  HostOf(link->frame)->Display(request, std::move(remote));
  v8::Local<v8::String> token;
  if (Utf8ToScript(isolate, request.token).ToLocal(&token))
    info.GetReturnValue().Set(token);
}

// close(token)
void Close(const Info& info) {
  RenderFrame::NativeLink* link = LinkOf(info);
  std::string token;
  // The listener stays registered here; it goes when OnClose() arrives, which is also what gives
  // the script its close event.
  if (link->frame && ScriptToUtf8(info.GetIsolate(), info[0], &token))
    HostOf(link->frame)->Close(token);
}

// permission()
void Permission(const Info& info) {
  RenderFrame::NativeLink* link = LinkOf(info);
  // The callback writes through a pointer to this local, so it may run only before Permission()
  // returns. Without a frame the value stays as it is, and the script reads 1 as 'denied'.
  int32_t status = kPermissionDenied;
  if (link->frame) {
    RenderThread::Get()->host()->QueryPermissionStatus(
        link->frame->routing_id(), kNotificationsPermission,
        base::BindOnce([](int32_t* out, int32_t value) { *out = value; }, &status));
  }
  info.GetReturnValue().Set(status);
}

// requestPermission(id)
void RequestPermission(const Info& info) {
  RenderFrame::NativeLink* link = LinkOf(info);
  std::string id;
  if (!ScriptToUtf8(info.GetIsolate(), info[0], &id))
    return;
  // With no frame there is nobody to ask, so the request is refused from within this call. The
  // script has already stored its id by then and can match the answer.
  if (!link->frame) {
    Tell(link, NotificationEventKind::kPermission, id, false);
    return;
  }
  HostOf(link->frame)
      ->RequestPermission(base::BindOnce(
          [](RenderFrame::NativeLink* link, std::string id, bool granted) {
            Tell(link, NotificationEventKind::kPermission, id, granted);
          },
          link, std::move(id)));
}

}  // namespace

void AddNotificationNatives(v8::Local<v8::Context> context,
                            v8::Local<v8::Object> natives,
                            RenderFrame::NativeLink* link) {
  v8::Isolate* isolate = context->GetIsolate();
  SetNativeFunctions(context, natives,
                     {{"show", Show},
                      {"close", Close},
                      {"permission", Permission},
                      {"requestPermission", RequestPermission}},
                     v8::External::New(isolate, link));
  // Registered apart from the others because the data differs: SetSlotFunction gets a slot number,
  // while the functions above read theirs as a link through LinkOf().
  SetNativeFunctions(context, natives, {{"setEvents", SetSlotFunction}},
                     v8::Integer::New(isolate, kNotificationEventSlot));
}

}  // namespace content
