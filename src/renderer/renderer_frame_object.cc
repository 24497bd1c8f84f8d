/*
 * Gives page-side script an object that stands for one frame: it sets zoom, inserts text and
 * styles, runs scripts and walks the frame tree. InitializeWebFrameModule exports the object for
 * the frame that owns the loading context, and the tree lookups make further ones through Create,
 * which turns a missing frame into null. Such an object can outlive its frame, so a method that
 * needs the frame fetches it anew on each call, and RequireLiveFrame throws when it is gone. The
 * two script-running methods report a gone frame through their promise instead. They hand the work
 * to a ScriptRun, which executes the sources in the chosen world, brings the result into the
 * caller's world and settles the promise.
 */
#include "src/renderer/renderer_frame_object.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/location.h"
#include "engine/content/page_zoom.h"
#include "engine/content/renderer_interfaces.h"
#include "engine/renderer/editing.h"
#include "engine/renderer/render_frame.h"
#include "engine/renderer/render_thread.h"
#include "engine/v8/converter.h"
#include "src/bindings/isolate_scopes.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_error_thrower.h"
#include "src/renderer/frame_context_observer.h"
#include "src/renderer/world_bridge.h"

namespace brindlex {
namespace {

// The frame whose document made `object`'s context; null for another context.
content::RenderFrame* FrameOfScriptObject(v8::Local<v8::Object> object) {
  v8::Local<v8::Context> context;
  // An object may have no creation context to give, so the empty case is answered with null
  // instead of being unwrapped unchecked.
  if (!object->GetCreationContext().ToLocal(&context))
    return nullptr;
  const content::RenderFrame::NativeLink* link = content::RenderFrame::LinkOfContext(context);
  return link ? link->frame : nullptr;
}

// Climbs the parent links to the frame that has none, so a main frame is its own top. `frame` must
// not be null.
content::RenderFrame* TopOf(content::RenderFrame* frame) {
  while (frame->parent())
    frame = frame->parent();
  return frame;
}

// The first frame named `name` at or below `frame`, in tree order.
content::RenderFrame* FindNamedFrameBelow(content::RenderFrame* frame, const std::string& name) {
  if (frame->name() == name)
    return frame;
  // Depth first: one child's whole subtree is searched before the next child. With children A and
  // B where B and a child of A are both named "x", the child of A is found.
  for (content::RenderFrame* child : frame->children()) {
    if (content::RenderFrame* found = FindNamedFrameBelow(child, name))
      return found;
  }
  return nullptr;
}

// A text member of `options`; empty when missing or no string.
std::string OptionText(v8::Isolate* isolate, v8::Local<v8::Object> options, std::string_view key) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> value;
  std::string text;
  // Reading the member can run script when it is an accessor. The conversion's outcome is not
  // checked, because `text` starts empty and that is the answer for a failure.
  if (options->Get(context, v8_helpers::StringToV8(isolate, key)).ToLocal(&value))
    v8_helpers::ConvertFromV8(isolate, value, &text);
  return text;
}

// Takes the next argument as `T` only when it has that type (the optional arguments of the
// script runs): a value of another type is left for the next optional parameter.
bool TakeOptionalBoolean(v8_helpers::Arguments* arguments, bool* out) {
  v8::Local<v8::Value> next = arguments->PeekNext();
  if (next.IsEmpty() || !next->IsBoolean())
    return false;
  // The argument is consumed only once its type is known. In a call with (code, fn), the boolean
  // reader leaves fn in place and TakeOptionalFunction then picks it up.
  arguments->Skip();
  *out = next.As<v8::Boolean>()->Value();
  return true;
}

bool TakeOptionalString(v8_helpers::Arguments* arguments, std::string* out) {
  v8::Local<v8::Value> next = arguments->PeekNext();
  // An empty handle means that the arguments have run out, which counts the same as a value of
  // another type.
  if (next.IsEmpty() || !next->IsString())
    return false;
  arguments->Skip();
  return v8_helpers::ConvertFromV8(arguments->isolate(), next, out);
}

v8::Local<v8::Function> TakeOptionalFunction(v8_helpers::Arguments* arguments) {
  v8::Local<v8::Value> next = arguments->PeekNext();
  // The empty function returned here is what ScriptRun understands as having no completion
  // function.
  if (next.IsEmpty() || !next->IsFunction())
    return {};
  arguments->Skip();
  return next.As<v8::Function>();
}

// Expects a zoom level, not a factor, so SetZoomFactor converts before calling. The remote is
// bound for this one message and dropped on return.
void SendTemporaryZoom(content::RenderFrame* frame, double level) {
  ipc::AssociatedRemote<ContentsUtilityIpc> remote;
  BindContentsUtilityRemote(frame, &remote);
  remote->SetTemporaryZoom(level);
}

// The page waits here for the main process's answer; none leaves the level at 0.
double AskZoomLevel(content::RenderFrame* frame) {
  ipc::AssociatedRemote<ContentsUtilityIpc> remote;
  BindContentsUtilityRemote(frame, &remote);
  double level = 0;
  remote->GetZoomLevel(&level);
  return level;
}

// The url goes to the frame along with the code. It may be empty, as it is for ExecuteJavaScript
// and for a script object that names none.
struct ScriptSource {
  std::string code;
  std::string url;
};

// One script run of executeJavaScript or executeJavaScriptInIsolatedWorld, from its request to
// the settling of its promise (and the call of its completion function, at most once).
class ScriptRun {
 public:
  // The handles are kept as globals because a posted run outlives the handle scope of the call
  // that made it. The frame is held weakly for the same reason, but `frame` itself must be alive
  // here. `sources` may be empty when only Fail is going to be called.
  ScriptRun(v8::Isolate* isolate,
            v8::Local<v8::Context> caller_context,
            v8::Local<v8::Promise::Resolver> resolver,
            v8::Local<v8::Function> callback,
            content::RenderFrame* frame,
            int world_id,
            std::vector<ScriptSource> sources)
      : isolate_(isolate),
        caller_context_(isolate, caller_context),
        resolver_(isolate, resolver),
        frame_(frame->GetWeakPtr()),
        world_id_(world_id),
        sources_(std::move(sources)) {
    if (!callback.IsEmpty())
      callback_.Reset(isolate, callback);
  }

  // Runs the sources in their world and settles the promise with the last one's value.
  void Run() {
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Value> result;
    // A frame that went before a later run answers with no result.
    bool ran = false;
    // The weak pointer is read again for each source, since an earlier source may have removed the
    // frame. If the second of three does so, the loop stops before the third and the run settles
    // with the second one's value.
    for (const ScriptSource& source : sources_) {
      content::RenderFrame* frame = frame_.get();
      if (!frame)
        break;
      ran = true;
      if (!frame->ExecuteScriptInIsolatedWorld(world_id_, source.code, source.url)
               .ToLocal(&result)) {
        // A source that yields no value ends the run as a failure. With three sources where the
        // second throws, the third is not run and the promise rejects with kScriptFailedError,
        // whatever the first one gave.
        result.Clear();
        break;
      }
    }
    // While execution is being terminated no script can run, and the checked Resolve or Reject
    // below would abort the process, so the promise stays unsettled.
    if (isolate_->IsExecutionTerminating())
      return;
    // This also covers an empty source list: the loop body is not entered, and the promise rejects
    // with kScriptNoResultError.
    if (!ran) {
      Fail(std::string(kScriptNoResultError));
      return;
    }
    if (result.IsEmpty()) {
      Fail(std::string(kScriptFailedError));
      return;
    }
    PassAndSucceed(result);
  }

  // Run() as a task of its own: the reactions to the settled promise run before the task ends,
  // as after any task of the page, rather than whenever script next runs.
  void RunAsTask() {
    Run();
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = caller_context_.Get(isolate_);
    // Reactions wait in the queue of the caller's context, where the promise was made. When that
    // context has a queue of its own, a checkpoint on the isolate's default queue would not reach
    // them.
    if (v8::MicrotaskQueue* queue = context->GetMicrotaskQueue())
      queue->PerformCheckpoint(isolate_);
    else
      isolate_->PerformMicrotaskCheckpoint();
  }

  // Rejects with `message` (the completion function hears of it first).
  void Fail(const std::string& message) {
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = caller_context_.Get(isolate_);
    // A run that comes from a posted task starts with no context entered, and both the Error
    // object and the rejection need the caller's.
    v8::Context::Scope context_scope(context);
    ScopedMicrotaskCheckpoint checkpoint(isolate_, context->GetMicrotaskQueue(),
                                         /*skip_main_checkpoint=*/true);
    v8::Local<v8::Value> error = v8::Exception::Error(v8_helpers::StringToV8(isolate_, message));
    CallCallback(v8::Undefined(isolate_), error);
    resolver_.Get(isolate_)->Reject(context, error).Check();
  }

 private:
  // A result of another world reaches the caller's through the world bridge.
  void PassAndSucceed(v8::Local<v8::Value> result) {
    v8::Local<v8::Context> context = caller_context_.Get(isolate_);
    v8::Local<v8::Context> result_context;
    // Only objects are tied to a context. A number or string passes straight through, as does an
    // object made in the caller's own context, while an array made in the main world for a caller
    // in kRuntimeWorldId has to be bridged.
    if (result->IsObject() &&
        (!result.As<v8::Object>()->GetCreationContext().ToLocal(&result_context) ||
         result_context != context)) {
      // Without a source context there is nothing to bridge from, and passing the object on as it
      // is would hand the caller something of unknown origin.
      if (result_context.IsEmpty()) {
        Fail(std::string(kScriptResultCopyError));
        return;
      }
      // The text is carried out of the block below so that Fail, which calls the completion
      // function and rejects, runs after the TryCatch has closed and not inside it.
      std::string failure;
      {
        v8::TryCatch try_catch(isolate_);
        WorldBridgeObjectCache cache;
        v8::Local<v8::Value> copy;
        // Both conditions are needed: the bridge may hand back a value although something was
        // thrown on the way, and that counts as a failed copy.
        if (PassValueToWorld(result_context, context, result, result_context->Global(), &cache,
                             /*dynamic_properties=*/false, 0, BridgeErrorTarget::kSource)
                .ToLocal(&copy) &&
            !try_catch.HasCaught()) {
          result = copy;
        } else {
          // The TryCatch cannot continue when execution is being terminated. As in Run, the
          // promise is then left alone.
          if (!try_catch.CanContinue())
            return;
          v8::Local<v8::Message> message = try_catch.Message();
          // The rejection carries the text of the caught exception where there is one, and the
          // general copy error otherwise.
          if (message.IsEmpty() || !v8_helpers::ConvertFromV8(isolate_, message->Get(), &failure)) {
            failure = kScriptResultCopyError;
          }
        }
      }
      if (!failure.empty()) {
        Fail(failure);
        return;
      }
    }
    v8::Context::Scope context_scope(context);
    ScopedMicrotaskCheckpoint checkpoint(isolate_, context->GetMicrotaskQueue(),
                                         /*skip_main_checkpoint=*/true);
    CallCallback(result, v8::Undefined(isolate_));
    // Resolve adopts a promise given as the result: the run's promise then follows that promise's
    // outcome, while the completion function has already received the promise object itself.
    resolver_.Get(isolate_)->Resolve(context, result).Check();
  }

  // Calls the completion function once, in its own context, with (result, error).
  void CallCallback(v8::Local<v8::Value> result, v8::Local<v8::Value> error) {
    if (callback_.IsEmpty())
      return;
    v8::Local<v8::Function> callback = callback_.Get(isolate_);
    // Emptied before the call and not after it, so that nothing the function does can lead to a
    // second call.
    callback_.Reset();
    v8::Local<v8::Context> callback_context;
    if (!callback->GetCreationContext().ToLocal(&callback_context))
      return;
    // The function may come from another context than the one that asked for the run, so its own
    // context is entered for the call.
    v8::Context::Scope context_scope(callback_context);
    // What it throws is its world's uncaught error; the run settles all the same.
    v8::TryCatch try_catch(isolate_);
    try_catch.SetVerbose(true);
    v8::Local<v8::Value> arguments[] = {result, error};
    // The function is its own receiver. An empty result means that it threw, which the TryCatch
    // has already dealt with, so the value is only discarded.
    callback->Call(callback_context, callback, std::size(arguments), arguments).IsEmpty();
  }

  v8::Isolate* const isolate_;
  v8::Global<v8::Context> caller_context_;
  v8::Global<v8::Promise::Resolver> resolver_;
  v8::Global<v8::Function> callback_;
  base::WeakPtr<content::RenderFrame> frame_;
  // The world the sources run in. It is independent of caller_context_, where the promise lives
  // and the result ends up.
  const int world_id_;
  std::vector<ScriptSource> sources_;
};

// The promise of a script run, made before anything else so that a gone frame rejects it.
v8::Local<v8::Promise::Resolver> NewRunPromise(v8_helpers::Arguments* arguments) {
  // Made in the current context, which is the one both callers later pass as the run's caller
  // context. The promise is set as the return value at once, so the later paths only have to
  // settle the resolver.
  v8::Local<v8::Promise::Resolver> resolver =
      v8::Promise::Resolver::New(arguments->isolate()->GetCurrentContext()).ToLocalChecked();
  arguments->Return(resolver->GetPromise().As<v8::Value>());
  return resolver;
}

// For a frame that is already gone: a ScriptRun cannot be made then, because its constructor takes
// a weak pointer from the live frame. The completion function has not been read from the arguments
// at that point and is not called.
void RejectRun(v8::Isolate* isolate,
               v8::Local<v8::Promise::Resolver> resolver,
               const std::string& message) {
  resolver
      ->Reject(isolate->GetCurrentContext(),
               v8::Exception::Error(v8_helpers::StringToV8(isolate, message)))
      .Check();
}

}  // namespace

// Builds the one text used both for the exception of RequireLiveFrame and for the rejections of
// the script-running methods. `name` is the script-side member put between the fixed prefix and
// suffix.
std::string FrameGoneMessage(std::string_view name) {
  return std::string(kFrameGonePrefix) + std::string(name) + std::string(kFrameGoneSuffix);
}

// Has the shape of Node's context-aware module initializers. In a context that belongs to no frame
// the export is still defined, but as null.
void InitializeWebFrameModule(v8::Local<v8::Object> exports,
                              v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context,
                              void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  // Entered first because making the wrapper needs a current context, and the wrapper should
  // belong to the one that loads the module.
  v8::Context::Scope context_scope(context);
  const content::RenderFrame::NativeLink* link = content::RenderFrame::LinkOfContext(context);
  v8::Local<v8::Value> wrapper = RendererFrameObject::Create(isolate, link ? link->frame : nullptr);
  // Defines an own property directly, without running a setter that `exports` or its prototypes
  // might have.
  exports->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kWebFrameExportKey), wrapper)
      .Check();
}

// Registering as an observer of the frame is what gives the object render_frame(), which the
// methods test for null to learn that the frame has gone.
RendererFrameObject::RendererFrameObject(content::RenderFrame* frame)
    : content::RenderFrameObserver(frame) {}

RendererFrameObject::~RendererFrameObject() = default;

// static
v8::Local<v8::Value> RendererFrameObject::Create(v8::Isolate* isolate,
                                                 content::RenderFrame* frame) {
  // Callers pass lookup results unchecked and rely on this. A found frame gets a new wrapper on
  // each call, so two lookups of the same frame give script objects that are not equal under ===.
  if (!frame)
    return v8::Null(isolate);
  std::unique_ptr<RendererFrameObject> object(new RendererFrameObject(frame));
  v8::Local<v8::Object> wrapper;
  if (!object->CreateWrapper(isolate, GetClassTemplate(isolate)).ToLocal(&wrapper))
    return v8::Null(isolate);
  // Until here the unique_ptr frees the object if wrapping fails. Once the wrapper refers to it,
  // deleting it here would leave script with a dangling object.
  object.release();
  return wrapper;
}

// static
v8::Local<v8::FunctionTemplate> RendererFrameObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, /*constructor=*/nullptr,
                                  &BuildClassTemplate);
}

// static
void RendererFrameObject::BuildClassTemplate(v8::Isolate* isolate,
                                             v8::Local<v8::FunctionTemplate> class_template) {
  // The members sit on the prototype, so the wrappers share them. The tree properties are getters
  // that run on each read, so what they give follows the tree as it changes.
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kRendererFrameTypeName)
      .SetMethod(kFrameGetIdOfMethod, &RendererFrameObject::GetWebFrameId)
      .SetMethod(kFrameSetNameMethod, &RendererFrameObject::SetName)
      .SetMethod(kFrameSetZoomLevelMethod, &RendererFrameObject::SetZoomLevel)
      .SetMethod(kFrameGetZoomLevelMethod, &RendererFrameObject::GetZoomLevel)
      .SetMethod(kFrameSetZoomFactorMethod, &RendererFrameObject::SetZoomFactor)
      .SetMethod(kFrameGetZoomFactorMethod, &RendererFrameObject::GetZoomFactor)
      .SetMethod(kFrameGetWebPreferenceMethod, &RendererFrameObject::GetWebPreference)
      .SetMethod(kFrameInsertTextMethod, &RendererFrameObject::InsertText)
      .SetMethod(kFrameInsertCssMethod, &RendererFrameObject::InsertCss)
      .SetMethod(kFrameRemoveInsertedCssMethod, &RendererFrameObject::RemoveInsertedCss)
      .SetMethod(kFrameIsEvalAllowedMethod, &RendererFrameObject::IsEvalAllowed)
      .SetMethod(kFrameExecuteScriptMethod, &RendererFrameObject::ExecuteJavaScript)
      .SetMethod(kFrameExecuteInWorldMethod, &RendererFrameObject::ExecuteJavaScriptInWorld)
      .SetMethod(kFrameSetIsolatedWorldInfoMethod, &RendererFrameObject::SetIsolatedWorldInfo)
      .SetMethod(kFrameFindByRoutingIdMethod, &RendererFrameObject::FindFrameByRoutingId)
      .SetMethod(kFrameForSelectorMethod, &RendererFrameObject::GetFrameForSelector)
      .SetMethod(kFrameFindByNameMethod, &RendererFrameObject::FindFrameByName)
      .SetProperty(kFrameOpenerProperty, &RendererFrameObject::GetOpener)
      .SetProperty(kFrameParentProperty, &RendererFrameObject::GetParent)
      .SetProperty(kFrameTopProperty, &RendererFrameObject::GetTop)
      .SetProperty(kFrameFirstChildProperty, &RendererFrameObject::GetFirstChild)
      .SetProperty(kFrameNextSiblingProperty, &RendererFrameObject::GetNextSibling)
      .SetProperty(kFrameRoutingIdProperty, &RendererFrameObject::GetRoutingId);
}

// Returns null with a script exception pending, so a caller must then leave without running more
// script. `name` appears in the message as the member that was used.
content::RenderFrame* RendererFrameObject::RequireLiveFrame(v8_helpers::Arguments* arguments,
                                                            std::string_view name) const {
  if (content::RenderFrame* frame = render_frame())
    return frame;
  ScriptErrorThrower(arguments->isolate()).ThrowError(FrameGoneMessage(name));
  return nullptr;
}

void RendererFrameObject::GetWebFrameId(v8_helpers::Arguments* arguments) {
  v8::Local<v8::Object> object;
  if (!arguments->GetNext(&object)) {
    arguments->ThrowError();
    return;
  }
  // Works on the argument's frame, not on the frame of this object, so it needs no live frame. An
  // object made in a child frame gives the child's routing id, and one from a context of no frame
  // gives -1.
  content::RenderFrame* frame = FrameOfScriptObject(object);
  arguments->Return(frame ? frame->routing_id() : -1);
}

void RendererFrameObject::SetName(v8_helpers::Arguments* arguments) {
  std::string name;
  // Arguments are converted before the frame is checked, here and in the other methods that take
  // them. A wrong argument is therefore reported as such even when the frame is gone.
  if (!arguments->GetNext(&name)) {
    arguments->ThrowError();
    return;
  }
  if (content::RenderFrame* frame = RequireLiveFrame(arguments, kFrameSetNameMethod))
    frame->SetName(std::move(name));
}

void RendererFrameObject::SetZoomLevel(v8_helpers::Arguments* arguments) {
  double level = 0;
  if (!arguments->GetNext(&level)) {
    arguments->ThrowError();
    return;
  }
  if (content::RenderFrame* frame = RequireLiveFrame(arguments, kFrameSetZoomLevelMethod))
    SendTemporaryZoom(frame, level);
}

void RendererFrameObject::GetZoomLevel(v8_helpers::Arguments* arguments) {
  content::RenderFrame* frame = RequireLiveFrame(arguments, kFrameGetZoomLevelMethod);
  // The 0.0 for a gone frame only fills the expression: the exception is already pending, and that
  // is what script sees.
  arguments->Return(frame ? AskZoomLevel(frame) : 0.0);
}

void RendererFrameObject::SetZoomFactor(v8_helpers::Arguments* arguments) {
  double factor = 0;
  if (!arguments->GetNext(&factor)) {
    arguments->ThrowError();
    return;
  }
  // Written as a negated comparison so that NaN is refused too. NaN >= kMinimumZoomFactor is
  // false, the negation is true and the error is thrown, while a plain less-than test would let
  // NaN through.
  if (!(factor >= kMinimumZoomFactor)) {
    ScriptErrorThrower(arguments->isolate()).ThrowError(kZoomFactorError);
    return;
  }
  if (content::RenderFrame* frame = RequireLiveFrame(arguments, kFrameSetZoomLevelMethod))
    SendTemporaryZoom(frame, content::ZoomFactorToZoomLevel(factor));
}

void RendererFrameObject::GetZoomFactor(v8_helpers::Arguments* arguments) {
  content::RenderFrame* frame = RequireLiveFrame(arguments, kFrameGetZoomLevelMethod);
  // The factor is worked out from the same answer that GetZoomLevel returns, so the page waits for
  // the main process here as well.
  arguments->Return(content::ZoomLevelToZoomFactor(frame ? AskZoomLevel(frame) : 0.0));
}

// Answers two names, compared exactly. Another name gives null and not an error, so script cannot
// tell an unknown preference from one that has no value.
void RendererFrameObject::GetWebPreference(v8_helpers::Arguments* arguments) {
  std::string name;
  if (!arguments->GetNext(&name)) {
    arguments->ThrowError();
    return;
  }
  content::RenderFrame* frame = RequireLiveFrame(arguments, kFrameGetWebPreferenceMethod);
  if (!frame)
    return;
  v8::Isolate* isolate = arguments->isolate();
  // The renderer hears of no embedded guests yet: no page of it is one.
  if (name == kIsWebViewPreference)
    arguments->Return(false);
  else if (name == kContextIsolationPreference)
    arguments->Return(frame->GetWebPreferences().context_isolation);
  else
    arguments->Return(v8::Local<v8::Value>(v8::Null(isolate)));
}

void RendererFrameObject::InsertText(v8_helpers::Arguments* arguments) {
  std::string text;
  if (!arguments->GetNext(&text)) {
    arguments->ThrowError();
    return;
  }
  content::RenderFrame* frame = RequireLiveFrame(arguments, kFrameInsertTextMethod);
  if (!frame)
    return;
  v8::Isolate* isolate = arguments->isolate();
  // The hook takes its arguments by position: the command as its enum number, the text, then two
  // integers that are 0 for this command. Its result is not looked at.
  frame->CallHook(
      content::kEditCommandHook,
      {v8::Integer::New(isolate, static_cast<int32_t>(content::mojom::EditCommand::kInsertText)),
       v8_helpers::StringToV8(isolate, text), v8::Integer::New(isolate, 0),
       v8::Integer::New(isolate, 0)});
}

void RendererFrameObject::InsertCss(v8_helpers::Arguments* arguments) {
  std::string css;
  if (!arguments->GetNext(&css)) {
    arguments->ThrowError();
    return;
  }
  v8::Isolate* isolate = arguments->isolate();
  auto origin = content::RenderFrame::StyleOrigin::kAuthor;
  // The options are optional and only peeked at. A missing or non-object argument, or an origin
  // other than exactly "user", leaves the sheet with author origin.
  v8::Local<v8::Value> options = arguments->PeekNext();
  if (!options.IsEmpty() && options->IsObject() &&
      OptionText(isolate, options.As<v8::Object>(), kCssOriginOption) == "user") {
    origin = content::RenderFrame::StyleOrigin::kUser;
  }
  content::RenderFrame* frame = RequireLiveFrame(arguments, kFrameInsertCssMethod);
  // Script has to keep the returned string, since RemoveInsertedCss identifies the sheet by such a
  // key.
  arguments->Return(frame ? frame->InsertStyleSheet(css, origin) : std::string());
}

void RendererFrameObject::RemoveInsertedCss(v8_helpers::Arguments* arguments) {
  std::string key;
  if (!arguments->GetNext(&key)) {
    arguments->ThrowError();
    return;
  }
  if (content::RenderFrame* frame = RequireLiveFrame(arguments, kFrameRemoveInsertedCssMethod))
    frame->RemoveInsertedStyleSheet(key);
}

void RendererFrameObject::IsEvalAllowed(v8_helpers::Arguments* arguments) {
  content::RenderFrame* frame = RequireLiveFrame(arguments, kFrameEvalCheckName);
  // As in GetZoomLevel, the value for a gone frame is hidden by the pending exception. It is no
  // statement that eval is allowed.
  arguments->Return(frame ? frame->eval_allowed() : true);
}

void RendererFrameObject::ExecuteJavaScript(v8_helpers::Arguments* arguments) {
  v8::Isolate* isolate = arguments->isolate();
  std::string code;
  if (!arguments->GetNext(&code)) {
    arguments->ThrowError();
    return;
  }
  v8::Local<v8::Promise::Resolver> resolver = NewRunPromise(arguments);
  // Read directly and not through RequireLiveFrame, which would throw, while a caller that already
  // has a promise should hear of the gone frame through it. Only a wrong `code` argument throws.
  content::RenderFrame* frame = render_frame();
  if (!frame) {
    RejectRun(isolate, resolver, FrameGoneMessage(kFrameExecuteScriptMethod));
    return;
  }
  // The user gesture is taken and has no effect: pages have no activation-gated features yet.
  bool user_gesture = false;
  TakeOptionalBoolean(arguments, &user_gesture);
  // The readers run in parameter order and each may take nothing, so both (code, true, fn) and
  // (code, fn) find the function.
  v8::Local<v8::Function> callback = TakeOptionalFunction(arguments);
  // The script runs before this method returns, so a temporary object is enough to hold the run.
  ScriptRun(isolate, isolate->GetCurrentContext(), resolver, callback, frame, content::kMainWorldId,
            {{std::move(code), std::string()}})
      .Run();
}

void RendererFrameObject::ExecuteJavaScriptInWorld(v8_helpers::Arguments* arguments) {
  v8::Isolate* isolate = arguments->isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  int32_t world_id = 0;
  std::vector<v8::Local<v8::Object>> scripts;
  if (!arguments->GetNext(&world_id) || !arguments->GetNext(&scripts)) {
    arguments->ThrowError();
    return;
  }
  v8::Local<v8::Promise::Resolver> resolver = NewRunPromise(arguments);
  content::RenderFrame* frame = render_frame();
  if (!frame) {
    RejectRun(isolate, resolver, FrameGoneMessage(kFrameExecuteInWorldMethod));
    return;
  }
  bool user_gesture = false;
  TakeOptionalBoolean(arguments, &user_gesture);
  std::string mode;
  // Stays empty when no string is given. Any text other than the two asynchronous modes tested
  // below makes the scripts run at once.
  TakeOptionalString(arguments, &mode);
  v8::Local<v8::Function> callback = TakeOptionalFunction(arguments);

  std::vector<ScriptSource> sources;
  // All scripts are read before one of them runs, so a bad entry at the end of the list is found
  // while nothing has happened yet.
  for (v8::Local<v8::Object> script : scripts) {
    ScriptSource source{std::string(), OptionText(isolate, script, kScriptUrlKey)};
    v8::Local<v8::Value> code;
    // Unlike the url, the code is required: a missing member reads as undefined, fails the string
    // test and rejects the run. The run made for this has no sources and serves only for its Fail,
    // which tells the completion function before it rejects.
    if (!script->Get(context, v8_helpers::StringToV8(isolate, kScriptCodeKey)).ToLocal(&code) ||
        !code->IsString() || !v8_helpers::ConvertFromV8(isolate, code, &source.code)) {
      // Nothing runs, not even the scripts before it.
      ScriptRun(isolate, context, resolver, callback, frame, world_id, {})
          .Fail(std::string(kScriptWithoutCodeError));
      return;
    }
    sources.push_back(std::move(source));
  }
  // Kept on the heap so that the same object can either run now or move into a task that outlives
  // this call.
  auto run = std::make_unique<ScriptRun>(isolate, context, resolver, callback, frame, world_id,
                                         std::move(sources));
  // Both asynchronous modes run the scripts from a task of their own; without a load event
  // that waits on scripts of the embedder, the blocking one cannot hold the page's load.
  if (mode == kAsynchronousMode || mode == kAsynchronousBlockingLoadMode) {
    // The task owns the run and frees it when done. If the frame goes before the task starts, Run
    // finds the weak pointer empty and rejects with kScriptNoResultError.
    content::RenderThread::Get()->task_runner()->PostTask(
        FROM_HERE, base::BindOnce([](std::unique_ptr<ScriptRun> later) { later->RunAsTask(); },
                                  std::move(run)));
    return;
  }
  run->Run();
}

void RendererFrameObject::SetIsolatedWorldInfo(v8_helpers::Arguments* arguments) {
  int32_t world_id = 0;
  v8::Local<v8::Object> options;
  if (!arguments->GetNext(&world_id) || !arguments->GetNext(&options)) {
    arguments->ThrowError();
    return;
  }
  v8::Isolate* isolate = arguments->isolate();
  content::RenderFrame* frame = RequireLiveFrame(arguments, kFrameSetIsolatedWorldInfoMethod);
  if (!frame)
    return;
  // The frame receives the three texts together, so an option left out is passed on as empty text.
  content::IsolatedWorldInfo info;
  info.security_origin = OptionText(isolate, options, kWorldSecurityOriginOption);
  info.content_security_policy = OptionText(isolate, options, kWorldCspOption);
  info.human_readable_name = OptionText(isolate, options, kWorldNameOption);
  // A policy without an origin is refused before the frame is told anything, so the world keeps
  // the information it had. An origin without a policy is accepted.
  if (!info.content_security_policy.empty() && info.security_origin.empty()) {
    ScriptErrorThrower(isolate).ThrowError(kWorldCspWithoutOriginError);
    return;
  }
  frame->SetIsolatedWorldInfo(world_id, info);
}

void RendererFrameObject::FindFrameByRoutingId(v8_helpers::Arguments* arguments) {
  int32_t routing_id = 0;
  if (!arguments->GetNext(&routing_id)) {
    arguments->ThrowError();
    return;
  }
  // Looks through the frames of the render thread and not through this object's page, so it works
  // even after this object's own frame has gone.
  arguments->Return(
      Create(arguments->isolate(), content::RenderThread::Get()->FindFrame(routing_id)));
}

void RendererFrameObject::GetFrameForSelector(v8_helpers::Arguments* arguments) {
  std::string selector;
  if (!arguments->GetNext(&selector)) {
    arguments->ThrowError();
    return;
  }
  content::RenderFrame* frame = RequireLiveFrame(arguments, kFrameForSelectorMethod);
  if (!frame)
    return;
  v8::Isolate* isolate = arguments->isolate();
  // Set first so that each early return below answers null.
  arguments->Return(v8::Local<v8::Value>(v8::Null(isolate)));
  // The selector runs on the document as the calling world sees it; the element found is the
  // frame element of one of the frame's children, if any.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  const content::RenderFrame::NativeLink* link = content::RenderFrame::LinkOfContext(context);
  // The query below uses the current context's document, which is this frame's document only when
  // the caller runs in this frame. Called from a parent on the object of a child frame, the method
  // answers null.
  if (!link || link->frame != frame)
    return;
  v8::Local<v8::Value> document;
  v8::Local<v8::Value> query;
  v8::Local<v8::Value> element;
  v8::Local<v8::Value> selector_value = v8_helpers::StringToV8(isolate, selector);
  // No exception is caught here: when querySelector throws, as it does for an invalid selector,
  // the caller gets that exception and not the null set above.
  if (!context->Global()
           ->Get(context, v8_helpers::StringToV8(isolate, "document"))
           .ToLocal(&document) ||
      !document->IsObject() ||
      !document.As<v8::Object>()
           ->Get(context, v8_helpers::StringToV8(isolate, "querySelector"))
           .ToLocal(&query) ||
      !query->IsFunction() ||
      !query.As<v8::Function>()->Call(context, document, 1, &selector_value).ToLocal(&element) ||
      !element->IsObject()) {
    return;
  }
  // The element is recognised by identity. Each world has its own script objects for the
  // document's elements, so the hook is asked in the caller's world; the object of another world
  // would not compare equal. An element that belongs to no child leaves the null in place.
  for (content::RenderFrame* child : frame->children()) {
    v8::Local<v8::Value> frame_element;
    if (frame
            ->CallWorldHook(link->world_id, "frameElementOf",
                            {v8::Integer::New(isolate, child->routing_id())})
            .ToLocal(&frame_element) &&
        frame_element->StrictEquals(element)) {
      arguments->Return(Create(isolate, child));
      return;
    }
  }
}

void RendererFrameObject::FindFrameByName(v8_helpers::Arguments* arguments) {
  std::string name;
  if (!arguments->GetNext(&name)) {
    arguments->ThrowError();
    return;
  }
  content::RenderFrame* frame = RequireLiveFrame(arguments, kFrameFindByNameMethod);
  if (!frame)
    return;
  // The frame's own descendants first, then the rest of its page in this process.
  content::RenderFrame* found = FindNamedFrameBelow(frame, name);
  // Starts again from the top, which passes over this frame's subtree a second time without a
  // match. In a page whose top holds A and B, asking B for "A" fails below B and succeeds here.
  if (!found)
    found = FindNamedFrameBelow(TopOf(frame), name);
  arguments->Return(Create(arguments->isolate(), found));
}

void RendererFrameObject::GetOpener(v8_helpers::Arguments* arguments) {
  // The engine keeps no opener of a frame in the renderer: a window opened by another page
  // reaches its opener through the page's own window object.
  if (RequireLiveFrame(arguments, kFrameOpenerProperty))
    arguments->Return(v8::Local<v8::Value>(v8::Null(arguments->isolate())));
}

void RendererFrameObject::GetParent(v8_helpers::Arguments* arguments) {
  // A main frame has no parent, and Create turns that null into script's null.
  if (content::RenderFrame* frame = RequireLiveFrame(arguments, kFrameParentProperty))
    arguments->Return(Create(arguments->isolate(), frame->parent()));
}

void RendererFrameObject::GetTop(v8_helpers::Arguments* arguments) {
  if (content::RenderFrame* frame = RequireLiveFrame(arguments, kFrameTopProperty))
    arguments->Return(Create(arguments->isolate(), TopOf(frame)));
}

void RendererFrameObject::GetFirstChild(v8_helpers::Arguments* arguments) {
  content::RenderFrame* frame = RequireLiveFrame(arguments, kFrameFirstChildProperty);
  if (!frame)
    return;
  // The emptiness test has to come before the index, since a frame without children has no element
  // 0.
  arguments->Return(
      Create(arguments->isolate(), frame->children().empty() ? nullptr : frame->children()[0]));
}

void RendererFrameObject::GetNextSibling(v8_helpers::Arguments* arguments) {
  content::RenderFrame* frame = RequireLiveFrame(arguments, kFrameNextSiblingProperty);
  if (!frame)
    return;
  content::RenderFrame* next = nullptr;
  if (content::RenderFrame* parent = frame->parent()) {
    const std::vector<content::RenderFrame*>& siblings = parent->children();
    // Comparing i + 1 with the size avoids the unsigned wrap of size() - 1 on an empty list and
    // keeps siblings[i + 1] in range. With siblings a, b and c, i takes 0 and 1: b gives c, while
    // c is not matched and the answer stays null, as it does for a main frame.
    for (size_t i = 0; i + 1 < siblings.size(); ++i) {
      if (siblings[i] == frame)
        next = siblings[i + 1];
    }
  }
  arguments->Return(Create(arguments->isolate(), next));
}

void RendererFrameObject::GetRoutingId(v8_helpers::Arguments* arguments) {
  content::RenderFrame* frame = RequireLiveFrame(arguments, kFrameRoutingIdProperty);
  arguments->Return(frame ? frame->routing_id() : 0);
}

// Deliberately does not delete the object when the frame goes, because a script wrapper may still
// refer to it. Later calls find render_frame() null and report the gone frame.
void RendererFrameObject::OnDestruct() {}

}  // namespace brindlex
