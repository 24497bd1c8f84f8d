#include "src/bindings/call_script_method.h"

#include <node.h>

#include <memory>
#include <optional>

#include "engine/base/logging.h"
#include "engine/v8/converter.h"
#include "src/bindings/isolate_scopes.h"

namespace brindlex {
namespace {

// The async context of calls that belong to no particular async resource.
constexpr node::async_context kNoAsyncContext = {0, 0};

node::Environment* CurrentNodeEnvironment(v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  return context.IsEmpty() ? nullptr : node::GetCurrentEnvironment(context);
}

// The microtask queue of the context that made `target`, falling back on the current one for
// objects that have no creation context of their own.
v8::MicrotaskQueue* MicrotaskQueueOf(v8::Isolate* isolate, v8::Local<v8::Object> target) {
  v8::Local<v8::Context> creation_context;
  if (!target->GetCreationContext().ToLocal(&creation_context))
    creation_context = isolate->GetCurrentContext();
  return creation_context->GetMicrotaskQueue();
}

// The Node environment of the context that made `target`, or null.
node::Environment* CreationEnvironmentOf(v8::Local<v8::Object> target) {
  v8::Local<v8::Context> creation_context;
  if (!target->GetCreationContext().ToLocal(&creation_context))
    return nullptr;
  return node::GetCurrentEnvironment(creation_context);
}

// The script runtime's callback scope around one call: async hooks, domains, and on close the
// next-tick queue and the microtasks. Opened only where a Node environment is current.
class RuntimeCallbackScope {
 public:
  RuntimeCallbackScope(v8::Isolate* isolate, node::Environment* environment) {
    // The scope's resource only has to exist while the scope is open, which the scope itself
    // sees to; the handle scope need not outlive this constructor.
    v8::HandleScope handle_scope(isolate);
    scope_ = std::make_unique<node::CallbackScope>(environment, v8::Object::New(isolate),
                                                   kNoAsyncContext);
  }
  RuntimeCallbackScope(const RuntimeCallbackScope&) = delete;
  RuntimeCallbackScope& operator=(const RuntimeCallbackScope&) = delete;

  void Close() { scope_.reset(); }

 private:
  std::unique_ptr<node::CallbackScope> scope_;
};

}  // namespace

v8::Local<v8::Value> CallScriptFunction(v8::Isolate* isolate,
                                        v8::Local<v8::Function> function,
                                        v8::Local<v8::Object> receiver,
                                        std::vector<v8::Local<v8::Value>> args) {
  CHECK(!function.IsEmpty() && !receiver.IsEmpty()) << "a script function is called on nothing ";
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();

  std::optional<RuntimeCallbackScope> callback_scope;
  if (node::Environment* environment = CurrentNodeEnvironment(isolate))
    callback_scope.emplace(isolate, environment);

  v8::Local<v8::Value> result;
  {
    ScopedMicrotaskCheckpoint checkpoint(isolate, MicrotaskQueueOf(isolate, receiver),
                                         /*skip_main_checkpoint=*/true);
    const int argc = static_cast<int>(args.size());
    // node::MakeCallback insists on a receiver made in a context of an environment; a receiver of
    // another context is called directly (still inside the callback scope, when one is open).
    if (callback_scope && CreationEnvironmentOf(receiver)) {
      result = node::MakeCallback(isolate, receiver, function, argc, args.data(), kNoAsyncContext)
                   .FromMaybe(v8::Local<v8::Value>());
    } else {
      result =
          function->Call(context, receiver, argc, args.data()).FromMaybe(v8::Local<v8::Value>());
    }
  }
  if (callback_scope)
    callback_scope->Close();

  if (result.IsEmpty())
    result = v8::False(isolate);
  return handle_scope.Escape(result);
}

v8::Local<v8::Value> CallScriptMethod(v8::Isolate* isolate,
                                      v8::Local<v8::Object> target,
                                      std::string_view method_name,
                                      std::vector<v8::Local<v8::Value>> args) {
  CHECK(!target.IsEmpty()) << "a script method is called on no object ";
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> name = v8_helpers::StringToSymbol(isolate, method_name);
  CHECK(!name.IsEmpty()) << "cannot make the method name " << method_name << " ";
  v8::Local<v8::Value> method;
  // The method is looked up as the call itself would be: inside the microtask scope of the call.
  {
    ScopedMicrotaskCheckpoint checkpoint(isolate, MicrotaskQueueOf(isolate, target),
                                         /*skip_main_checkpoint=*/true);
    if (!target->Get(context, name).ToLocal(&method) || !method->IsFunction())
      return handle_scope.Escape(v8::False(isolate));
  }
  return handle_scope.Escape(
      CallScriptFunction(isolate, method.As<v8::Function>(), target, std::move(args)));
}

}  // namespace brindlex
