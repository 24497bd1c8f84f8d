/*
 * Gives scripts one object per frame tree node, found through a process-wide map from node id to
 * object. ToScript looks the node up, or makes an object, registers it and pins its wrapper
 * against garbage collection. When the frame's host is replaced, SwapFrameHost points the same
 * object at the new one; MarkDisposed leaves it registered but unusable, and Detach gives up both
 * map entry and pin. Members that need the host test `disposed_` first: those using CheckAlive
 * throw, while running a script rejects its promise. The module's exports add lookup by process
 * and routing id.
 */
#include "src/api/frame_object.h"

#include <unordered_map>
#include <utility>

#include "engine/base/json_reader.h"
#include "engine/base/logging.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/render_process_host.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/frame_message_sender.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/frame_reference.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/bindings/script_promise.h"
#include "src/bindings/value_converter.h"
#include "src/browser/lifecycle_controller.h"

namespace brindlex {

namespace {

// Node id -> object; not owning. Made once, kept for the process's life.
std::unordered_map<int, FrameObject*>& FrameObjectMap() {
  static auto* const map = [] {
    auto* made = new std::unordered_map<int, FrameObject*>();
    made->max_load_factor(1.0f);
    return made;
  }();
  return *map;
}

void ThrowError(v8::Isolate* isolate, std::string_view message) {
  ScriptErrorThrower(isolate).ThrowError(message);
}

void BuildFramePrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
  // Members sit on the prototype template, shared by all frame objects. Properties such as `url`
  // and `name` ask the frame host on every read, so a navigation shows up without the object being
  // told.
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kFrameTypeName)
      .SetMethod("executeJavaScript", &FrameObject::ExecuteJavaScript)
      .SetMethod("reload", &FrameObject::Reload)
      .SetMethod(kFrameSendMethod, &FrameObject::Send)
      .SetMethod(kFramePostMessageMethod, &FrameObject::PostMessage)
      .SetProperty("frameTreeNodeId", &FrameObject::GetFrameTreeNodeId)
      .SetProperty("name", &FrameObject::GetName)
      .SetProperty("osProcessId", &FrameObject::GetOsProcessId)
      .SetProperty("processId", &FrameObject::GetProcessId)
      .SetProperty("routingId", &FrameObject::GetRoutingId)
      .SetProperty("url", &FrameObject::GetUrl)
      .SetProperty("origin", &FrameObject::GetOrigin)
      .SetProperty("visibilityState", &FrameObject::GetVisibilityState)
      .SetProperty("top", &FrameObject::GetTop)
      .SetProperty("parent", &FrameObject::GetParent)
      .SetProperty("frames", &FrameObject::GetFrames)
      .SetProperty("framesInSubtree", &FrameObject::GetFramesInSubtree);
}

// A script call makes no native object: frame objects come from the engine's frames.
void ConstructFrameObject(const v8::FunctionCallbackInfo<v8::Value>& info) {}

bool LifecycleReady(v8::Isolate* isolate) {
  LifecycleController* lifecycle = LifecycleControllerGet();
  if (lifecycle && lifecycle->is_ready())
    return true;
  ThrowError(isolate, kFramesBeforeReadyError);
  return false;
}

v8::Local<v8::Value> FrameFromIds(v8::Isolate* isolate, int32_t process_id, int32_t routing_id) {
  if (!LifecycleReady(isolate))
    return v8::Undefined(isolate);
  content::FrameHost* frame = content::FrameFromGlobalId({process_id, routing_id});
  if (!frame)
    return v8::Undefined(isolate);
  return FrameObject::ToScript(isolate, frame);
}

v8::Local<v8::Value> FrameFromIdsIfExists(v8::Isolate* isolate,
                                          int32_t process_id,
                                          int32_t routing_id) {
  if (!LifecycleReady(isolate))
    return v8::Undefined(isolate);
  content::FrameHost* frame = content::FrameFromGlobalId({process_id, routing_id});
  // FromFrameHost takes null, so an unknown pair of ids and a frame without an object both end in
  // undefined. Unlike FrameFromIds this makes no object, so asking pins nothing for a frame that
  // no script has used.
  FrameObject* object = FrameObject::FromFrameHost(frame);
  if (!object)
    return v8::Undefined(isolate);
  v8::Local<v8::Object> wrapper = object->GetWrapper();
  return wrapper.IsEmpty() ? v8::Undefined(isolate).As<v8::Value>() : wrapper.As<v8::Value>();
}

}  // namespace

// static
v8::Local<v8::FunctionTemplate> FrameObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, &ConstructFrameObject,
                                  &BuildFramePrototype, GetEmitterObjectTemplate(isolate));
}

// static
FrameObject* FrameObject::FromNodeId(int frame_tree_node_id) {
  auto it = FrameObjectMap().find(frame_tree_node_id);
  return it == FrameObjectMap().end() ? nullptr : it->second;
}

// static
FrameObject* FrameObject::FromFrameHost(content::FrameHost* frame_host) {
  if (!frame_host || !frame_host->frame_tree_node())
    return nullptr;
  return FromNodeId(frame_host->GetFrameTreeNodeId());
}

// static
namespace {

// The getter's data is a reference to the frame: the property keeps nothing of the frame alive
// and answers null once it is gone.
void LazyFrameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  content::FrameHost* frame = nullptr;
  if (!ScriptToFrameReference(isolate, info.Data(), &frame)) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(FrameObject::ToScript(isolate, frame));
}

}  // namespace

void DefineLazyFrameProperty(v8::Isolate* isolate,
                             v8::Local<v8::Object> target,
                             std::string_view key,
                             content::GlobalFrameId frame_id,
                             bool enumerable) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> reference = FrameReferenceToScript(isolate, frame_id);
  v8::Local<v8::Function> getter;
  if (reference.IsEmpty() ||
      !v8::Function::New(context, &LazyFrameGetter, reference).ToLocal(&getter)) {
    return;
  }
  // There is no setter, so assigning to the property does not change it. With `enumerable` false
  // it still answers when named, but Object.keys and JSON.stringify pass over it.
  target->SetAccessorProperty(v8_helpers::StringToV8(isolate, key), getter,
                              v8::Local<v8::Function>(), enumerable ? v8::None : v8::DontEnum);
}

v8::Local<v8::Value> FrameObject::ToScript(v8::Isolate* isolate, content::FrameHost* frame_host) {
  if (!frame_host)
    return v8::Null(isolate);
  v8::EscapableHandleScope handle_scope(isolate);
  // Reusing the wrapper keeps identity: two reads of `top` compare equal in script, and listeners
  // put on the object are still there.
  if (FrameObject* existing = FromFrameHost(frame_host)) {
    v8::Local<v8::Object> wrapper = existing->GetWrapper();
    if (!wrapper.IsEmpty())
      return handle_scope.Escape(wrapper);
  }
  auto* object = new FrameObject(frame_host);
  v8::Local<v8::Object> wrapper;
  // Until a wrapper exists nothing else owns the object, so it is deleted here; the destructor
  // takes back the map entry the constructor made.
  if (!object->CreateWrapper(isolate, GetClassTemplate(isolate)).ToLocal(&wrapper)) {
    delete object;
    return handle_scope.Escape(v8::Null(isolate));
  }
  // The map does not hold the object, so this strong handle is what keeps the wrapper, with the
  // script's listeners and properties on it, from being collected while no script refers to it.
  object->Pin(isolate, wrapper);
  return handle_scope.Escape(wrapper);
}

// The node id is copied because Unregister needs it after `frame_host_` has been cleared. The
// map's emplace leaves an entry already under that id in place.
FrameObject::FrameObject(content::FrameHost* frame_host)
    : frame_tree_node_id_(frame_host->GetFrameTreeNodeId()), frame_host_(frame_host) {
  // A host outside any frame tree gets an object of its own on every request.
  if (frame_host->frame_tree_node())
    FrameObjectMap().emplace(frame_tree_node_id_, this);
}

FrameObject::~FrameObject() {
  MarkDisposed();
  Unregister();
  pin_.Reset();
}

void FrameObject::Pin(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
  pin_.Reset(isolate, wrapper);
}

void FrameObject::Unregister() {
  auto it = FrameObjectMap().find(frame_tree_node_id_);
  // The id may by now belong to a newer object. If object A for node 7 is detached and ToScript
  // then registers B under 7, A's destructor still comes here later; the pointer test keeps it
  // from removing B.
  if (it != FrameObjectMap().end() && it->second == this)
    FrameObjectMap().erase(it);
}

// A false result means the error is already thrown: the caller must return without using
// `frame_host_`, which is null then. The value it returns is a filler.
bool FrameObject::CheckAlive(v8::Isolate* isolate) const {
  if (!disposed_)
    return true;
  ThrowError(isolate, kFrameDisposedError);
  return false;
}

// The map entry and the pin stay, so the script's object can come back to life through
// SwapFrameHost; Detach is the step that ends it.
void FrameObject::MarkDisposed() {
  frame_host_ = nullptr;
  disposed_ = true;
}

// The new host must belong to the same tree node, since the map key is not changed, and must not
// be null, since the other methods rely on `disposed_` alone before they dereference the host.
void FrameObject::SwapFrameHost(content::FrameHost* new_host) {
  disposed_ = false;
  frame_host_ = new_host;
  ConnectRenderer();
}

// After this the node has no entry, so a later ToScript for it makes a fresh object. A script
// still holding this one gets the disposed error from calls that need the host.
void FrameObject::Detach() {
  MarkDisposed();
  Unregister();
  pin_.Reset();
}

void FrameObject::ConnectRenderer() {
  if (disposed_) {
    LOG(INFO) << "A disposed frame object was asked to connect to its renderer; nothing is done";
    return;
  }
  // TODO: bind MainToRendererIpc on the frame's channel and hand the receiver to the renderer.
}

void FrameObject::EmitDocumentReady() {
  if (!isolate())
    return;
  v8::HandleScope handle_scope(isolate());
  v8::Local<v8::Object> wrapper = GetWrapper();
  if (wrapper.IsEmpty())
    return;
  v8::Context::Scope context_scope(wrapper->GetCreationContext().ToLocalChecked());
  EmitPreventableEvent(isolate(), wrapper, kDomReadyEvent, &EmitEventWithObject);
}

v8::Local<v8::Promise> FrameObject::ExecuteJavaScript(v8::Isolate* isolate,
                                                      v8_helpers::Arguments* args) {
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  std::u16string script;
  if (!args->GetNext(&script)) {
    args->ThrowError();
    return handle;
  }
  bool user_gesture = false;
  v8::Local<v8::Value> gesture;
  if (args->GetNext(&gesture) && !gesture->IsUndefined()) {
    // A missing or undefined argument means no gesture; anything else has to be a real boolean, so
    // 1 or 'true' throws instead of being coerced.
    if (!gesture->IsBoolean()) {
      ScriptErrorThrower(isolate).ThrowTypeError(kUserGestureNotBooleanError);
      return handle;
    }
    user_gesture = gesture.As<v8::Boolean>()->Value();
  }
  // The activation arrives before the script on the frame's one channel, so the script runs as
  // if the user had just acted (it may open a popup, ask for full screen).
  if (user_gesture && !disposed_)
    frame_host_->NotifyUserActivation();
  return RunScriptInWorld(isolate, base::UTF16ToUTF8(script), /*world_id=*/0);
}

v8::Local<v8::Promise> FrameObject::RunScriptInWorld(v8::Isolate* isolate,
                                                     const std::string& script,
                                                     int world_id) {
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  // Rejects instead of throwing, so a script that awaits the result meets a disposed frame the
  // same way as a failed script.
  if (disposed_) {
    promise.RejectWithMessage(kFrameDisposedError);
    return handle;
  }
  // The callback owns the promise and holds nothing of this object, which may be disposed or
  // destroyed before the answer comes. `handle` was taken first because the promise is moved away.
  frame_host_->ExecuteScriptInWorld(
      script, world_id,
      base::BindOnce(
          [](ScriptPromise promise, bool ok, const std::string& json) {
            v8::Isolate* isolate = promise.isolate();
            v8::HandleScope handle_scope(isolate);
            v8::Context::Scope context_scope(promise.GetContext());
            // On failure the text is the error message, otherwise the result as JSON: `[1,2]`
            // resolves to an array, and text that does not parse resolves to undefined.
            if (!ok) {
              promise.Reject(v8::Exception::Error(v8_helpers::StringToV8(isolate, json)));
              return;
            }
            std::optional<base::Value> value = base::JSONReader::Read(json);
            promise.Resolve(value ? NativeValueToScript(isolate, *value)
                                  : v8::Undefined(isolate).As<v8::Value>());
          },
          std::move(promise)));
  return handle;
}

void FrameObject::Send(v8::Isolate* isolate,
                       bool internal,
                       const std::string& channel,
                       v8::Local<v8::Value> value) {
  if (!CheckAlive(isolate))
    return;
  // The result can be dropped: when it is false the exception is already pending for the script.
  FrameSendMessage(isolate, frame_host_, internal, channel, value);
}

void FrameObject::PostMessage(v8::Isolate* isolate, v8_helpers::Arguments* args) {
  std::string channel;
  v8::Local<v8::Value> message;
  if (!args->GetNext(&channel) || !args->GetNext(&message)) {
    args->ThrowError();
    return;
  }
  v8::Local<v8::Value> transfer;
  if (!args->GetNext(&transfer))
    transfer = v8::Undefined(isolate);
  // Before any port is detached: ports posted to a frame that is gone would be lost.
  if (!CheckAlive(isolate))
    return;
  FramePostMessage(isolate, frame_host_, channel, message, transfer);
}

bool FrameObject::Reload(v8::Isolate* isolate) {
  if (!CheckAlive(isolate))
    return false;
  return frame_host_->Reload();
}

std::string FrameObject::GetName(v8::Isolate* isolate) {
  if (!CheckAlive(isolate))
    return std::string();
  return frame_host_->GetFrameName();
}

int32_t FrameObject::GetOsProcessId(v8::Isolate* isolate) {
  if (!CheckAlive(isolate))
    return -1;
  content::RenderProcessHost* process = frame_host_->GetProcess();
  // 0 tells of a live frame object whose host has no process; -1 goes with the thrown error.
  return process ? process->GetProcessId() : 0;
}

int32_t FrameObject::GetProcessId(v8::Isolate* isolate) {
  if (!CheckAlive(isolate))
    return -1;
  return frame_host_->GetGlobalId().process_id;
}

int32_t FrameObject::GetRoutingId(v8::Isolate* isolate) {
  if (!CheckAlive(isolate))
    return -1;
  return frame_host_->GetRoutingID();
}

std::string FrameObject::GetUrl(v8::Isolate* isolate) {
  if (!CheckAlive(isolate))
    return std::string();
  return frame_host_->GetLastCommittedURL().href();
}

std::string FrameObject::GetOrigin(v8::Isolate* isolate) {
  if (!CheckAlive(isolate))
    return std::string();
  return frame_host_->GetLastCommittedOrigin().Serialize();
}

std::string FrameObject::GetVisibilityState(v8::Isolate* isolate) {
  if (!CheckAlive(isolate))
    return std::string(kFrameHiddenText);
  // A frame that is hidden but still painting counts as hidden. There is no default case, so the
  // return after the switch covers a value outside the enumerators.
  switch (frame_host_->GetVisibilityState()) {
    case content::FrameHost::Visibility::kVisible:
      return std::string(kFrameVisibleText);
    case content::FrameHost::Visibility::kHidden:
    case content::FrameHost::Visibility::kHiddenButPainting:
      return std::string(kFrameHiddenText);
  }
  return std::string();
}

v8::Local<v8::Value> FrameObject::GetTop(v8::Isolate* isolate) {
  if (!CheckAlive(isolate))
    return v8::Null(isolate);
  return ToScript(isolate, frame_host_->GetMainFrame());
}

v8::Local<v8::Value> FrameObject::GetParent(v8::Isolate* isolate) {
  if (!CheckAlive(isolate))
    return v8::Null(isolate);
  return ToScript(isolate, frame_host_->GetParent());
}

v8::Local<v8::Value> FrameObject::GetFrames(v8::Isolate* isolate) {
  std::vector<content::FrameHost*> children;
  if (!CheckAlive(isolate))
    return FramesToScript(isolate, children);
  content::FrameHost* self = frame_host_;
  // The walk can reach deeper frames as well, so the parent test picks the direct children: with B
  // under this frame and C under B, B is kept and C is not. The callback writes to a local vector
  // by address, so it must not outlive this call.
  frame_host_->ForEachFrameHost(base::BindRepeating(
      [](content::FrameHost* self, std::vector<content::FrameHost*>* children,
         content::FrameHost* frame) {
        if (frame->GetParent() == self)
          children->push_back(frame);
      },
      self, &children));
  return FramesToScript(isolate, children);
}

v8::Local<v8::Value> FrameObject::GetFramesInSubtree(v8::Isolate* isolate) {
  std::vector<content::FrameHost*> subtree;
  if (!CheckAlive(isolate))
    return FramesToScript(isolate, subtree);
  frame_host_->ForEachFrameHost(
      base::BindRepeating([](std::vector<content::FrameHost*>* subtree,
                             content::FrameHost* frame) { subtree->push_back(frame); },
                          &subtree));
  return FramesToScript(isolate, subtree);
}

v8::Local<v8::Value> FrameObject::FramesToScript(v8::Isolate* isolate,
                                                 const std::vector<content::FrameHost*>& frames) {
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(frames.size()));
  for (size_t i = 0; i < frames.size(); ++i) {
    v8::Local<v8::Value> frame = ToScript(isolate, frames[i]);
    // One frame that cannot be wrapped turns the whole answer into undefined, so a script never
    // gets an array with holes. Undefined is a constant of the isolate and needs no escape.
    if (frame->IsNull() || array->Set(context, static_cast<uint32_t>(i), frame).IsNothing())
      return v8::Undefined(isolate);
  }
  return handle_scope.Escape(array);
}

void InitializeFrameModule(v8::Local<v8::Object> exports,
                           v8::Local<v8::Value> module,
                           v8::Local<v8::Context> context,
                           void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8_helpers::Dictionary dictionary(isolate, exports);
  // Exporting the class gives scripts its prototype and instanceof. A failure here ends the
  // process, as Check and ToLocalChecked do not return an error.
  exports
      ->CreateDataProperty(
          context, v8_helpers::StringToV8(isolate, kFrameTypeName),
          FrameObject::GetClassTemplate(isolate)->GetFunction(context).ToLocalChecked())
      .Check();
  SetScriptMethod(dictionary, "fromId", &FrameFromIds);
  SetScriptMethod(dictionary, "fromIdOrNull", &FrameFromIdsIfExists);
}

}  // namespace brindlex
