#include "engine/renderer/window_natives.h"

#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/opener_group.h"
#include "engine/content/renderer_interfaces.h"
#include "engine/renderer/page_message_port.h"
#include "engine/renderer/render_frame.h"
#include "engine/renderer/render_thread.h"
#include "engine/renderer/serialized_script_value.h"

namespace content {

namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// The frame, or null when its document has gone (the call then does nothing).
RenderFrame* FrameOf(const Info& info) {
  return static_cast<RenderFrame::NativeLink*>(info.Data().As<v8::External>()->Value())->frame;
}

mojom::RendererHost* Host() {
  return RenderThread::Get()->host();
}

int32_t IntArg(const Info& info, int index) {
  return info[index]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(-1);
}

std::string TextArg(const Info& info, int index) {
  v8::String::Utf8Value text(info.GetIsolate(), info[index]);
  return *text ? std::string(*text, static_cast<size_t>(text.length())) : std::string();
}

v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// The child frame `index` of the document whose global `info` reads, or null; `reader` gets the
// link of the reading script's document.
template <typename T>
RenderFrame* ChildFrameAt(const v8::PropertyCallbackInfo<T>& info,
                          uint32_t index,
                          RenderFrame::NativeLink** reader) {
  v8::Local<v8::Context> holder_context;
  if (!info.Holder()->GetCreationContext().ToLocal(&holder_context))
    return nullptr;
  RenderFrame::NativeLink* holder = RenderFrame::LinkOfContext(holder_context);
  *reader = RenderFrame::LinkOfContext(info.GetIsolate()->GetCurrentContext());
  if (!holder || !holder->frame || !*reader || !(*reader)->frame)
    return nullptr;
  const std::vector<RenderFrame*> children = holder->frame->ScriptChildren();
  return index < children.size() ? children[index] : nullptr;
}

void ChildFrameWindow(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  RenderFrame::NativeLink* reader = nullptr;
  RenderFrame* child = ChildFrameAt(info, index, &reader);
  if (!child)
    return;
  v8::Local<v8::Value> window =
      WindowValueFor(info.GetIsolate(), reader->frame, child, reader->world_id);
  if (window->IsNumber() &&
      !reader->frame->CallWorldHook(reader->world_id, "windowValue", {window}).ToLocal(&window)) {
    return;
  }
  info.GetReturnValue().Set(window);
}

void ChildFrameQuery(uint32_t index, const v8::PropertyCallbackInfo<v8::Integer>& info) {
  RenderFrame::NativeLink* reader = nullptr;
  if (ChildFrameAt(info, index, &reader))
    info.GetReturnValue().Set(static_cast<int32_t>(v8::ReadOnly | v8::DontDelete));
}

void ChildFrameIndices(const v8::PropertyCallbackInfo<v8::Array>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> holder_context;
  if (!info.Holder()->GetCreationContext().ToLocal(&holder_context))
    return;
  RenderFrame::NativeLink* holder = RenderFrame::LinkOfContext(holder_context);
  const size_t count = holder && holder->frame ? holder->frame->ScriptChildren().size() : 0;
  std::vector<v8::Local<v8::Value>> indices;
  for (size_t i = 0; i < count; ++i)
    indices.push_back(v8::Integer::NewFromUnsigned(isolate, static_cast<uint32_t>(i)));
  info.GetReturnValue().Set(v8::Array::New(isolate, indices.data(), indices.size()));
}

// (url, name, features, disposition, user gesture) → the node id of the window the page reaches,
// or -1.
void OpenWindow(const Info& info) {
  RenderFrame* frame = FrameOf(info);
  info.GetReturnValue().Set(-1);
  if (!frame)
    return;
  mojom::CreateNewWindowParams params;
  params.url = TextArg(info, 0);
  params.frame_name = TextArg(info, 1);
  params.features = TextArg(info, 2);
  params.disposition = IntArg(info, 3);
  params.user_gesture = info[4]->BooleanValue(info.GetIsolate());
  int32_t node_id = -1;
  Host()->CreateNewWindow(frame->routing_id(), params,
                          base::BindOnce([](int32_t* out, int32_t id) { *out = id; }, &node_id));
  info.GetReturnValue().Set(node_id);
}

// (url, disposition, user gesture): a link that opens somewhere else than its own frame.
void OpenUrl(const Info& info) {
  if (RenderFrame* frame = FrameOf(info)) {
    Host()->OpenURL(frame->routing_id(), TextArg(info, 0), IntArg(info, 1),
                    info[2]->BooleanValue(info.GetIsolate()));
  }
}

// The message `value` and the channels of the ports `transfer` lists, as a window's
// postMessage() hands them over (TakeMessageWithPorts()): `data` is the value in its travelling
// form, which its recipient reads with ReadWindowMessage(). False when nothing was taken: an
// exception goes on, or `info`'s answer is the refusal, which the DOM script throws.
bool TakeMessage(const Info& info,
                 v8::Local<v8::Value> value,
                 v8::Local<v8::Value> transfer,
                 std::string* data,
                 std::vector<ipc::MessagePortDescriptor>* ports) {
  TakenMessage taken;
  v8::Local<v8::Value> refusal;
  if (!TakeMessageWithPorts(info.GetIsolate(), value, transfer, &taken, &refusal)) {
    if (!refusal.IsEmpty())
      info.GetReturnValue().Set(refusal);
    return false;
  }
  const std::span<const uint8_t> bytes = taken.value.bytes();
  data->assign(bytes.begin(), bytes.end());
  *ports = std::move(taken.channels);
  return true;
}

// (node id, message, target origin, transfer) → undefined, or the transfer list's refusal.
void PostToWindow(const Info& info) {
  RenderFrame* frame = FrameOf(info);
  if (!frame)
    return;
  mojom::WindowMessage message;
  if (!TakeMessage(info, info[1], info[3], &message.data, &message.ports))
    return;
  message.node_id = IntArg(info, 0);
  message.origin = TextArg(info, 2);
  Host()->PostWindowMessage(frame->routing_id(), std::move(message));
}

// The main frame of `frame`'s page.
RenderFrame* TopOf(RenderFrame* frame) {
  while (frame->parent())
    frame = frame->parent();
  return frame;
}

// The frame of `frame`'s page of `routing_id`; null for another page's or none.
RenderFrame* FrameOfPage(RenderFrame* frame, int32_t routing_id) {
  RenderFrame* target = frame ? RenderThread::Get()->FindFrame(routing_id) : nullptr;
  return target && TopOf(target) == TopOf(frame) ? target : nullptr;
}

// The document's link of `frame`'s current document, or null without one.
RenderFrame::NativeLink* DocumentLinkOf(RenderFrame* frame) {
  return RenderFrame::LinkOfContext(frame->GetMainWorldContext());
}

// A message for the document of `target`, if it is still the one it was sent to (else its ports
// close).
void DeliverFrameMessage(RenderFrame::NativeLink* target,
                         const std::string& data,
                         const std::string& origin,
                         int32_t source_routing_id,
                         std::vector<ipc::MessagePortDescriptor> ports) {
  RenderFrame* frame = target->frame;
  if (!frame)
    return;
  v8::Isolate* isolate = RenderThread::Get()->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = frame->GetMainWorldContext();
  v8::Local<v8::Value> value;
  v8::Local<v8::Array> port_objects;
  {
    v8::Context::Scope context_scope(context);
    port_objects = EntanglePorts(context, std::move(ports));
    if (!ReadWindowMessage(context, data, port_objects).ToLocal(&value))
      return;
  }
  base::WeakPtr<RenderFrame> alive = frame->GetWeakPtr();
  frame->CallHook(
      "receiveFrameMessage",
      {value, V8Text(isolate, origin), v8::Integer::New(isolate, source_routing_id), port_objects});
  if (alive)
    alive->AfterScript();
}

// (routing id, message, target origin, transfer) → undefined, or the transfer list's refusal:
// postMessage() to a frame of this page whose document is of another origin, so that the
// sender's script cannot reach its window itself. The message is taken here (TakeMessage) and
// delivered from a task.
void PostToFrame(const Info& info) {
  RenderFrame* frame = FrameOf(info);
  RenderFrame* target = FrameOfPage(frame, IntArg(info, 0));
  if (!target)
    return;
  RenderFrame::NativeLink* link = DocumentLinkOf(target);
  if (!link)
    return;
  std::string data;
  std::vector<ipc::MessagePortDescriptor> ports;
  if (!TakeMessage(info, info[1], info[3], &data, &ports))
    return;
  const std::string target_origin = TextArg(info, 2);
  const std::string recipient_origin = target->origin();
  if (target_origin != "*" && target_origin != recipient_origin) {
    mojom::ConsoleMessage error;
    error.level = mojom::kConsoleLevelError;
    error.message = base::UTF8ToUTF16(TargetOriginMismatchMessage(target_origin, recipient_origin));
    Host()->AddConsoleMessage(frame->routing_id(), error);
    return;
  }
  RenderThread::Get()->task_runner()->PostTask(
      FROM_HERE, base::BindOnce(&DeliverFrameMessage, link, std::move(data), frame->origin(),
                                frame->routing_id(), std::move(ports)));
}

// (routing id) → whether the frame of `routing_id` is gone from this page.
void FrameGone(const Info& info) {
  info.GetReturnValue().Set(!FrameOfPage(FrameOf(info), IntArg(info, 0)));
}

// The first frame of `frame`'s tree named `name`, from the top, parents first.
RenderFrame* FindNamed(RenderFrame* frame, std::string_view name) {
  if (frame->name() == name)
    return frame;
  for (RenderFrame* child : frame->ScriptChildren()) {
    if (RenderFrame* found = FindNamed(child, name))
      return found;
  }
  return nullptr;
}

// (name) → the routing id of the frame of this page that a link or window.open() target names:
// "_top", "_parent" or a frame's name; -1 for none.
void FindFrame(const Info& info) {
  RenderFrame* frame = FrameOf(info);
  const std::string name = TextArg(info, 0);
  RenderFrame* found = nullptr;
  if (!frame || name.empty())
    found = nullptr;
  else if (name == "_top")
    found = frame->ScriptTop();
  else if (name == "_parent")
    found = frame->script_parent() ? frame->script_parent() : frame;
  else
    found = FindNamed(frame->ScriptTop(), name);
  info.GetReturnValue().Set(found ? found->routing_id() : -1);
}

// (routing id, url, user gesture, replace): loads `url` into that frame of this page. Another
// frame's navigation goes as this frame's request, so that the main process judges where it may
// go by the document that asked.
void NavigateFrameTo(const Info& info) {
  RenderFrame* frame = FrameOf(info);
  RenderFrame* target = FrameOfPage(frame, IntArg(info, 0));
  if (!target)
    return;
  const bool replace = info[3]->BooleanValue(info.GetIsolate());
  const bool user_gesture = info[2]->BooleanValue(info.GetIsolate());
  if (target == frame) {
    Host()->BeginNavigation(target->routing_id(), TextArg(info, 1), replace, user_gesture);
    return;
  }
  Host()->NavigateWindow(frame->routing_id(), target->frame_tree_node_id(), TextArg(info, 1),
                         replace, user_gesture);
}

// (node id, url, replace, user gesture): the location of that window of another page set; the
// main process decides whether the frame may.
void NavigateWindow(const Info& info) {
  if (RenderFrame* frame = FrameOf(info)) {
    v8::Isolate* isolate = info.GetIsolate();
    Host()->NavigateWindow(frame->routing_id(), IntArg(info, 0), TextArg(info, 1),
                           info[2]->BooleanValue(isolate), info[3]->BooleanValue(isolate));
  }
}

// (node id) → the global of that window of another page in the caller's world, when its
// document is in this process and the caller's script may touch it (WindowValueFor: one origin);
// else null, and the caller keeps to what it may do across origins.
void WindowByNode(const Info& info) {
  auto* link = static_cast<RenderFrame::NativeLink*>(info.Data().As<v8::External>()->Value());
  v8::Isolate* isolate = info.GetIsolate();
  RenderFrame* target =
      link->frame ? RenderThread::Get()->FindFrameByNodeId(IntArg(info, 0)) : nullptr;
  v8::Local<v8::Value> window = WindowValueFor(isolate, link->frame, target, link->world_id);
  info.GetReturnValue().Set(window->IsObject() ? window : v8::Null(isolate).As<v8::Value>());
}

// (routing id) → that frame's window as this document reaches it (WindowValueFor).
void WindowOf(const Info& info) {
  auto* link = static_cast<RenderFrame::NativeLink*>(info.Data().As<v8::External>()->Value());
  RenderFrame* frame = link->frame;
  info.GetReturnValue().Set(WindowValueFor(info.GetIsolate(), frame,
                                           FrameOfPage(frame, IntArg(info, 0)), link->world_id));
}

// (routing id, key) → for a frame of this page whose document the caller may not touch, what
// script of any origin may still ask of its window: its 'parent', 'top' or 'frames' as the
// caller reaches them (WindowValueFor), or the node id of its 'opener' (-1: none).
void FrameRelative(const Info& info) {
  auto* link = static_cast<RenderFrame::NativeLink*>(info.Data().As<v8::External>()->Value());
  v8::Isolate* isolate = info.GetIsolate();
  RenderFrame* target = FrameOfPage(link->frame, IntArg(info, 0));
  const std::string key = TextArg(info, 1);
  info.GetReturnValue().SetNull();
  if (!target)
    return;
  auto reach = [&](RenderFrame* frame) {
    return WindowValueFor(isolate, link->frame, frame, link->world_id);
  };
  if (key == "parent") {
    info.GetReturnValue().Set(reach(target->script_parent() ? target->script_parent() : target));
  } else if (key == "top") {
    info.GetReturnValue().Set(reach(target->ScriptTop()));
  } else if (key == "frames") {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Array> frames = v8::Array::New(isolate);
    uint32_t index = 0;
    for (RenderFrame* child : target->ScriptChildren())
      frames->Set(context, index++, reach(child)).Check();
    info.GetReturnValue().Set(frames);
  } else if (key == "opener") {
    int32_t node_id = -1;
    if (!target->parent()) {
      Host()->GetOpener(target->routing_id(),
                        base::BindOnce([](int32_t* out, int32_t id) { *out = id; }, &node_id));
    }
    info.GetReturnValue().Set(node_id);
  }
}

// The relation of mojom::RendererHost::GetRelatedWindow that a window member names: 'parent',
// 'top', 'opener', 'length', or a child frame's index; nullopt for none of them.
std::optional<int32_t> RelationOf(const Info& info, int index) {
  using Host = mojom::RendererHost;
  if (info[index]->IsNumber())
    return IntArg(info, index) >= 0 ? std::optional<int32_t>(IntArg(info, index)) : std::nullopt;
  const std::string key = TextArg(info, index);
  if (key == "parent")
    return Host::kRelatedWindowParent;
  if (key == "top")
    return Host::kRelatedWindowTop;
  if (key == "opener")
    return Host::kRelatedWindowOpener;
  if (key == "length")
    return Host::kRelatedWindowFrameCount;
  return std::nullopt;
}

// (node id, key) → for that window of another page, the node id of its 'parent', 'top', 'opener'
// or child frame of an index, or its 'length'; -1 for none.
void RelatedWindow(const Info& info) {
  RenderFrame* frame = FrameOf(info);
  const std::optional<int32_t> relation = RelationOf(info, 1);
  int32_t answer = -1;
  if (frame && relation) {
    Host()->GetRelatedWindow(frame->routing_id(), IntArg(info, 0), *relation,
                             base::BindOnce([](int32_t* out, int32_t id) { *out = id; }, &answer));
  }
  info.GetReturnValue().Set(answer);
}

// () → the node id of the main frame's opener, or -1.
void OpenerId(const Info& info) {
  RenderFrame* frame = FrameOf(info);
  int32_t node_id = -1;
  if (frame && !frame->parent()) {
    Host()->GetOpener(frame->routing_id(),
                      base::BindOnce([](int32_t* out, int32_t id) { *out = id; }, &node_id));
  }
  info.GetReturnValue().Set(node_id);
}

// (node id) → whether that window is closed (also when it is out of the frame's reach).
void WindowClosed(const Info& info) {
  RenderFrame* frame = FrameOf(info);
  bool closed = true;
  if (frame) {
    Host()->IsWindowClosed(frame->routing_id(), IntArg(info, 0),
                           base::BindOnce([](bool* out, bool value) { *out = value; }, &closed));
  }
  info.GetReturnValue().Set(closed);
}

// (node id, user gesture): focus() of that window of another page; the main process decides
// whether the frame may bring it forward.
void FocusWindow(const Info& info) {
  if (RenderFrame* frame = FrameOf(info))
    Host()->FocusWindow(frame->routing_id(), IntArg(info, 0),
                        info[1]->BooleanValue(info.GetIsolate()));
}

void CloseWindow(const Info& info) {
  if (RenderFrame* frame = FrameOf(info))
    Host()->CloseWindow(frame->routing_id(), IntArg(info, 0));
}

// () → [window, origin] of the document whose script is running (the caller of a window's
// postMessage() from another frame of this process), or null outside any document.
void Incumbent(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  info.GetReturnValue().SetNull();
  RenderFrame* frame = IncumbentFrame(isolate);
  if (!frame)
    return;
  v8::Local<v8::Value> parts[] = {isolate->GetEnteredOrMicrotaskContext()->Global(),
                                  V8Text(isolate, frame->origin())};
  info.GetReturnValue().Set(v8::Array::New(isolate, parts, 2));
}

// () → the serialised origin of the frame's document.
void Origin(const Info& info) {
  RenderFrame* frame = FrameOf(info);
  info.GetReturnValue().Set(V8Text(info.GetIsolate(), frame ? frame->origin() : "null"));
}

}  // namespace

void AddWindowNatives(v8::Local<v8::Context> context,
                      v8::Local<v8::Object> natives,
                      v8::Local<v8::External> link) {
  v8::Isolate* isolate = context->GetIsolate();
  const struct {
    const char* name;
    v8::FunctionCallback callback;
  } kNatives[] = {
      {"openWindow", &OpenWindow},       {"openUrl", &OpenUrl},
      {"postToWindow", &PostToWindow},   {"openerId", &OpenerId},
      {"windowClosed", &WindowClosed},   {"closeWindow", &CloseWindow},
      {"incumbent", &Incumbent},         {"origin", &Origin},
      {"postToFrame", &PostToFrame},     {"frameGone", &FrameGone},
      {"findFrame", &FindFrame},         {"navigateFrameTo", &NavigateFrameTo},
      {"windowOf", &WindowOf},           {"navigateWindow", &NavigateWindow},
      {"windowByNode", &WindowByNode},   {"frameRelative", &FrameRelative},
      {"relatedWindow", &RelatedWindow}, {"focusWindow", &FocusWindow},
  };
  for (const auto& entry : kNatives) {
    v8::Local<v8::Function> function =
        v8::Function::New(context, entry.callback, link).ToLocalChecked();
    natives->Set(context, V8Text(isolate, entry.name), function).Check();
  }
}

RenderFrame* IncumbentFrame(v8::Isolate* isolate) {
  RenderFrame::NativeLink* link =
      RenderFrame::LinkOfContext(isolate->GetEnteredOrMicrotaskContext());
  return link ? link->frame : nullptr;
}

void AddChildFrameIndices(v8::Local<v8::ObjectTemplate> global) {
  global->SetHandler(v8::IndexedPropertyHandlerConfiguration(&ChildFrameWindow, /*setter=*/nullptr,
                                                             &ChildFrameQuery, /*deleter=*/nullptr,
                                                             &ChildFrameIndices));
}

v8::Local<v8::Value> WindowValueFor(v8::Isolate* isolate,
                                    RenderFrame* viewer,
                                    RenderFrame* target,
                                    int world_id) {
  if (!target || !viewer)
    return v8::Null(isolate);
  v8::Local<v8::Context> context = target->GetScriptContextFromWorldId(world_id);
  v8::Local<v8::Context> own = viewer->GetScriptContextFromWorldId(world_id);
  if (context.IsEmpty() || own.IsEmpty())
    return v8::Null(isolate);
  if (target == viewer || context->GetSecurityToken()->StrictEquals(own->GetSecurityToken()))
    return context->Global();
  return v8::Integer::New(isolate, target->routing_id());
}

v8::Local<v8::Array> EntanglePorts(v8::Local<v8::Context> context,
                                   std::vector<ipc::MessagePortDescriptor> channels) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Array> ports = v8::Array::New(isolate);
  for (ipc::MessagePortDescriptor& channel : channels) {
    v8::Local<v8::Object> port;
    if (EntangleMessagePortChannel(context, std::move(channel)).ToLocal(&port))
      ports->Set(context, ports->Length(), port).Check();
  }
  return ports;
}

v8::MaybeLocal<v8::Value> ReadWindowMessage(v8::Local<v8::Context> context,
                                            const std::string& data,
                                            v8::Local<v8::Array> ports) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope handle_scope(isolate);
  std::vector<v8::Local<v8::Value>> arrived;
  for (uint32_t i = 0; i < ports->Length(); ++i)
    arrived.push_back(ports->Get(context, i).ToLocalChecked());
  v8::Local<v8::Value> value;
  if (!renderer::ReadValueFromMessage(
           isolate,
           std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()),
           arrived)
           .ToLocal(&value)) {
    CloseUndeliveredPorts(isolate, arrived);
    return {};
  }
  return handle_scope.Escape(value);
}

}  // namespace content
