/*
 * Registers a built-in module whose exports get one wrapped event emitter. A load reuses the
 * wrapper of the live object, found through a file-level pointer; otherwise it creates an object
 * and leaves its lifetime to the new wrapper. The destructor clears that pointer, so a load after
 * the object has gone starts afresh.
 */
#include "src/api/push_notifications_object.h"

#include <vector>

#include "engine/base/logging.h"
#include "engine/v8/converter.h"
#include "engine/v8/wrapper_info.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/script_promise.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {

namespace {

class PushNotificationsObject;

// The process's object while its wrapper lives.
PushNotificationsObject* g_push_notifications = nullptr;

class PushNotificationsObject : public WrappedNativeObject {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kPushNotificationsClassName};

  PushNotificationsObject() { g_push_notifications = this; }
  ~PushNotificationsObject() override {
    // Compared first, so that an object going away clears only its own entry and not one that
    // another object has set since.
    if (g_push_notifications == this)
      g_push_notifications = nullptr;
  }

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate) {
    return GetOrCreateClassTemplate(isolate, &kWrapperInfo, nullptr, nullptr,
                                    GetEmitterObjectTemplate(isolate));
  }

  // Binds the object to a new wrapper of its class.
  v8::MaybeLocal<v8::Object> Wrap(v8::Isolate* isolate) {
    return CreateWrapper(isolate, GetClassTemplate(isolate));
  }

 private:
  // Registrations waiting for the platform's answer: none on this platform.
  std::vector<ScriptPromise> pending_;
};

}  // namespace

void InitializePushNotificationsModule(v8::Local<v8::Object> exports,
                                       v8::Local<v8::Value> module,
                                       v8::Local<v8::Context> context,
                                       void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> wrapper;
  if (g_push_notifications) {
    wrapper = g_push_notifications->GetWrapper();
  } else {
    auto* object = new PushNotificationsObject();
    if (!object->Wrap(isolate).ToLocal(&wrapper)) {
      // No wrapper took ownership, so the object is deleted here; its destructor resets the
      // pointer and the next load tries again.
      delete object;
      return;
    }
  }
  // An empty handle must not reach CreateDataProperty(); the exports then lack the key.
  if (wrapper.IsEmpty())
    return;
  // Check() aborts the process if defining the property throws.
  exports
      ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kPushNotificationsKey), wrapper)
      .Check();
}

void RegisterPushNotificationsModule() {
  ProvideBuiltinModule(kPushNotificationsModuleName, &InitializePushNotificationsModule);
}

}  // namespace brindlex
