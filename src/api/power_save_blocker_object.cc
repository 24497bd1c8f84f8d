/*
 * Lets script hold blockers by id, kept in a map from id to lock type. start and stop edit the map
 * and then run Update(), which compares it with the remembered lock type and held flag and sends
 * the wake lock only the differences. The converter turns the script's type string into the enum
 * before Start() runs. The module initialiser creates the object and puts its wrapper on the
 * exports.
 */
#include "src/api/power_save_blocker_object.h"

#include <string>

#include "engine/v8/converter.h"
#include "src/bindings/object_template_builder.h"
#include "src/startup/builtin_modules.h"

namespace v8_helpers {

template <>
struct Converter<content::WakeLockType> {
  static constexpr std::string_view kExpected =
      "\"prevent-app-suspension\" or \"prevent-display-sleep\"";
  // The match is exact and case-sensitive, so "Prevent-Display-Sleep" is refused; on failure *out
  // keeps its old value.
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, content::WakeLockType* out) {
    std::string name;
    if (!ConvertFromV8(isolate, value, &name))
      return false;
    if (name == brindlex::kPreventAppSuspension) {
      *out = content::WakeLockType::kPreventAppSuspension;
    } else if (name == brindlex::kPreventDisplaySleep) {
      *out = content::WakeLockType::kPreventDisplaySleep;
    } else {
      return false;
    }
    return true;
  }
};

}  // namespace v8_helpers

namespace brindlex {
namespace {

// Shared by every object of the process, so that an id never comes back.
int32_t g_next_blocker_id = 0;

}  // namespace

// static
v8::MaybeLocal<v8::Object> PowerSaveBlockerObject::Create(v8::Isolate* isolate) {
  auto* blocker = new PowerSaveBlockerObject();
  v8::Local<v8::Object> wrapper;
  // Until a wrapper exists nothing else owns the new object, so a failed CreateWrapper() has to
  // delete it here.
  if (!blocker->CreateWrapper(isolate, GetClassTemplate(isolate)).ToLocal(&wrapper)) {
    delete blocker;
    return {};
  }
  return wrapper;
}

PowerSaveBlockerObject::PowerSaveBlockerObject() = default;

PowerSaveBlockerObject::~PowerSaveBlockerObject() = default;

// static
v8::Local<v8::FunctionTemplate> PowerSaveBlockerObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, /*constructor=*/nullptr,
                                  &BuildClassTemplate);
}

// static
void PowerSaveBlockerObject::BuildClassTemplate(v8::Isolate* isolate,
                                                v8::Local<v8::FunctionTemplate> class_template) {
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(),
                              kPowerSaveBlockerTypeName)
      .SetMethod(kPowerSaveBlockerStartMethod, &PowerSaveBlockerObject::Start)
      .SetMethod(kPowerSaveBlockerStopMethod, &PowerSaveBlockerObject::Stop)
      .SetMethod(kPowerSaveBlockerIsStartedMethod, &PowerSaveBlockerObject::IsStarted);
}

int32_t PowerSaveBlockerObject::Start(content::WakeLockType type) {
  // The counter moves on after the entry is stored and Update() has run: the first call returns 0
  // and the second 1, even if 0 was stopped in between.
  const int32_t id = g_next_blocker_id;
  blocker_types_[id] = type;
  Update();
  ++g_next_blocker_id;
  return id;
}

bool PowerSaveBlockerObject::Stop(int32_t id) {
  // erase() gives 1 for an id in force and 0 for an unknown or already stopped one; in the second
  // case the map is unchanged and Update() finds nothing to send.
  const bool stopped = blocker_types_.erase(id) > 0;
  Update();
  return stopped;
}

bool PowerSaveBlockerObject::IsStarted(int32_t id) const {
  return blocker_types_.contains(id);
}

// With id 0 for app suspension and id 1 for display sleep, the wanted type is display sleep.
// Stopping 1 changes the type back while the lock stays held, and stopping 0 then cancels it.
void PowerSaveBlockerObject::Update() {
  if (blocker_types_.empty()) {
    // current_type_ is not reset here, so the next Start() is still compared with the type last
    // sent to the lock.
    if (lock_held_) {
      GetWakeLock()->CancelWakeLock();
      lock_held_ = false;
    }
    return;
  }
  content::WakeLockType wanted = content::WakeLockType::kPreventAppSuspension;
  for (const auto& [id, type] : blocker_types_) {
    if (type == content::WakeLockType::kPreventDisplaySleep)
      wanted = type;
  }
  // The type is settled before the request below: a first display-sleep blocker changes the type
  // and only then asks for the lock.
  if (wanted != current_type_) {
    GetWakeLock()->ChangeType(wanted, base::OnceCallback<void(bool)>());
    current_type_ = wanted;
  }
  if (!lock_held_) {
    GetWakeLock()->RequestWakeLock();
    lock_held_ = true;
  }
}

content::WakeLock* PowerSaveBlockerObject::GetWakeLock() {
  if (!wake_lock_) {
    // The type given here must match the initial value of current_type_; otherwise Update() would
    // skip a ChangeType() that is needed.
    wake_lock_ = content::WakeLockProvider::GetWakeLockWithoutContext(
        content::WakeLockType::kPreventAppSuspension, content::WakeLockReason::kOther,
        std::string(kWakeLockDescription));
  }
  return wake_lock_.get();
}

void InitializePowerSaveBlockerModule(v8::Local<v8::Object> exports,
                                      v8::Local<v8::Value> module,
                                      v8::Local<v8::Context> context,
                                      void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> wrapper;
  if (!PowerSaveBlockerObject::Create(isolate).ToLocal(&wrapper))
    return;
  // A data property: a setter that script put on Object.prototype is not run.
  exports
      ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kPowerSaveBlockerExportKey),
                           wrapper)
      .FromMaybe(false);
}

void RegisterPowerSaveBlockerModule() {
  ProvideBuiltinModule(kPowerSaveBlockerModuleName, &InitializePowerSaveBlockerModule);
}

}  // namespace brindlex
