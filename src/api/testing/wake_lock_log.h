// The wake locks' messages for black-box tests: what the application's power-save blockers
// asked of the device service, and what the system would keep awake.
//
// Only when the main process starts with kWakeLockLogSwitch: InstallWakeLockLogIfAsked() then
// links kWakeLockTestingModuleName, whose functions
//   messages()        the messages so far, in order ("request", "cancel", "change-type 1")
//   isHeld(type)      whether a requested lock of type 0 (app suspension) or 1 (display sleep)
//                     is in force
// read the service as the system would. Without the switch the module does not exist.
//
// Threading: the main process's UI thread, which runs the main script.
#ifndef SRC_API_TESTING_WAKE_LOCK_LOG_H_
#define SRC_API_TESTING_WAKE_LOCK_LOG_H_

#include <string_view>

namespace brindlex::testing {

inline constexpr std::string_view kWakeLockLogSwitch = "wake-lock-log-for-testing";
inline constexpr char kWakeLockTestingModuleName[] = "brindlex_wake_lock_testing";

// Links the module when the process's command line has the switch; does nothing otherwise.
// Before the built-in modules are registered.
void InstallWakeLockLogIfAsked();

}  // namespace brindlex::testing

#endif  // SRC_API_TESTING_WAKE_LOCK_LOG_H_
