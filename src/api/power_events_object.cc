/*
 * Brings the machine's power, idle and session state to script in two ways: queries answered on
 * the spot, and events emitted on a monitor object. The monitor's constructor registers it for the
 * platform's notices and opens its session window, before Create has bound a wrapper; the
 * destructor undoes both. Notices that are only a name go through EmitPowerEvent, those that carry
 * a value through EmitDetails. Both emit on the wrapper, so without one a notice is dropped.
 */
#include "src/api/power_events_object.h"

#include <string>
#include <vector>

#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_event.h"
#include "src/bindings/script_method.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {
namespace {

void SystemIdleStateQuery(v8_helpers::Arguments* arguments, int idle_threshold) {
  // Zero is refused along with negative numbers, so 1 is the smallest threshold that reaches the
  // idle calculation.
  if (idle_threshold <= 0) {
    ScriptErrorThrower(arguments->isolate()).ThrowTypeError(kIdleThresholdError);
    return;
  }
  arguments->Return(std::string(IdleStateToScript(ui::CalculateIdleState(idle_threshold))));
}

std::string ThermalStateQuery() {
  return std::string(ThermalStateToScript(base::PowerMonitor::GetCurrentThermalState()));
}

int SystemIdleTimeQuery() {
  return ui::CalculateIdleTime();
}

bool OnBatteryQuery() {
  return base::PowerMonitor::IsOnBatteryPower();
}

// Whether the wrapper's context can be entered; fills the scopes' context.
bool EnterWrapperContext(v8::Local<v8::Object> wrapper, v8::Local<v8::Context>* context) {
  // The empty test must come first, since calling through an empty handle would dereference null.
  // After a false result `context` is not usable.
  return !wrapper.IsEmpty() && wrapper->GetCreationContext().ToLocal(context);
}

}  // namespace

std::string_view ThermalStateToScript(base::PowerThermalState state) {
  switch (state) {
    case base::PowerThermalState::kNominal:
      return "nominal";
    case base::PowerThermalState::kFair:
      return "fair";
    case base::PowerThermalState::kSerious:
      return "serious";
    case base::PowerThermalState::kCritical:
      return "critical";
    // Leaving the switch instead of returning lets a value outside the enumerators share the
    // "unknown" answer, and having no default case lets the compiler warn when a new state is not
    // handled.
    case base::PowerThermalState::kUnknown:
      break;
  }
  return "unknown";
}

std::string_view IdleStateToScript(ui::IdleState state) {
  switch (state) {
    case ui::IdleState::kActive:
      return "active";
    case ui::IdleState::kIdle:
      return "idle";
    case ui::IdleState::kLocked:
      return "locked";
    case ui::IdleState::kUnknown:
      break;
  }
  return "unknown";
}

// static
void PowerEventsObject::Create(v8_helpers::Arguments* arguments) {
  v8::Isolate* isolate = arguments->isolate();
  auto* object = new PowerEventsObject();
  v8::Local<v8::Object> wrapper;
  // Without a wrapper nothing else owns the object, so it is deleted by hand; its destructor also
  // takes back the registrations and the window that the constructor had already made.
  if (!object->CreateWrapper(isolate, GetClassTemplate(isolate)).ToLocal(&wrapper)) {
    delete object;
    return;
  }
  // This strong handle keeps the garbage collector off the wrapper, so a script that adds
  // listeners and then drops its variable still hears events.
  object->pinned_wrapper_.Reset(isolate, wrapper);
  arguments->Return(wrapper);
}

PowerEventsObject::PowerEventsObject() {
  base::PowerMonitor::AddPowerStateObserver(this);
  base::PowerMonitor::AddPowerSuspendObserver(this);
  base::PowerMonitor::AddPowerThermalObserver(this);
  session_window_ = PowerSessionWindowInit(this);
}

PowerEventsObject::~PowerEventsObject() {
  // The window goes first: its posted tasks hold a weak pointer, and no new message may name a
  // monitor that is going.
  PowerSessionWindowDestroy(session_window_);
  // These mirror the three registrations in the constructor; one left behind would let a later
  // notice call a destroyed object.
  base::PowerMonitor::RemovePowerStateObserver(this);
  base::PowerMonitor::RemovePowerSuspendObserver(this);
  base::PowerMonitor::RemovePowerThermalObserver(this);
  pinned_wrapper_.Reset();
}

// static
v8::Local<v8::FunctionTemplate> PowerEventsObject::GetClassTemplate(v8::Isolate* isolate) {
  // No constructor callback is passed, because Create makes the native object first and then binds
  // it to a wrapper from this template. The empty lambda adds no members; the parent emitter
  // template supplies them.
  return GetOrCreateClassTemplate(
      isolate, &kWrapperInfo, /*constructor=*/nullptr,
      [](v8::Isolate*, v8::Local<v8::FunctionTemplate>) {}, GetEmitterObjectTemplate(isolate));
}

void PowerEventsObject::EmitPowerEvent(std::string_view event) {
  if (!isolate())
    return;
  // The caller is a platform notice or a posted task, with no script scope to rely on, so the
  // handle scope and the wrapper's own context are entered before any object is made.
  v8::HandleScope handle_scope(isolate());
  v8::Local<v8::Object> wrapper = GetWrapper();
  v8::Local<v8::Context> context;
  if (!EnterWrapperContext(wrapper, &context))
    return;
  v8::Context::Scope context_scope(context);
  const ScriptEvent script_event = CreateScriptEvent(isolate());
  if (script_event.IsEmpty())
    return;
  EmitEventWithObject(isolate(), wrapper, event, script_event.wrapper);
}

void PowerEventsObject::OnPowerStateChange(bool on_battery) {
  EmitPowerEvent(on_battery ? kOnBatteryEvent : kOnAcEvent);
}

void PowerEventsObject::OnSuspend() {
  EmitPowerEvent(kSuspendEvent);
}

void PowerEventsObject::OnResume() {
  EmitPowerEvent(kResumeEvent);
}

void PowerEventsObject::OnThermalStateChange(base::PowerThermalState state) {
  if (!isolate())
    return;
  // EmitDetails opens no handle scope of its own, so this one has to cover both the value made for
  // the call and the handles made inside it.
  v8::HandleScope handle_scope(isolate());
  EmitDetails(kThermalStateChangeEvent, kThermalStateKey,
              v8_helpers::StringToV8(isolate(), ThermalStateToScript(state)));
}

// The number is passed on unscaled and unchecked: 80 reaches listeners as { limit: 80 }.
void PowerEventsObject::OnSpeedLimitChange(int speed_limit) {
  if (!isolate())
    return;
  v8::HandleScope handle_scope(isolate());
  EmitDetails(kSpeedLimitChangeEvent, kSpeedLimitKey, v8::Integer::New(isolate(), speed_limit));
}

// The details object is the listener's only argument: these events carry no event object.
void PowerEventsObject::EmitDetails(std::string_view event,
                                    std::string_view key,
                                    v8::Local<v8::Value> value) {
  v8::Local<v8::Object> wrapper = GetWrapper();
  v8::Local<v8::Context> context;
  if (!EnterWrapperContext(wrapper, &context))
    return;
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> details = v8::Object::New(isolate());
  // A thrown exception and a refused definition both count as false here, and the event is then
  // dropped instead of going out with empty details.
  if (!details->CreateDataProperty(context, v8_helpers::StringToV8(isolate(), key), value)
           .FromMaybe(false)) {
    return;
  }
  // Calling the emit method by name puts the details first in the listener's arguments: for kFair
  // a listener gets { state: "fair" }.
  CallScriptMethod(isolate(), wrapper, kEmitMethodName,
                   {v8_helpers::StringToV8(isolate(), event), details});
}

void InitializePowerEventsModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context,
                                 void* priv) {
  v8_helpers::Dictionary dictionary(context->GetIsolate(), exports);
  // Create and the idle state query take the call's arguments and set their own result; the other
  // three take none, and their C++ return value becomes the script's.
  SetScriptMethod(dictionary, kCreatePowerMonitorFunction, &PowerEventsObject::Create);
  SetScriptMethod(dictionary, kGetSystemIdleStateFunction, &SystemIdleStateQuery);
  SetScriptMethod(dictionary, kGetCurrentThermalStateFunction, &ThermalStateQuery);
  SetScriptMethod(dictionary, kGetSystemIdleTimeFunction, &SystemIdleTimeQuery);
  SetScriptMethod(dictionary, kIsOnBatteryPowerFunction, &OnBatteryQuery);
}

void RegisterPowerEventsModule() {
  ProvideBuiltinModule(kPowerEventsModuleName, &InitializePowerEventsModule);
}

}  // namespace brindlex
