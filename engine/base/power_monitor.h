// The platform's power monitor: whether the machine runs on battery, when the system suspends and
// resumes, its thermal state and the processor's speed limit, told to the observers of each kind.
//
// This platform has no power service to listen to; the monitor keeps the state the system would
// report, and tests change it as the system would (engine/base/testing/power_monitor_test_api.h),
// which notifies the observers synchronously, from inside the change.
//
// Threading: the UI thread. Observers are not owned and must remove themselves before they go.
#ifndef ENGINE_BASE_POWER_MONITOR_H_
#define ENGINE_BASE_POWER_MONITOR_H_

#include <cstdint>

namespace base {

// The system's values, in this order.
enum class PowerThermalState : int32_t {
  kUnknown = 0,
  kNominal = 1,
  kFair = 2,
  kSerious = 3,
  kCritical = 4,
};

class PowerStateObserver {
 public:
  // The power source changed; `on_battery` tells which it is now.
  virtual void OnPowerStateChange(bool on_battery) = 0;

 protected:
  virtual ~PowerStateObserver() = default;
};

class PowerSuspendObserver {
 public:
  virtual void OnSuspend() = 0;
  virtual void OnResume() = 0;

 protected:
  virtual ~PowerSuspendObserver() = default;
};

class PowerThermalObserver {
 public:
  virtual void OnThermalStateChange(PowerThermalState state) = 0;
  // The processor's speed limit, in percent of its full speed.
  virtual void OnSpeedLimitChange(int speed_limit) = 0;

 protected:
  virtual ~PowerThermalObserver() = default;
};

class PowerMonitor {
 public:
  static void AddPowerStateObserver(PowerStateObserver* observer);
  static void RemovePowerStateObserver(PowerStateObserver* observer);
  static void AddPowerSuspendObserver(PowerSuspendObserver* observer);
  static void RemovePowerSuspendObserver(PowerSuspendObserver* observer);
  static void AddPowerThermalObserver(PowerThermalObserver* observer);
  static void RemovePowerThermalObserver(PowerThermalObserver* observer);

  static bool IsOnBatteryPower();
  static PowerThermalState GetCurrentThermalState();
};

}  // namespace base

#endif  // ENGINE_BASE_POWER_MONITOR_H_
