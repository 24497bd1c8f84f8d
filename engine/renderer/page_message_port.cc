#include "engine/renderer/page_message_port.h"

#include <set>
#include <span>
#include <string>
#include <utility>

#include "engine/ipc/transferable_message_record.h"
#include "engine/renderer/render_thread.h"
#include "engine/renderer/serialized_script_value.h"
#include "engine/renderer/web_interfaces.h"

namespace content {
namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

v8::Local<v8::String> Text(v8::Isolate* isolate, const char* text) {
  return v8::String::NewFromUtf8(isolate, text, v8::NewStringType::kInternalized).ToLocalChecked();
}

// Private keys: pages can neither read nor forge them.
v8::Local<v8::Private> PortKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, Text(isolate, "content::PageMessagePort"));
}
v8::Local<v8::Private> HooksKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, Text(isolate, "content::PageMessagePortHooks"));
}
v8::Local<v8::Private> PortClassKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, Text(isolate, "content::PageMessagePortClass"));
}

// A context's maker of port objects: objects of the engine, with an internal field, which every
// serialiser hands to its delegate instead of copying their properties.
v8::Local<v8::Function> MakePortClass(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::FunctionTemplate> port_class = v8::FunctionTemplate::New(isolate);
  port_class->SetClassName(Text(isolate, "MessagePort"));
  port_class->InstanceTemplate()->SetInternalFieldCount(1);
  return port_class->GetFunction(context).ToLocalChecked();
}

// A new, bare port object of `context`; empty without the DOM's hooks.
v8::MaybeLocal<v8::Object> NewPortObject(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> port_class;
  if (!context->Global()->GetPrivate(context, PortClassKey(isolate)).ToLocal(&port_class) ||
      !port_class->IsFunction()) {
    return {};
  }
  return port_class.As<v8::Function>()->NewInstance(context);
}

class PageMessagePort;

// Every port alive on the calling thread, for ClosePagePortsOf(). A port lives and dies on its
// isolate's thread (the page's render thread, or a worker's), so each thread keeps its own: a
// worker that closes its ports never walks the page's, nor another worker's, while their thread
// changes them. Never destroyed: ports may outlive the thread's teardown until their objects are
// collected.
std::set<PageMessagePort*>& LivePorts() {
  thread_local auto* ports = new std::set<PageMessagePort*>();
  return *ports;
}

// The hook `name` of `context`'s DOM script; empty when it registered none.
v8::Local<v8::Function> PortHook(v8::Local<v8::Context> context, const char* name) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> hooks;
  v8::Local<v8::Value> hook;
  if (!context->Global()->GetPrivate(context, HooksKey(isolate)).ToLocal(&hooks) ||
      !hooks->IsObject() ||
      !hooks.As<v8::Object>()->Get(context, Text(isolate, name)).ToLocal(&hook) ||
      !hook->IsFunction()) {
    return {};
  }
  return hook.As<v8::Function>();
}

class PageMessagePort final : public ipc::MessagePortEndpoint::Client {
 public:
  // A port for `descriptor` and its script object, made by `context`'s DOM script; null
  // without one.
  static PageMessagePort* Create(v8::Local<v8::Context> context,
                                 ipc::MessagePortDescriptor descriptor,
                                 v8::Local<v8::Object>* object_out) {
    v8::Isolate* isolate = context->GetIsolate();
    v8::Local<v8::Function> create = PortHook(context, "create");
    v8::Local<v8::Object> bare;
    v8::Local<v8::Value> object;
    if (create.IsEmpty() || !NewPortObject(context).ToLocal(&bare)) {
      return nullptr;
    }
    v8::Local<v8::Value> argument = bare;
    if (!create->Call(context, v8::Undefined(isolate), 1, &argument).ToLocal(&object) ||
        !object->IsObject()) {
      return nullptr;
    }
    auto* port = new PageMessagePort(context, object.As<v8::Object>());
    object.As<v8::Object>()
        ->SetPrivate(context, PortKey(isolate), v8::External::New(isolate, port))
        .Check();
    port->endpoint_.Entangle(std::move(descriptor));
    *object_out = object.As<v8::Object>();
    return port;
  }

  // The port behind `value`, or null when it is none.
  static PageMessagePort* From(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    v8::Local<v8::Value> port;
    if (!value->IsObject() ||
        !value.As<v8::Object>()
             ->GetPrivate(isolate->GetCurrentContext(), PortKey(isolate))
             .ToLocal(&port) ||
        !port->IsExternal()) {
      return nullptr;
    }
    return static_cast<PageMessagePort*>(port.As<v8::External>()->Value());
  }

  PageMessagePort(const PageMessagePort&) = delete;
  PageMessagePort& operator=(const PageMessagePort&) = delete;

  ipc::MessagePortEndpoint& endpoint() { return endpoint_; }
  bool CanTransfer() const { return !endpoint_.closed() && endpoint_.IsEntangled(); }

  bool BelongsTo(v8::Local<v8::Context> context) const {
    return !context_.IsEmpty() && context_ == context;
  }

  // For a context about to go: the peer hears the close, the page does not.
  void CloseQuietly() {
    quiet_ = true;
    endpoint_.Close();
  }

 private:
  PageMessagePort(v8::Local<v8::Context> context, v8::Local<v8::Object> object)
      : isolate_(context->GetIsolate()), context_(isolate_, context), object_(isolate_, object) {
    // Weak, so that a port does not keep its document alive.
    context_.SetWeak();
    object_.SetWeak(this, &OnObjectCollected, v8::WeakCallbackType::kParameter);
    LivePorts().insert(this);
  }

  ~PageMessagePort() { LivePorts().erase(this); }

  static void OnObjectCollected(const v8::WeakCallbackInfo<PageMessagePort>& info) {
    PageMessagePort* port = info.GetParameter();
    port->object_.Reset();
    port->context_.Reset();
    info.SetSecondPassCallback(
        [](const v8::WeakCallbackInfo<PageMessagePort>& second) { delete second.GetParameter(); });
  }

  // ipc::MessagePortEndpoint::Client:
  bool OnPortMessage(ipc::Message* message) override {
    std::span<const uint8_t> bytes;
    ipc::AgentClusterId sender;
    std::vector<ipc::MessagePortDescriptor> channels;
    if (!ipc::DecodePortMessage(message, &bytes, &sender, &channels))
      return false;
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = context_.Get(isolate_);
    if (context.IsEmpty() || object_.IsEmpty())
      return true;  // The document went: nobody is left to hear it.
    v8::Context::Scope context_scope(context);
    std::vector<v8::Local<v8::Value>> arrived;
    for (ipc::MessagePortDescriptor& channel : channels) {
      v8::Local<v8::Object> port;
      if (EntangleMessagePortChannel(context, std::move(channel)).ToLocal(&port))
        arrived.push_back(port);
    }
    v8::Local<v8::Value> data = renderer::DeserializeValueFromMessage(isolate_, bytes, arrived);
    CallHook("message", {object_.Get(isolate_), data,
                         v8::Array::New(isolate_, arrived.data(), arrived.size())});
    return true;
  }

  void OnPortClosed() override {
    if (quiet_)
      return;
    v8::HandleScope handle_scope(isolate_);
    if (!object_.IsEmpty())
      CallHook("close", {object_.Get(isolate_)});
  }

  void OnPortPinChanged(bool pinned) override {
    if (object_.IsEmpty())
      return;
    if (pinned)
      object_.ClearWeak();
    else
      object_.SetWeak(this, &OnObjectCollected, v8::WeakCallbackType::kParameter);
  }

  void CallHook(const char* name, std::vector<v8::Local<v8::Value>> arguments) {
    v8::Local<v8::Context> context = context_.Get(isolate_);
    if (context.IsEmpty())
      return;
    v8::Context::Scope context_scope(context);
    v8::Local<v8::Function> hook = PortHook(context, name);
    if (hook.IsEmpty())
      return;
    // The DOM script reports its listeners' errors itself; anything else is no page's concern.
    v8::TryCatch try_catch(isolate_);
    v8::MaybeLocal<v8::Value> result = hook->Call(
        context, v8::Undefined(isolate_), static_cast<int>(arguments.size()), arguments.data());
    (void)result;
    PumpScriptEngineOfThread();
  }

  v8::Isolate* const isolate_;
  v8::Global<v8::Context> context_;
  // Weak unless the port is pinned.
  v8::Global<v8::Object> object_;
  bool quiet_ = false;
  ipc::MessagePortEndpoint endpoint_{this};
};

// The ports a transfer argument lists: undefined (none), a list, or an options object whose
// `transfer` is one of those two.
bool ReadTransferList(v8::Isolate* isolate,
                      v8::Local<v8::Value> transfer,
                      std::vector<v8::Local<v8::Value>>* entries) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (transfer->IsObject() && !transfer->IsArray()) {
    if (!transfer.As<v8::Object>()->Get(context, Text(isolate, "transfer")).ToLocal(&transfer))
      return false;
  }
  if (transfer->IsUndefined())
    return true;
  if (!transfer->IsArray())
    return false;
  v8::Local<v8::Array> list = transfer.As<v8::Array>();
  for (uint32_t i = 0; i < list->Length(); ++i) {
    v8::Local<v8::Value> entry;
    if (!list->Get(context, i).ToLocal(&entry))
      return false;
    entries->push_back(entry);
  }
  return true;
}

// The first refusal of `entries` (0 when none), with its index; the ports otherwise, and the
// ArrayBuffers, which the message carries as copies and the sender's side loses (detached) once
// the message is taken.
PortTransferRefusal CheckTransferList(v8::Isolate* isolate,
                                      const std::vector<v8::Local<v8::Value>>& entries,
                                      const PageMessagePort* source,
                                      std::vector<PageMessagePort*>* ports,
                                      uint32_t* index,
                                      std::vector<v8::Local<v8::ArrayBuffer>>* buffers = nullptr) {
  std::set<PageMessagePort*> seen;
  std::vector<v8::Local<v8::ArrayBuffer>> seen_buffers;
  ports->clear();
  for (uint32_t i = 0; i < entries.size(); ++i) {
    *index = i;
    if (entries[i]->IsArrayBuffer()) {
      v8::Local<v8::ArrayBuffer> buffer = entries[i].As<v8::ArrayBuffer>();
      if (buffer->WasDetached() || !buffer->IsDetachable())
        return PortTransferRefusal::kBufferDetached;
      for (v8::Local<v8::ArrayBuffer> earlier : seen_buffers) {
        if (earlier == buffer)
          return PortTransferRefusal::kBufferDuplicate;
      }
      seen_buffers.push_back(buffer);
      continue;
    }
    PageMessagePort* port = PageMessagePort::From(isolate, entries[i]);
    if (!port)
      return PortTransferRefusal::kNotAPort;
    if (port == source)
      return PortTransferRefusal::kSourcePort;
    if (!port->CanTransfer())
      return PortTransferRefusal::kDetached;
    if (!seen.insert(port).second)
      return PortTransferRefusal::kDuplicate;
    ports->push_back(port);
  }
  if (buffers)
    *buffers = std::move(seen_buffers);
  return PortTransferRefusal{};
}

// The entries of the transfer list that are ports, in order: their places in a message count
// among the ports alone, as the ports arrive.
std::vector<v8::Local<v8::Value>> PortEntries(const std::vector<v8::Local<v8::Value>>& entries) {
  std::vector<v8::Local<v8::Value>> ports;
  for (v8::Local<v8::Value> entry : entries) {
    if (!entry->IsArrayBuffer())
      ports.push_back(entry);
  }
  return ports;
}

// A refusal of a transfer list, and the entry refused. Converts to true when it names none.
struct PortTransferCheck {
  PortTransferRefusal refusal{};
  uint32_t index = 0;
  explicit operator bool() const { return refusal == PortTransferRefusal{}; }
};

// The refusal as the DOM natives answer it: [refusal, index].
v8::Local<v8::Value> PortRefusalValue(v8::Isolate* isolate, const PortTransferCheck& check) {
  v8::Local<v8::Value> answer[] = {v8::Integer::New(isolate, static_cast<int>(check.refusal)),
                                   v8::Integer::NewFromUnsigned(isolate, check.index)};
  return v8::Array::New(isolate, answer, 2);
}

// A message that cannot be copied: [kNotCloneable, 0, the serialiser's text].
v8::Local<v8::Value> NotCloneableValue(v8::Isolate* isolate, const std::string& text) {
  v8::Local<v8::Value> answer[] = {
      v8::Integer::New(isolate, static_cast<int>(PortTransferRefusal::kNotCloneable)),
      v8::Integer::New(isolate, 0),
      v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                              static_cast<int>(text.size()))
          .ToLocalChecked()};
  return v8::Array::New(isolate, answer, 3);
}

void NewChannel(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  ipc::MessagePortDescriptorPair pair;
  v8::Local<v8::Object> port1;
  v8::Local<v8::Object> port2;
  if (!EntangleMessagePortChannel(context, pair.TakePort0()).ToLocal(&port1) ||
      !EntangleMessagePortChannel(context, pair.TakePort1()).ToLocal(&port2)) {
    return;
  }
  v8::Local<v8::Value> ports[] = {port1, port2};
  info.GetReturnValue().Set(v8::Array::New(isolate, ports, 2));
}

// TakeMessageWithPorts(), for a post on `source` (null for a window's postMessage()): the
// posting port may not be listed, and a post whose source closed meanwhile takes nothing (and
// answers no refusal).
bool TakeMessage(v8::Isolate* isolate,
                 v8::Local<v8::Value> value,
                 v8::Local<v8::Value> transfer,
                 const PageMessagePort* source,
                 TakenMessage* taken,
                 v8::Local<v8::Value>* refusal) {
  std::vector<v8::Local<v8::Value>> entries;
  if (!ReadTransferList(isolate, transfer, &entries)) {
    *refusal = PortRefusalValue(isolate, {PortTransferRefusal::kNotAList, 0});
    return false;
  }
  std::vector<PageMessagePort*> ports;
  PortTransferCheck check;
  check.refusal = CheckTransferList(isolate, entries, source, &ports, &check.index);
  if (!check) {
    *refusal = PortRefusalValue(isolate, check);
    return false;
  }
  {
    v8::TryCatch try_catch(isolate);
    std::string refusal_text;
    if (!renderer::SerializeValueForMessage(isolate, value, &taken->value, PortEntries(entries),
                                            &refusal_text)) {
      // A termination goes on by itself; a getter's own exception reaches the page as it is.
      if (try_catch.HasTerminated())
        return false;
      if (refusal_text.empty()) {
        try_catch.ReThrow();
        return false;
      }
      *refusal = NotCloneableValue(isolate, refusal_text);
      return false;
    }
  }
  // The value's getters ran page script, which may have moved or closed a port meanwhile.
  std::vector<v8::Local<v8::ArrayBuffer>> buffers;
  check.refusal = CheckTransferList(isolate, entries, source, &ports, &check.index, &buffers);
  if (!check) {
    *refusal = PortRefusalValue(isolate, check);
    return false;
  }
  if (source && !source->CanTransfer())
    return false;
  for (PageMessagePort* port : ports)
    taken->channels.push_back(port->endpoint().Disentangle());
  for (v8::Local<v8::ArrayBuffer> buffer : buffers)
    buffer->Detach();
  return true;
}

void PortPost(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  PageMessagePort* source = PageMessagePort::From(isolate, info[0]);
  if (!source || !source->CanTransfer())
    return;  // A closed or transferred port posts nothing.
  TakenMessage taken;
  v8::Local<v8::Value> refusal;
  if (!TakeMessage(isolate, info[1], info[2], source, &taken, &refusal)) {
    if (!refusal.IsEmpty())
      info.GetReturnValue().Set(refusal);
    return;
  }
  source->endpoint().Send(ipc::EncodePortMessage(
      std::move(taken.value), ipc::GetProcessAgentClusterId(), std::move(taken.channels)));
}

// (value, transfer) -> {value, ports}: a copy of `value` made in the caller's context, with the
// ports of `transfer` moved to new ports of that context, which stand in the copy where the old
// ones stood in `value`; or the refusal of TakeMessageWithPorts(), with nothing detached.
void Clone(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  TakenMessage taken;
  v8::Local<v8::Value> refusal;
  if (!TakeMessageWithPorts(isolate, info[0], info[1], &taken, &refusal)) {
    if (!refusal.IsEmpty())
      info.GetReturnValue().Set(refusal);
    return;
  }
  std::vector<v8::Local<v8::Value>> ports;
  for (ipc::MessagePortDescriptor& channel : taken.channels) {
    v8::Local<v8::Object> port;
    if (EntangleMessagePortChannel(context, std::move(channel)).ToLocal(&port))
      ports.push_back(port);
  }
  v8::Local<v8::Value> copy =
      renderer::DeserializeValueFromMessage(isolate, taken.value.bytes(), ports);
  v8::Local<v8::Object> answer = v8::Object::New(isolate);
  answer->Set(context, Text(isolate, "value"), copy).Check();
  answer->Set(context, Text(isolate, "ports"), v8::Array::New(isolate, ports.data(), ports.size()))
      .Check();
  info.GetReturnValue().Set(answer);
}

void PortStart(const Info& info) {
  if (PageMessagePort* port = PageMessagePort::From(info.GetIsolate(), info[0]))
    port->endpoint().Start();
}

void PortClose(const Info& info) {
  if (PageMessagePort* port = PageMessagePort::From(info.GetIsolate(), info[0]))
    port->endpoint().Close();
}

void PortHooks(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (!info[0]->IsObject())
    return;
  context->Global()->SetPrivate(context, HooksKey(isolate), info[0]).Check();
  context->Global()->SetPrivate(context, PortClassKey(isolate), MakePortClass(context)).Check();
}

}  // namespace

const std::vector<PageMessagePortNative>& PageMessagePortNatives() {
  static const std::vector<PageMessagePortNative> natives = {
      {"newChannel", &NewChannel}, {"portPost", &PortPost},        {"portStart", &PortStart},
      {"portClose", &PortClose},   {kPortHooksNative, &PortHooks}, {"clone", &Clone},
  };
  return natives;
}

bool IsPageMessagePort(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  return PageMessagePort::From(isolate, value) != nullptr;
}

v8::MaybeLocal<v8::Object> EntangleMessagePortChannel(v8::Local<v8::Context> context,
                                                      ipc::MessagePortDescriptor descriptor) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> object;
  if (!PageMessagePort::Create(context, std::move(descriptor), &object))
    return {};
  return handle_scope.Escape(object);
}

bool DisentangleMessagePortChannels(v8::Isolate* isolate,
                                    const std::vector<v8::Local<v8::Value>>& objects,
                                    std::vector<ipc::MessagePortDescriptor>* channels) {
  std::vector<PageMessagePort*> ports;
  uint32_t index = 0;
  if (CheckTransferList(isolate, objects, /*source=*/nullptr, &ports, &index) !=
      PortTransferRefusal{}) {
    return false;
  }
  for (PageMessagePort* port : ports)
    channels->push_back(port->endpoint().Disentangle());
  return true;
}

bool TakeMessageWithPorts(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          v8::Local<v8::Value> transfer,
                          TakenMessage* taken,
                          v8::Local<v8::Value>* refusal) {
  return TakeMessage(isolate, value, transfer, /*source=*/nullptr, taken, refusal);
}

void CloseUndeliveredPorts(v8::Isolate* isolate, std::span<const v8::Local<v8::Value>> ports) {
  for (v8::Local<v8::Value> object : ports) {
    if (PageMessagePort* port = PageMessagePort::From(isolate, object))
      port->CloseQuietly();
  }
}

void ClosePagePortsOf(v8::Local<v8::Context> context) {
  std::vector<PageMessagePort*> closing;
  for (PageMessagePort* port : LivePorts()) {
    if (port->BelongsTo(context))
      closing.push_back(port);
  }
  for (PageMessagePort* port : closing)
    port->CloseQuietly();
}

}  // namespace content
