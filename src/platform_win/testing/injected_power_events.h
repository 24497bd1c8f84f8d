// The system's power and session state for black-box tests: the main script changes what the
// power monitor and the idle model report and sends the broadcasts the session windows hear, as
// the system would.
//
// Only when the main process starts with kInjectedPowerEventsSwitch:
// InstallInjectedPowerEventsIfAsked() then links kPowerTestingModuleName, whose functions
//   setOnBatteryPower(onBattery)   the power source changed (the power monitor tells it)
//   notifySuspend() / notifyResume()   the power monitor tells a suspend or a resume
//   setThermalState(state)         0 unknown, 1 nominal, 2 fair, 3 serious, 4 critical
//   setSpeedLimit(percent)         the processor's speed limit changed
//   setIdleTime(seconds)           how long the user has left the machine alone
//   broadcastPower(code)           WM_POWERBROADCAST with `code` to the registered windows
//   changeSession(code, session?)  WM_WTSSESSION_CHANGE with `code` for `session` (this
//                                  process's own when left out); a lock or unlock of the own
//                                  session also locks or unlocks the screen for the idle model
//   setSessionLookupFails(fails)   the process's session cannot be told
// Each broadcast answers how many windows it reached. Without the switch the module does not
// exist.
//
// Threading: the main process's UI thread, which runs the main script.
#ifndef SRC_PLATFORM_WIN_TESTING_INJECTED_POWER_EVENTS_H_
#define SRC_PLATFORM_WIN_TESTING_INJECTED_POWER_EVENTS_H_

#include <string_view>

namespace brindlex::testing {

inline constexpr std::string_view kInjectedPowerEventsSwitch = "injected-power-events-for-testing";
inline constexpr char kPowerTestingModuleName[] = "brindlex_power_testing";
inline constexpr std::string_view kBadThermalStateError = "A thermal state is 0 to 4";

// Links the module when the process's command line has the switch; does nothing otherwise.
// Before the built-in modules are registered.
void InstallInjectedPowerEventsIfAsked();

}  // namespace brindlex::testing

#endif  // SRC_PLATFORM_WIN_TESTING_INJECTED_POWER_EVENTS_H_
