/*
 * Answers V8's questions about code generation, dynamic import and errors by first sorting the
 * context: Node contexts go to Node, a renderer's other contexts get the web engine's answer, and
 * the rest are refused. The callbacks keep no state of their own except one private property on a
 * context's global object. SetAsyncHooksForErrorListener stores the async-hooks object there, and
 * NodeErrorMessageListener reads it back, so the listener does nothing for a context until that
 * call was made.
 */
#include "src/startup/node_isolate_callbacks.h"

#include <node.h>

#include <cstdlib>

#include "engine/base/logging.h"
#include "engine/v8/converter.h"
#include "src/common/process_role.h"
#include "src/startup/crash_keys.h"
#include "src/startup/node_internal_exports.h"

namespace brindlex {

namespace {

// The count includes the trailing space, which separates the lead-in from the location streamed
// right after it.
static_assert(kFatalErrorLeadIn.size() == 19);

// Where the environment's async-hooks operations are kept, on its context's global object.
constexpr std::string_view kAsyncHooksKey = "brindlex:asyncHooks";

// The web engine's answers for its own pages. This build's engine models no content security
// policy, and a page without one may generate code and compile WebAssembly.
bool EngineAllowsWasmCodeGeneration(v8::Local<v8::Context> context, v8::Local<v8::String> source) {
  return true;
}

v8::ModifyCodeGenerationFromStringsResult EngineCodeGenerationFromStrings(
    v8::Local<v8::Context> context,
    v8::Local<v8::Value> source) {
  // An empty modified_source tells V8 to compile the source as it was given.
  return {.codegen_allowed = true, .modified_source = {}};
}

// Script sees a promise that rejects, not a synchronous throw. The result is empty only when
// creating or rejecting the promise fails.
v8::MaybeLocal<v8::Promise> RejectedImport(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Promise::Resolver> resolver;
  if (!v8::Promise::Resolver::New(context).ToLocal(&resolver))
    return {};
  v8::Local<v8::Value> error =
      v8::Exception::Error(v8_helpers::StringToV8(isolate, kDynamicImportUnavailableError));
  if (resolver->Reject(context, error).IsNothing())
    return {};
  return resolver->GetPromise();
}

// Calls `object[name](...args)`; empty when it is not a function or throws.
v8::MaybeLocal<v8::Value> CallMethod(v8::Local<v8::Context> context,
                                     v8::Local<v8::Object> object,
                                     std::string_view name,
                                     std::initializer_list<v8::Local<v8::Value>> args = {}) {
  v8::Local<v8::Value> method;
  if (!object->Get(context, v8_helpers::StringToV8(context->GetIsolate(), name)).ToLocal(&method) ||
      !method->IsFunction()) {
    return {};
  }
  // Call() takes a pointer to mutable handles, while an initializer_list only gives const ones,
  // hence the copy.
  std::vector<v8::Local<v8::Value>> argv(args);
  return method.As<v8::Function>()->Call(context, object, static_cast<int>(argv.size()),
                                         argv.data());
}

// Only the boolean true counts: a missing method, a throw or a merely truthy result such as 1 all
// answer false.
bool CallPredicate(v8::Local<v8::Context> context,
                   v8::Local<v8::Object> object,
                   std::string_view name) {
  v8::Local<v8::Value> result;
  return CallMethod(context, object, name).ToLocal(&result) && result->IsTrue();
}

}  // namespace

bool IsNodeContext(v8::Local<v8::Context> context) {
  return !context.IsEmpty() && node::GetCurrentEnvironment(context) != nullptr;
}

void NodeFatalErrorHandler(const char* location, const char* message) {
  // Both pointers may be null; streaming one or making a string from it would be undefined
  // behaviour, so each becomes empty text. The keys are set before abort(), since nothing after it
  // runs.
  LOG(ERROR) << kFatalErrorLeadIn << (location ? location : "") << " " << (message ? message : "");
  SetDynamicCrashKey(std::string(kFatalErrorLocationKey), location ? location : "");
  SetDynamicCrashKey(std::string(kFatalErrorMessageKey), message ? message : "");
  std::abort();
}

bool AllowWasmCodeGeneration(v8::Local<v8::Context> context, v8::Local<v8::String> source) {
  if (IsNodeContext(context))
    return node::AllowWasmCodeGenerationCallback(context, source);
  if (IsRendererProcess())
    return EngineAllowsWasmCodeGeneration(context, source);
  return false;
}

v8::ModifyCodeGenerationFromStringsResult ModifyCodeGenerationFromStrings(
    v8::Local<v8::Context> context,
    v8::Local<v8::Value> source,
    bool is_code_like) {
  // In a renderer's Node context both sides must agree: a refusal by the engine is final,
  // otherwise Node decides on the original source.
  if (IsNodeContext(context)) {
    if (IsRendererProcess()) {
      const v8::ModifyCodeGenerationFromStringsResult engine =
          EngineCodeGenerationFromStrings(context, source);
      if (!engine.codegen_allowed)
        return engine;
    }
    // The node:: qualifier matters: without it the call would resolve to this same function and
    // recurse.
    return node::ModifyCodeGenerationFromStrings(context, source, is_code_like);
  }
  if (IsRendererProcess())
    return EngineCodeGenerationFromStrings(context, source);
  return {.codegen_allowed = false, .modified_source = {}};
}

v8::MaybeLocal<v8::Promise> ImportModuleDynamically(v8::Local<v8::Context> context,
                                                    v8::Local<v8::Data> host_defined_options,
                                                    v8::Local<v8::Value> resource_name,
                                                    v8::Local<v8::String> specifier,
                                                    v8::Local<v8::FixedArray> import_assertions) {
  // Node's loader (for the bridge's world) and the engine's module loader are both unavailable
  // here, whichever the context would use.
  return RejectedImport(context);
}

void InitializeImportMeta(v8::Local<v8::Context> context,
                          v8::Local<v8::Module> module,
                          v8::Local<v8::Object> meta) {}

void NodeErrorMessageListener(v8::Local<v8::Message> message, v8::Local<v8::Value> data) {
  v8::Isolate* isolate = message->GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (!IsNodeContext(context))
    return;
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Value> hooks_value;
  // A private property that was never set reads as undefined, which fails the IsObject() test and
  // leaves the async state alone.
  if (!context->Global()
           ->GetPrivate(context, v8::Private::ForApi(
                                     isolate, v8_helpers::StringToV8(isolate, kAsyncHooksKey)))
           .ToLocal(&hooks_value) ||
      !hooks_value->IsObject()) {
    return;
  }
  v8::Local<v8::Object> hooks = hooks_value.As<v8::Object>();
  v8::MicrotasksScope no_microtasks(isolate, v8::MicrotasksScope::kDoNotRunMicrotasks);
  // Swallows what the hooks throw, so that an error here is not reported in turn while one is
  // being handled.
  v8::TryCatch try_catch(isolate);
  if (CallPredicate(context, hooks, "afterHooksExist")) {
    // Unwinds the async stack from the top, relying on each call to remove one entry. With ids 7
    // and then 0 on it, emitAfter(7) runs, then popAsyncContext(0), and the loop ends. A failed
    // call breaks out, as the same id could otherwise come up forever.
    do {
      v8::Local<v8::Value> id;
      if (!CallMethod(context, hooks, "executionAsyncId").ToLocal(&id) || !id->IsNumber())
        break;
      if (id.As<v8::Number>()->Value() == 0) {
        if (CallMethod(context, hooks, "popAsyncContext", {id}).IsEmpty())
          break;
      } else if (CallMethod(context, hooks, "emitAfter", {id}).IsEmpty()) {
        break;
      }
    } while (CallPredicate(context, hooks, "hasAsyncIdStack"));
  }
  // Also runs after a break, so entries the loop left behind are dropped.
  CallMethod(context, hooks, "clearAsyncIdStack");
}

void SetAsyncHooksForErrorListener(v8::Local<v8::Context> context,
                                   v8::Local<v8::Object> async_hooks) {
  v8::Isolate* isolate = context->GetIsolate();
  // ForApi() looks the key up by name in the isolate's registry, so the listener gets the same
  // symbol, which script cannot reach. A second call replaces the object, and Check() ends the
  // process if storing fails.
  context->Global()
      ->SetPrivate(context,
                   v8::Private::ForApi(isolate, v8_helpers::StringToV8(isolate, kAsyncHooksKey)),
                   async_hooks)
      .Check();
}

}  // namespace brindlex
