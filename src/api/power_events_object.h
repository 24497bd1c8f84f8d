// PowerEventsObject: tells the main script about the machine's power and session state.
//
//   const { powerEvents } = require('brindlex');
//   const monitor = powerEvents.createPowerMonitor();
//   monitor.on('suspend', (event) => ...);
//   monitor.on('thermal-state-change', ({ state }) => ...);
//   powerEvents.getSystemIdleState(60);   // "active", "idle", "locked" or "unknown"
//
// The module exports a factory and four queries. Each object the factory makes observes the
// platform power monitor (engine/base/power_monitor.h: power source, suspend and resume, thermal
// state and speed limit) and owns a hidden message-only session window of the platform
// (power_event_window_win.cc: the session's lock and unlock, and the system's suspend and resume
// broadcasts). A suspend or resume that both report reaches listeners twice; nothing folds them.
//
// Events (listener arguments): kOnBatteryEvent and kOnAcEvent when the power source changes,
// kSuspendEvent, kResumeEvent, kLockScreenEvent, kUnlockScreenEvent (each an event object), and
// kThermalStateChangeEvent ({state}) and kSpeedLimitChangeEvent ({limit}), the details alone.
// Power-monitor events are emitted inside the platform's notification; the session window's
// from a task of the main thread, never inside its window procedure.
//
// Ownership: each object pins its own wrapper, so it lives until the script engine goes; then
// its window is destroyed before the object, so that nothing is delivered to it afterwards.
// Threading: the main thread.
#ifndef SRC_API_POWER_EVENTS_OBJECT_H_
#define SRC_API_POWER_EVENTS_OBJECT_H_

#include <v8.h>

#include <string_view>

#include "engine/base/power_monitor.h"
#include "engine/base/weak_ptr.h"
#include "engine/ui/idle.h"
#include "engine/v8/arguments.h"
#include "src/bindings/wrapped_native_object.h"

namespace brindlex {

inline constexpr char kPowerEventsModuleName[] = "brindlex_power_events";
inline constexpr char kPowerEventsTypeName[] = "PowerMonitor";

// Exports, in order.
inline constexpr std::string_view kCreatePowerMonitorFunction = "createPowerMonitor";
inline constexpr std::string_view kGetSystemIdleStateFunction = "getSystemIdleState";
inline constexpr std::string_view kGetCurrentThermalStateFunction = "getCurrentThermalState";
inline constexpr std::string_view kGetSystemIdleTimeFunction = "getSystemIdleTime";
inline constexpr std::string_view kIsOnBatteryPowerFunction = "isOnBatteryPower";
static_assert(kCreatePowerMonitorFunction.size() == 18 &&
              kGetSystemIdleStateFunction.size() == 18 &&
              kGetCurrentThermalStateFunction.size() == 22 &&
              kGetSystemIdleTimeFunction.size() == 17 && kIsOnBatteryPowerFunction.size() == 16);

inline constexpr std::string_view kOnBatteryEvent = "on-battery";
inline constexpr std::string_view kOnAcEvent = "on-ac";
inline constexpr std::string_view kSuspendEvent = "suspend";
inline constexpr std::string_view kResumeEvent = "resume";
inline constexpr std::string_view kLockScreenEvent = "lock-screen";
inline constexpr std::string_view kUnlockScreenEvent = "unlock-screen";
inline constexpr std::string_view kThermalStateChangeEvent = "thermal-state-change";
inline constexpr std::string_view kSpeedLimitChangeEvent = "speed-limit-change";
static_assert(kOnBatteryEvent.size() == 10 && kOnAcEvent.size() == 5 && kSuspendEvent.size() == 7 &&
              kResumeEvent.size() == 6 && kLockScreenEvent.size() == 11 &&
              kUnlockScreenEvent.size() == 13 && kThermalStateChangeEvent.size() == 20 &&
              kSpeedLimitChangeEvent.size() == 18);
inline constexpr std::string_view kThermalStateKey = "state";
inline constexpr std::string_view kSpeedLimitKey = "limit";

inline constexpr std::string_view kIdleThresholdError =
    "The idle threshold must be a positive number of seconds";

// The five thermal states and the four idle states as scripts see them.
std::string_view ThermalStateToScript(base::PowerThermalState state);
std::string_view IdleStateToScript(ui::IdleState state);

// The session window's fields, which the platform layer fills (power_event_window_win.cc).
struct PowerSessionWindow;

class PowerEventsObject final : public WrappedNativeObject,
                                private base::PowerStateObserver,
                                private base::PowerSuspendObserver,
                                private base::PowerThermalObserver {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kPowerEventsTypeName};

  // The module's factory: a new object per call, bound to its pinned wrapper.
  static void Create(v8_helpers::Arguments* arguments);

  ~PowerEventsObject() override;

  // Emits `event` with a fresh event object on the wrapper; nothing without a wrapper. The
  // session window's tasks call it on the main thread.
  void EmitPowerEvent(std::string_view event);
  base::WeakPtr<PowerEventsObject> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

 private:
  PowerEventsObject();

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  // base::PowerStateObserver:
  void OnPowerStateChange(bool on_battery) override;
  // base::PowerSuspendObserver:
  void OnSuspend() override;
  void OnResume() override;
  // base::PowerThermalObserver:
  void OnThermalStateChange(base::PowerThermalState state) override;
  void OnSpeedLimitChange(int speed_limit) override;

  void EmitDetails(std::string_view event, std::string_view key, v8::Local<v8::Value> value);

  v8::Global<v8::Object> pinned_wrapper_;
  PowerSessionWindow* session_window_ = nullptr;
  base::WeakPtrFactory<PowerEventsObject> weak_factory_{this};
};

// The platform layer's session window of `object` (power_event_window_win.cc): created once by
// the object's creation, destroyed by its destructor.
PowerSessionWindow* PowerSessionWindowInit(PowerEventsObject* object);
void PowerSessionWindowDestroy(PowerSessionWindow* window);

// The module's initialiser: the factory and the four queries on `exports`.
void InitializePowerEventsModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context,
                                 void* priv);
// Gives the built-in module table the initialiser. Once, in the main process, before the
// built-in modules are registered.
void RegisterPowerEventsModule();

}  // namespace brindlex

#endif  // SRC_API_POWER_EVENTS_OBJECT_H_
