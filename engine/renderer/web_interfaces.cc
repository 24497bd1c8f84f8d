/*
 * Gives a script context its web interfaces by compiling installer scripts, running each to get a
 * function, and calling that function with native helpers. For a document, InstallWebInterfaces
 * runs the whole sequence; InstallScriptParts runs the IDL script first and hands its helpers to
 * each part of the table in turn. Native code reaches the scripts again through functions kept in
 * the context's embedder data: SetSlotFunction stores them, and CallSlotFunction calls them and
 * then drains microtasks and the engine's loop. Compilation and pumping go to the thread's
 * delegate if one is set, otherwise to the render thread. LiveContextOf tells late callers whether
 * a link's document is still the current one.
 */
#include "engine/renderer/web_interfaces.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/base/logging.h"
#include "engine/renderer/blob_natives.h"
#include "engine/renderer/blob_script.h"
#include "engine/renderer/compression_natives.h"
#include "engine/renderer/dedicated_worker.h"
#include "engine/renderer/dom_parser.h"
#include "engine/renderer/editing.h"
#include "engine/renderer/encoding_natives.h"
#include "engine/renderer/encoding_script.h"
#include "engine/renderer/event_script.h"
#include "engine/renderer/event_source_script.h"
#include "engine/renderer/fetch_natives.h"
#include "engine/renderer/fetch_script.h"
#include "engine/renderer/form_data_script.h"
#include "engine/renderer/geometry_script.h"
#include "engine/renderer/image_element.h"
#include "engine/renderer/media_query_list.h"
#include "engine/renderer/mutation_observer.h"
#include "engine/renderer/notification_natives.h"
#include "engine/renderer/notification_script.h"
#include "engine/renderer/performance_natives.h"
#include "engine/renderer/performance_script.h"
#include "engine/renderer/range.h"
#include "engine/renderer/render_thread.h"
#include "engine/renderer/secure_context.h"
#include "engine/renderer/selection.h"
#include "engine/renderer/stream_adapters_script.h"
#include "engine/renderer/streams_natives.h"
#include "engine/renderer/streams_script.h"
#include "engine/renderer/url_natives.h"
#include "engine/renderer/url_script.h"
#include "engine/renderer/web_crypto.h"
#include "engine/renderer/web_idl_script.h"
#include "engine/renderer/websocket_natives.h"
#include "engine/renderer/websocket_script.h"
#include "engine/renderer/xhr_script.h"

namespace content {

namespace {

using AddNatives = void (*)(v8::Local<v8::Context> context,
                            v8::Local<v8::Object> natives,
                            RenderFrame::NativeLink* link);

// An interface written in script, over the natives it is given.
struct ScriptPart {
  // Used only to name the part in the log when it fails.
  const char* name;
  // A script whose completion value is a function (natives, idl, global).
  const char* script;
  // Null for a part that needs no natives of its own; its script then receives an empty object.
  AddNatives add_natives;
  // Whether a worker's global gets it too (the others need the document or its frame's loaders).
  bool in_workers;
};

// In order: a part may use what an earlier one installed.
constexpr ScriptPart kScriptParts[] = {
    {"URL", renderer::kUrlScript, AddUrlNatives, true},
    {"encoding", renderer::kEncodingScript, AddEncodingNatives, true},
    {"performance", renderer::kPerformanceScript, AddPerformanceNatives, false},
    {"blob", renderer::kBlobScript, AddBlobNatives, true},
    {"FormData", renderer::kFormDataScript, nullptr, true},
    {"fetch", renderer::kFetchScript, AddFetchNatives, false},
    {"XMLHttpRequest", renderer::kXhrScript, nullptr, false},
    {"WebSocket", renderer::kWebSocketScript, AddWebSocketNatives, false},
    {"Notification", renderer::kNotificationScript, AddNotificationNatives, false},
    {"geometry", renderer::kGeometryScript, nullptr, true},
    {"streams", renderer::kStreamsScript, AddStreamsNatives, true},
    {"stream adapters", renderer::kStreamAdaptersScript, AddCompressionNatives, true},
    {"EventSource", renderer::kEventSourceScript, nullptr, false},
};

// Must be called while `try_catch` is still alive and the context is entered, since turning the
// exception into text may run script.
std::string Describe(v8::Isolate* isolate, const v8::TryCatch& try_catch) {
  // Nothing is caught when the script ran but its completion value was not a function, so the log
  // needs a text for that case too.
  if (!try_catch.HasCaught())
    return "no script result";
  v8::String::Utf8Value text(isolate, try_catch.Exception());
  // The text is null when the exception cannot be converted, for example an object whose toString
  // throws.
  return *text ? *text : "an exception";
}

// Runs `script` (compiled once per isolate) in `context` and calls its function with the
// natives, the IDL helpers and the global; the function's result, or empty with the reason
// logged.
v8::MaybeLocal<v8::Value> RunScriptPart(v8::Local<v8::Context> context,
                                        const char* name,
                                        const char* script,
                                        v8::Local<v8::Value> natives,
                                        v8::Local<v8::Value> idl) {
  // Opens no HandleScope, so the returned local lives in the caller's. The caller must also have
  // entered `context`, because the script is bound to the current context.
  v8::Isolate* isolate = context->GetIsolate();
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::UnboundScript> unbound;
  v8::Local<v8::Value> function;
  v8::Local<v8::Value> result;
  v8::Local<v8::Value> arguments[] = {natives, idl, context->Global()};
  // An unbound script belongs to no context, which lets one compilation serve every context of the
  // isolate; binding it here ties this run to the current one. The chain stops at the first step
  // that fails, so the function is called only after it has been checked to be one.
  if (!CompiledScriptOfThread(script).ToLocal(&unbound) ||
      !unbound->BindToCurrentContext()->Run(context).ToLocal(&function) ||
      !function->IsFunction() ||
      !function.As<v8::Function>()
           ->Call(context, v8::Undefined(isolate), 3, arguments)
           .ToLocal(&result)) {
    LOG(ERROR) << "the page's " << name
               << " interfaces could not be installed: " << Describe(isolate, try_catch);
    // The TryCatch swallows the exception on return, so a failed part leaves none pending for the
    // next part or the caller.
    return {};
  }
  return result;
}

// One pointer for each thread, not owned: whoever sets it must clear it before the delegate goes
// away. Null means that the render thread's services are used.
thread_local ScriptThreadDelegate* g_script_thread_delegate = nullptr;

// Wraps a closure as a V8 task so that the platform's worker threads can run it. The closure is
// moved out when run, so a task runs once.
class WorkerTask : public v8::Task {
 public:
  explicit WorkerTask(base::OnceClosure work) : work_(std::move(work)) {}
  void Run() override { std::move(work_).Run(); }

 private:
  base::OnceClosure work_;
};

}  // namespace

// static
void ScriptThreadDelegate::SetForCurrentThread(ScriptThreadDelegate* delegate) {
  g_script_thread_delegate = delegate;
}

// static
ScriptThreadDelegate* ScriptThreadDelegate::ForCurrentThread() {
  return g_script_thread_delegate;
}

// Without a delegate the thread must have a RenderThread, which is used here without a null check,
// while PumpScriptEngineOfThread does nothing when there is neither.
v8::MaybeLocal<v8::UnboundScript> CompiledScriptOfThread(const char* source) {
  if (g_script_thread_delegate)
    return g_script_thread_delegate->CompiledScript(source);
  return RenderThread::Get()->CompiledScript(source);
}

void PumpScriptEngineOfThread() {
  if (g_script_thread_delegate)
    g_script_thread_delegate->PumpScriptEngine();
  else if (RenderThread* thread = RenderThread::Get())
    thread->PumpScriptEngine();
}

// The event script goes through the same runner as the other parts but gets undefined for the IDL
// helpers, which InstallScriptParts creates separately. The returned object lives in the caller's
// handle scope.
v8::MaybeLocal<v8::Object> InstallEventScript(v8::Local<v8::Context> context,
                                              v8::Local<v8::Object> natives) {
  v8::Local<v8::Value> events;
  if (!RunScriptPart(context, "event", renderer::kEventScript, natives,
                     v8::Undefined(context->GetIsolate()))
           .ToLocal(&events) ||
      !events->IsObject()) {
    return {};
  }
  return events.As<v8::Object>();
}

void InstallScriptParts(v8::Local<v8::Context> context,
                        RenderFrame::NativeLink* link,
                        ScriptPartsFor global) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> idl;
  // Every part is given these helpers, so if the IDL script fails none of the parts is installed.
  if (!RunScriptPart(context, "IDL", renderer::kWebIdlScript, v8::Undefined(isolate),
                     v8::Undefined(isolate))
           .ToLocal(&idl)) {
    return;
  }
  // Table order matters: the WebSocket script, for instance, reads URL, TextEncoder and Blob from
  // the global as it installs, so those parts come before it. A worker takes seven of the thirteen
  // entries.
  for (const ScriptPart& part : kScriptParts) {
    if (global == ScriptPartsFor::kWorker && !part.in_workers)
      continue;
    // A fresh object for each part keeps one part's natives out of the reach of another.
    v8::Local<v8::Object> natives = v8::Object::New(isolate);
    if (part.add_natives)
      part.add_natives(context, natives, link);
    RunScriptPart(context, part.name, part.script, natives, idl);
  }
}

// Differs from RunScriptPart in that the caller chooses the arguments, the function's receiver is
// the global instead of undefined, and its result is dropped. An exception is caught here and
// reported only through the log and the return value.
bool RunInstallerScript(v8::Local<v8::Context> context,
                        const char* source,
                        std::vector<v8::Local<v8::Value>> arguments,
                        const char* what) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::UnboundScript> unbound;
  v8::Local<v8::Value> install;
  if (CompiledScriptOfThread(source).ToLocal(&unbound) &&
      unbound->BindToCurrentContext()->Run(context).ToLocal(&install) && install->IsFunction() &&
      !install.As<v8::Function>()
           ->Call(context, context->Global(), static_cast<int>(arguments.size()), arguments.data())
           .IsEmpty()) {
    return true;
  }
  LOG(ERROR) << "the page's " << what
             << " interfaces could not be installed: " << Describe(isolate, try_catch);
  return false;
}

void SetSlotFunction(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  const int slot = info.Data()->Int32Value(context).FromMaybe(-1);
  // The frame link slot holds an aligned pointer that LiveContextOf compares, so only slots above
  // it may be written; a slot number that cannot be read becomes -1 and is refused. An argument
  // that is not a function leaves the slot as it was.
  if (slot > RenderFrame::kFrameLinkSlot && info[0]->IsFunction())
    context->SetEmbedderData(slot, info[0]);
}

void CallSlotFunction(
    v8::Local<v8::Context> context,
    int slot,
    const std::function<std::vector<v8::Local<v8::Value>>(v8::Isolate*)>& make_arguments) {
  v8::Isolate* isolate = context->GetIsolate();
  // Reading past the context's fields is not allowed, so a context with too few is skipped. Slot
  // kFrameLinkSlot + 5, for example, needs at least kFrameLinkSlot + 6 fields.
  if (context->GetNumberOfEmbedderDataFields() <= static_cast<uint32_t>(slot))
    return;
  // Entered before `make_arguments` runs, so that the objects it creates belong to this context.
  // The caller provides the HandleScope.
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> function = context->GetEmbedderData(slot);
  if (!function->IsFunction())
    return;
  std::vector<v8::Local<v8::Value>> arguments = make_arguments(isolate);
  {
    // Its scope ends before the microtasks run, so it covers the callback alone. A terminated
    // script is not logged as a throw.
    v8::TryCatch try_catch(isolate);
    if (function.As<v8::Function>()
            ->Call(context, context->Global(), static_cast<int>(arguments.size()), arguments.data())
            .IsEmpty() &&
        !try_catch.HasTerminated()) {
      LOG(WARNING) << "a web interface's callback threw: " << Describe(isolate, try_catch);
    }
  }
  // Promise reactions queued by the callback run now and not at some later task. This happens even
  // when the callback threw.
  isolate->PerformMicrotaskCheckpoint();
  PumpScriptEngineOfThread();
}

v8::Local<v8::Context> LiveContextOf(RenderFrame::NativeLink* link) {
  if (!link->frame)
    return v8::Local<v8::Context>();
  v8::Local<v8::Context> context = link->frame->GetExistingScriptContext(link->world_id);
  // After a navigation the frame may hold another document's context for the same world. That
  // context carries a different link in its slot, so the comparison keeps a late answer from
  // reaching the wrong document.
  if (context.IsEmpty() ||
      context->GetAlignedPointerFromEmbedderData(RenderFrame::kFrameLinkSlot) != link) {
    return v8::Local<v8::Context>();
  }
  return context;
}

// The closure runs on another thread, so it must not capture V8 handles or touch the render
// thread's isolate.
void PostToWorkerThread(base::OnceClosure work) {
  RenderThread::Get()->platform()->CallOnWorkerThread(
      std::make_unique<WorkerTask>(std::move(work)));
}

void InstallWebInterfaces(v8::Local<v8::Context> context,
                          RenderFrame::NativeLink* link,
                          v8::Local<v8::Object> dom_hooks) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  // Computed once, so that isSecureContext and the crypto interfaces are given the same answer.
  const bool secure = IsSecureContext(link->frame);
  context->Global()
      ->DefineOwnProperty(context, v8::String::NewFromUtf8Literal(isolate, "isSecureContext"),
                          v8::Boolean::New(isolate, secure),
                          static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontEnum))
      .Check();
  // Everything below expects `context` to be entered and `link` to be the one stored in its frame
  // link slot, since callbacks later find the context through LiveContextOf.
  InstallWebCrypto(context, link, secure);
  InstallScriptParts(context, link, ScriptPartsFor::kDocument);
  InstallDedicatedWorkers(context, link, dom_hooks);
  InstallMediaQueries(context, link);
  InstallImageElement(context, link, dom_hooks);
  InstallMutationObserver(context, link, dom_hooks);
  InstallRanges(context, link, dom_hooks);
  InstallSelection(context);
  InstallEditing(context, dom_hooks);
  InstallDomParser(context, link, dom_hooks);
}

}  // namespace content
