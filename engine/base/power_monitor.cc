/*
 * Keeps the process-wide power state and the lists of observers that want to hear of changes.
 * Adding, removing and querying all go through one shared State(). The functions in the testing
 * namespace are what changes the stored values and calls the observers, so a test can play out a
 * battery, suspend or thermal event.
 */
#include "engine/base/power_monitor.h"

#include "engine/base/observer_list.h"
#include "engine/base/testing/power_monitor_test_api.h"

namespace base {
namespace {

struct PowerMonitorState {
  ObserverList<PowerStateObserver> power_state_observers;
  ObserverList<PowerSuspendObserver> suspend_observers;
  ObserverList<PowerThermalObserver> thermal_observers;
  bool on_battery = false;
  PowerThermalState thermal_state = PowerThermalState::kUnknown;
};

PowerMonitorState& State() {
  // Created on first use and not deleted, so observers can still unregister while static objects
  // are being destroyed at exit.
  static auto* state = new PowerMonitorState;
  return *state;
}

}  // namespace

void PowerMonitor::AddPowerStateObserver(PowerStateObserver* observer) {
  State().power_state_observers.AddObserver(observer);
}

void PowerMonitor::RemovePowerStateObserver(PowerStateObserver* observer) {
  State().power_state_observers.RemoveObserver(observer);
}

void PowerMonitor::AddPowerSuspendObserver(PowerSuspendObserver* observer) {
  State().suspend_observers.AddObserver(observer);
}

void PowerMonitor::RemovePowerSuspendObserver(PowerSuspendObserver* observer) {
  State().suspend_observers.RemoveObserver(observer);
}

void PowerMonitor::AddPowerThermalObserver(PowerThermalObserver* observer) {
  State().thermal_observers.AddObserver(observer);
}

void PowerMonitor::RemovePowerThermalObserver(PowerThermalObserver* observer) {
  State().thermal_observers.RemoveObserver(observer);
}

bool PowerMonitor::IsOnBatteryPower() {
  return State().on_battery;
}

PowerThermalState PowerMonitor::GetCurrentThermalState() {
  return State().thermal_state;
}

namespace testing {

void SetOnBatteryPowerForTesting(bool on_battery) {
  // Stored before the loop, so an observer that calls IsOnBatteryPower() from its callback sees
  // the new value. Observers are notified even when the value is the same as before.
  State().on_battery = on_battery;
  for (PowerStateObserver& observer : State().power_state_observers)
    observer.OnPowerStateChange(on_battery);
}

void SuspendForTesting() {
  for (PowerSuspendObserver& observer : State().suspend_observers)
    observer.OnSuspend();
}

void ResumeForTesting() {
  for (PowerSuspendObserver& observer : State().suspend_observers)
    observer.OnResume();
}

void SetThermalStateForTesting(PowerThermalState state) {
  State().thermal_state = state;
  for (PowerThermalObserver& observer : State().thermal_observers)
    observer.OnThermalStateChange(state);
}

// The limit is passed on but not stored, so an observer added later does not learn of it.
void SetSpeedLimitForTesting(int speed_limit) {
  for (PowerThermalObserver& observer : State().thermal_observers)
    observer.OnSpeedLimitChange(speed_limit);
}

}  // namespace testing
}  // namespace base
