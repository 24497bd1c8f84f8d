// Test hooks of the power monitor: change what the system reports, as the system would. Each
// change notifies the monitor's observers before it returns.
//
// Threading: the UI thread.
#ifndef ENGINE_BASE_TESTING_POWER_MONITOR_TEST_API_H_
#define ENGINE_BASE_TESTING_POWER_MONITOR_TEST_API_H_

#include "engine/base/power_monitor.h"

namespace base::testing {

// The power source changed (told even when it is the one the monitor already had, as the
// system's own broadcasts are).
void SetOnBatteryPowerForTesting(bool on_battery);
void SuspendForTesting();
void ResumeForTesting();
void SetThermalStateForTesting(PowerThermalState state);
void SetSpeedLimitForTesting(int speed_limit);

}  // namespace base::testing

#endif  // ENGINE_BASE_TESTING_POWER_MONITOR_TEST_API_H_
