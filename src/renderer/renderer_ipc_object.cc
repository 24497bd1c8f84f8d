/*
 * Turns script calls into messages on the frame's associated remote. The sending methods share one
 * order: read the arguments, check that the remote is still bound, serialize the value, then send,
 * so a call that fails early sends nothing. An invocation also parks a promise in the reply
 * callback, which settles it when the callback runs or is dropped. The remote is bound in the
 * constructor and reset when the frame or the object's own context goes; after that the methods
 * throw.
 */
#include "src/renderer/renderer_ipc_object.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/base/location.h"
#include "engine/renderer/page_message_port.h"
#include "engine/renderer/render_frame.h"
#include "engine/renderer/render_thread.h"
#include "engine/v8/converter.h"
#include "src/bindings/isolate_scopes.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/structured_clone.h"
#include "src/bindings/transferable_message.h"

namespace brindlex {

namespace {

// Settling a promise from a task of the renderer's own runs no script, so nothing would run the
// reactions it queues until the page's script next runs: run them now, unless a scope of the
// isolate's own runs them when it closes.
void RunQueuedReactions(v8::Isolate* isolate, v8::Local<v8::Context> context) {
  // Under the scoped policy the outermost microtasks scope drains the queue as it closes, so a
  // checkpoint here would run the reactions too early.
  if (isolate->GetMicrotasksPolicy() == v8::MicrotasksPolicy::kScoped)
    return;
  // A context may have a microtask queue of its own, which the isolate's checkpoint does not
  // drain; the isolate's default queue is the fallback.
  if (v8::MicrotaskQueue* queue = context->GetMicrotaskQueue())
    queue->PerformCheckpoint(isolate);
  else
    isolate->PerformMicrotaskCheckpoint();
}

// One invocation's promise, until its answer settles it. Dropped unanswered (the interface closed,
// the object went) it rejects the promise, so that the page does not wait forever; from a task of
// its own, since it may be dropped while the page's script runs (a send on a closed interface).
class PendingInvoke {
 public:
  PendingInvoke(v8::Isolate* isolate, v8::Local<v8::Context> context)
      : state_(std::make_unique<State>(isolate, context)) {}
  PendingInvoke(const PendingInvoke&) = delete;
  PendingInvoke& operator=(const PendingInvoke&) = delete;
  // An empty state_ means that Resolve has taken it and the promise is settled. Otherwise the
  // state moves into the posted task, which can therefore outlive this object.
  ~PendingInvoke() {
    if (!state_)
      return;
    content::RenderThread* thread = content::RenderThread::Get();
    // With no render thread there is no task runner to post to, so the promise is rejected on the
    // spot.
    if (!thread) {
      state_->Settle(std::nullopt);
      return;
    }
    thread->task_runner()->PostTask(
        FROM_HERE, base::BindOnce([](std::unique_ptr<State> state) { state->Settle(std::nullopt); },
                                  std::move(state_)));
  }

  v8::Local<v8::Promise> GetPromise() const { return state_->GetPromise(); }

  // Runs as the reply callback, which owns this object. Moving state_ out first leaves it empty,
  // so the destructor that follows does not reject a promise already answered.
  void Resolve(StructuredCloneMessage answer) {
    std::unique_ptr<State> state = std::move(state_);
    state->Settle(std::move(answer));
  }

 private:
  // What settling needs, held apart from PendingInvoke so that it can move into a task as one
  // piece. Its handles are strong: the context and the resolver stay alive until the state is
  // destroyed, even if the page has let go of the promise.
  struct State {
    State(v8::Isolate* isolate, v8::Local<v8::Context> context)
        : isolate(isolate),
          context(isolate, context),
          resolver(isolate, v8::Promise::Resolver::New(context).ToLocalChecked()) {}

    v8::Local<v8::Promise> GetPromise() const { return resolver.Get(isolate)->GetPromise(); }

    // Resolves with the answer, or rejects without one.
    void Settle(std::optional<StructuredCloneMessage> answer) {
      // A dead or terminating isolate can run no script, and the Check() calls below would then
      // abort the process. The promise is left as it is.
      if (isolate->IsDead() || isolate->IsExecutionTerminating())
        return;
      // Settle can run from a plain task, where no handle scope is open and no context is entered,
      // so it sets up both itself.
      v8::HandleScope handle_scope(isolate);
      v8::Local<v8::Context> local_context = context.Get(isolate);
      v8::Context::Scope context_scope(local_context);
      {
        // The inner block closes this scope before RunQueuedReactions is called, so the checkpoint
        // made there does not fall inside it.
        ScopedMicrotaskCheckpoint checkpoint(isolate, local_context->GetMicrotaskQueue(),
                                             /*skip_main_checkpoint=*/true);
        v8::Local<v8::Promise::Resolver> local_resolver = resolver.Get(isolate);
        if (answer) {
          local_resolver->Resolve(local_context, DeserializeScriptValue(isolate, *answer)).Check();
        } else {
          local_resolver
              ->Reject(local_context, v8::Exception::Error(
                                          v8_helpers::StringToV8(isolate, kInvokeNotAnsweredError)))
              .Check();
        }
      }
      RunQueuedReactions(isolate, local_context);
    }

    v8::Isolate* const isolate;
    v8::Global<v8::Context> context;
    v8::Global<v8::Promise::Resolver> resolver;
  };

  std::unique_ptr<State> state_;
};

// The three arguments of send, sendSync and invoke.
struct ChannelArguments {
  // Stays false for sendToHost, which reads no such argument.
  bool internal = false;
  std::string channel;
  v8::Local<v8::Value> value;
};

// Takes the arguments in order, stopping at the first that does not convert. Called as send(false,
// "ping", [1]) it yields internal false, channel "ping" and value [1]; sendToHost("ping", [1])
// yields the same, its first argument being the channel. On false an error is already thrown, so
// the caller must return at once.
bool ReadChannelArguments(v8_helpers::Arguments* arguments,
                          bool with_internal,
                          ChannelArguments* out) {
  if ((with_internal && !arguments->GetNext(&out->internal)) ||
      !arguments->GetNext(&out->channel) || !arguments->GetNext(&out->value)) {
    arguments->ThrowError();
    return false;
  }
  return true;
}

// The objects a transfer list holds: false unless it is an array of objects.
bool ConvertTransferList(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         std::vector<v8::Local<v8::Value>>* objects) {
  // An empty array passes and gives no objects. For [port, 5] the port is pushed before index 1
  // fails, so after false the contents of `objects` must not be used.
  if (!value->IsArray())
    return false;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = value.As<v8::Array>();
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    // Get can run a getter of the page's and fail. A hole reads as undefined, which is no object,
    // so a sparse list is refused.
    if (!array->Get(context, i).ToLocal(&element) || !element->IsObject())
      return false;
    objects->push_back(element);
  }
  return true;
}

}  // namespace

void InitializeRendererIpcModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context,
                                 void* priv) {
  const content::RenderFrame::NativeLink* link = content::RenderFrame::LinkOfContext(context);
  // A context without a link, or whose frame has gone, has nothing to send through.
  if (!link || !link->frame)
    return;
  v8::Isolate* isolate = context->GetIsolate();
  // Create needs the context entered, and this initialiser does not rely on its caller for that.
  v8::Context::Scope context_scope(context);
  auto [wrapper, object] = RendererIpcObject::Create(link->frame, context);
  if (object)
    exports->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kIpcExportKey), wrapper)
        .Check();
}

// Once the weak context is collected, context_ reads as empty, a case that
// WillReleaseScriptContext handles. The remote is bound here, so scripts can send as soon as they
// have the wrapper.
RendererIpcObject::RendererIpcObject(content::RenderFrame* frame, v8::Local<v8::Context> context)
    : content::RenderFrameObserver(frame), context_(context->GetIsolate(), context) {
  // Weak: the object must not keep its page's context alive.
  context_.SetWeak();
  frame->GetRemoteAssociatedInterfaces()->GetInterface(&remote_);
}

RendererIpcObject::~RendererIpcObject() = default;

// static
std::pair<v8::Local<v8::Object>, RendererIpcObject*> RendererIpcObject::Create(
    content::RenderFrame* frame,
    v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // The unique_ptr owns the object only until the wrapper exists. If no wrapper can be made the
  // object is deleted here; otherwise release() leaves it to the wrapper.
  std::unique_ptr<RendererIpcObject> object(new RendererIpcObject(frame, context));
  v8::Local<v8::Object> wrapper;
  if (!object->CreateWrapper(isolate, GetClassTemplate(isolate)).ToLocal(&wrapper))
    return {};
  return {wrapper, object.release()};
}

// static
v8::Local<v8::FunctionTemplate> RendererIpcObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, /*constructor=*/nullptr,
                                  &BuildClassTemplate);
}

// static
void RendererIpcObject::BuildClassTemplate(v8::Isolate* isolate,
                                           v8::Local<v8::FunctionTemplate> class_template) {
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kRendererIpcTypeName)
      .SetMethod(kRendererIpcSendMethod, &RendererIpcObject::Send)
      .SetMethod(kRendererIpcSendSyncMethod, &RendererIpcObject::SendSync)
      .SetMethod(kRendererIpcSendToEmbedderMethod, &RendererIpcObject::SendToEmbedder)
      .SetMethod(kRendererIpcInvokeMethod, &RendererIpcObject::Invoke)
      .SetMethod(kRendererIpcPostMessageMethod, &RendererIpcObject::PostMessage);
}

// Callers run this after reading their arguments, so a malformed call on a closed object reports
// the arguments, not the closed messaging.
bool RendererIpcObject::CheckBound(v8_helpers::Arguments* arguments) const {
  if (remote_.is_bound())
    return true;
  ScriptErrorThrower(arguments->isolate()).ThrowError(kIpcUnboundError);
  return false;
}

void RendererIpcObject::Send(v8_helpers::Arguments* arguments) {
  ChannelArguments read;
  if (!ReadChannelArguments(arguments, /*with_internal=*/true, &read) || !CheckBound(arguments))
    return;
  StructuredCloneMessage message;
  // A value that cannot be serialized ends the call before anything reaches the main process.
  if (!SerializeScriptValue(arguments->isolate(), read.value, &message))
    return;
  remote_->SendMessage(read.internal, read.channel, std::move(message));
}

void RendererIpcObject::SendToEmbedder(v8_helpers::Arguments* arguments) {
  ChannelArguments read;
  if (!ReadChannelArguments(arguments, /*with_internal=*/false, &read) || !CheckBound(arguments))
    return;
  StructuredCloneMessage message;
  if (!SerializeScriptValue(arguments->isolate(), read.value, &message))
    return;
  remote_->SendToEmbedder(read.channel, std::move(message));
}

void RendererIpcObject::SendSync(v8_helpers::Arguments* arguments) {
  ChannelArguments read;
  if (!ReadChannelArguments(arguments, /*with_internal=*/true, &read) || !CheckBound(arguments))
    return;
  v8::Isolate* isolate = arguments->isolate();
  StructuredCloneMessage message;
  if (!SerializeScriptValue(isolate, read.value, &message))
    return;
  // Filled by the blocking call and read only if that call succeeds.
  StructuredCloneMessage answer;
  // The page waits here for the main process's answer.
  if (!remote_->SendMessageSync(read.internal, read.channel, std::move(message), &answer)) {
    // No answer is no null answer: the page must be able to tell.
    ScriptErrorThrower(isolate).ThrowError(kSyncNotAnsweredError);
    return;
  }
  arguments->Return(DeserializeScriptValue(isolate, answer));
}

void RendererIpcObject::Invoke(v8_helpers::Arguments* arguments) {
  ChannelArguments read;
  if (!ReadChannelArguments(arguments, /*with_internal=*/true, &read) || !CheckBound(arguments))
    return;
  v8::Isolate* isolate = arguments->isolate();
  StructuredCloneMessage message;
  // Failing here returns before a promise exists, so the caller gets no promise for a value that
  // cannot be serialized.
  if (!SerializeScriptValue(isolate, read.value, &message))
    return;
  // The promise must be returned before `pending` moves into the callback. If the send drops the
  // callback at once, the page still holds the promise, and PendingInvoke's destructor rejects it
  // from a later task.
  auto pending = std::make_unique<PendingInvoke>(isolate, isolate->GetCurrentContext());
  arguments->Return(pending->GetPromise());
  remote_->InvokeMessage(read.internal, read.channel, std::move(message),
                         base::BindOnce(&PendingInvoke::Resolve, std::move(pending)));
}

void RendererIpcObject::PostMessage(v8_helpers::Arguments* arguments) {
  std::string channel;
  v8::Local<v8::Value> value;
  if (!arguments->GetNext(&channel) || !arguments->GetNext(&value)) {
    arguments->ThrowError();
    return;
  }
  if (!CheckBound(arguments))
    return;
  v8::Isolate* isolate = arguments->isolate();
  TransferableMessage message;
  // Serializing comes before the ports are detached, so a message that cannot be cloned leaves the
  // page's ports usable.
  if (!SerializeScriptValue(isolate, value, &message.message))
    return;
  v8::Local<v8::Value> transfer;
  std::vector<v8::Local<v8::Value>> objects;
  std::vector<ipc::MessagePortDescriptor> ports;
  // A missing or undefined third argument means no transfer, and `ports` stays empty. Null is not
  // undefined and not an array, so it is refused with the TypeError.
  if (arguments->GetNext(&transfer) && !transfer->IsUndefined() &&
      (!ConvertTransferList(isolate, transfer, &objects) ||
       !content::DisentangleMessagePortChannels(isolate, objects, &ports))) {
    // The list is checked whole before any port is detached: a refused post loses no port.
    ScriptErrorThrower(isolate).ThrowTypeError(kIpcTransferError);
    return;
  }
  message.SetPorts(std::move(ports));
  remote_->PostPortMessage(channel, std::move(message));
}

// Only the remote goes: the script wrapper still owns this object, and later calls stop at
// CheckBound. Reply callbacks dropped with the remote reject their promises.
void RendererIpcObject::OnDestruct() {
  remote_.reset();
}

void RendererIpcObject::WillReleaseScriptContext(v8::Local<v8::Context> context, int world_id) {
  // An empty context_ means the object's own context was already collected, so the remote is
  // closed whichever context is being released. Otherwise the handles are compared, and the
  // release of, say, an isolated world's context does not close the main world's object.
  if (context_.IsEmpty() || context_ == context)
    remote_.reset();
}

}  // namespace brindlex
