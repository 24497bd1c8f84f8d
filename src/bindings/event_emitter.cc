/*
 * Keeps the script object that carries the emitter methods and builds from it the function
 * template that emitting classes inherit. The binding module puts a one-time setter on its
 * exports; calling it from script passes the prototype through SetEventEmitterPrototype into a
 * single process-wide slot tied to one isolate. GetEmitterObjectTemplate later reads that slot,
 * chains the prototype under a new template and caches the result in the isolate's PerIsolateData.
 * The prototype must therefore be stored before the template is first requested.
 */
#include "src/bindings/event_emitter.h"

#include "engine/base/callback.h"
#include "engine/base/logging.h"
#include "engine/v8/argument_errors.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "engine/v8/per_isolate_data.h"
#include "engine/v8/wrapper_info.h"
#include "src/bindings/script_function.h"

namespace brindlex {
namespace {

// Its address is the cache key: both the lookup and the store in GetEmitterObjectTemplate pass
// this same pointer.
constexpr v8_helpers::WrapperInfo kEmitterTemplateKey = {"EventEmitter"};

// The process's event-emitter prototype. A script object belongs to one isolate, and a handle on
// it must be let go before that isolate is disposed; the slot therefore watches the isolate's
// PerIsolateData and empties itself when it goes away.
class StoredPrototype : public v8_helpers::PerIsolateData::DisposeObserver {
 public:
  static StoredPrototype& Get() {
    // Never destroyed: a handle left at process exit must not be released after the engine.
    static StoredPrototype* const stored = new StoredPrototype();
    return *stored;
  }

  void Set(v8::Isolate* isolate, v8::Local<v8::Object> prototype) {
    v8_helpers::PerIsolateData* data = v8_helpers::PerIsolateData::From(isolate);
    CHECK(data) << "the event-emitter prototype needs the isolate's PerIsolateData ";
    // Has to come before `isolate_` is overwritten, because Clear uses the old value to find where
    // this observer is registered. It also keeps a second Set for the same isolate from
    // registering the observer twice.
    Clear();
    isolate_ = isolate;
    prototype_.Reset(isolate, prototype);
    data->AddDisposeObserver(this);
  }

  // The isolate is compared as well, so a prototype stored for one isolate is never reported for,
  // or read through, another.
  bool Has(v8::Isolate* isolate) const { return isolate_ == isolate && !prototype_.IsEmpty(); }

  v8::Local<v8::Object> Read(v8::Isolate* isolate) const {
    CHECK(Has(isolate)) << "no event-emitter prototype was stored for this isolate ";
    return prototype_.Get(isolate);
  }

 private:
  StoredPrototype() = default;
  ~StoredPrototype() override = default;

  void Clear() {
    if (!isolate_)
      return;
    // The lookup may yield null, in which case there is no registration to undo, but the handle is
    // still released.
    if (v8_helpers::PerIsolateData* data = v8_helpers::PerIsolateData::From(isolate_))
      data->RemoveDisposeObserver(this);
    prototype_.Reset();
    isolate_ = nullptr;
  }

  // PerIsolateData::DisposeObserver:
  void OnDisposingIsolate(v8::Isolate* isolate) override {
    // Leaves the observer list alone, unlike Clear. With `isolate_` null, a later Set finds
    // nothing to clear and can store a prototype for a new isolate.
    prototype_.Reset();
    isolate_ = nullptr;
  }

  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Object> prototype_;
};

void StorePrototypeFromScript(v8_helpers::Arguments* args) {
  v8::Local<v8::Object> prototype;
  // A failed conversion raises a script exception and returns early, so whatever the slot held
  // before stays in place.
  if (!args->GetNext(&prototype)) {
    v8_helpers::BindingArgumentsThrowConversionError(args);
    return;
  }
  SetEventEmitterPrototype(args->isolate(), prototype);
}

}  // namespace

void InitializeEmitterPrototypeModule(v8::Local<v8::Object> exports,
                                      v8::Local<v8::Value> module,
                                      v8::Local<v8::Context> context,
                                      void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8_helpers::Dictionary dictionary(isolate, exports);
  // The one-call limit belongs to this script function alone; native callers of
  // SetEventEmitterPrototype may replace the prototype repeatedly.
  v8::Local<v8::Function> set_prototype = CreateScriptFunctionFromCallback(
      isolate, base::BindRepeating(&StorePrototypeFromScript), /*one_time=*/true);
  // A setter of the script's on the prototype chain may refuse it: its exception stays pending
  // and reaches the script that loads the module.
  dictionary.Set(kSetEmitterPrototypeFunctionName, set_prototype);
}

void SetEventEmitterPrototype(v8::Isolate* isolate, v8::Local<v8::Object> prototype) {
  CHECK(!prototype.IsEmpty());
  StoredPrototype::Get().Set(isolate, prototype);
}

bool HasEventEmitterPrototype(v8::Isolate* isolate) {
  return StoredPrototype::Get().Has(isolate);
}

v8::Local<v8::Object> GetEventEmitterPrototype(v8::Isolate* isolate) {
  return StoredPrototype::Get().Read(isolate);
}

v8::Local<v8::FunctionTemplate> GetEmitterObjectTemplate(v8::Isolate* isolate) {
  v8_helpers::PerIsolateData* data = v8_helpers::PerIsolateData::From(isolate);
  CHECK(data) << "the emitter template needs the isolate's PerIsolateData ";
  v8::Local<v8::FunctionTemplate> emitter_template =
      data->GetFunctionTemplate(&kEmitterTemplateKey);
  // A cached template is returned before the stored prototype is looked at, so replacing the
  // prototype later does not change a template that already exists.
  if (!emitter_template.IsEmpty())
    return emitter_template;

  v8::EscapableHandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> emitter_prototype = GetEventEmitterPrototype(isolate);
  emitter_template = v8::FunctionTemplate::New(isolate);
  v8::Local<v8::Function> function;
  // A template has no prototype object of its own to chain, so the function is instantiated. V8
  // returns the same function for the same template and context, which is why the change made
  // below is seen by classes inheriting from it in this context.
  CHECK(emitter_template->GetFunction(context).ToLocal(&function))
      << "cannot make the emitter function ";
  v8::Local<v8::Value> prototype;
  CHECK(function->Get(context, v8_helpers::StringToSymbol(isolate, "prototype"))
            .ToLocal(&prototype) &&
        prototype->IsObject())
      << "the emitter function has no prototype object ";
  // FromMaybe(false) treats a thrown exception and a plain refusal alike: both end here.
  CHECK(prototype.As<v8::Object>()->SetPrototype(context, emitter_prototype).FromMaybe(false))
      << "cannot chain the emitter prototype ";
  // Stored only after the chaining has succeeded, so a template found in the cache has already
  // been linked to a prototype.
  data->SetFunctionTemplate(&kEmitterTemplateKey, emitter_template);
  return handle_scope.Escape(emitter_template);
}

}  // namespace brindlex
