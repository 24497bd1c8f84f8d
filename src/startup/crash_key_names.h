// The names and limits of the runtime's crash keys, and the names scripts see for them. No engine
// types here, so that black-box tests can read them too.
//
// Threading: constant data.
#ifndef SRC_STARTUP_CRASH_KEY_NAMES_H_
#define SRC_STARTUP_CRASH_KEY_NAMES_H_

#include <cstddef>
#include <string_view>

namespace brindlex {

inline constexpr char kProcessTypeCrashKey[] = "process_type";
inline constexpr char kPlatformCrashKey[] = "platform";
inline constexpr std::string_view kPlatformCrashKeyValue = "win32";
inline constexpr std::string_view kBrowserCrashProcessType = "browser";
inline constexpr size_t kProcessTypeCrashKeyCapacity = 16;

inline constexpr size_t kDynamicCrashKeyNameLimit = 40;
inline constexpr size_t kDynamicCrashKeyValueCapacity = 20320;

// The warning of an over-long name: the name, then the limit.
inline constexpr char kCrashKeyNameTooLongFormat[] =
    "The crash key name \"%s\" is too long: names must be shorter than %zu bytes";
// The warning type of the runtime's process warnings: the lower-case product word.
inline constexpr std::string_view kRuntimeWarningType = "brindlex";

// The names of the crash-key methods scripts see, on the plain runtime's reporter object and on
// the crash-reporting module.
inline constexpr std::string_view kListCrashKeysMethod = "listCrashKeys";
inline constexpr std::string_view kSetCrashKeyMethod = "setCustomCrashKey";
inline constexpr std::string_view kClearCrashKeyMethod = "removeCustomCrashKey";
// The plain runtime's reporter object on the process object.
inline constexpr char kCrashReporterObjectName[] = "crashKeys";

}  // namespace brindlex

#endif  // SRC_STARTUP_CRASH_KEY_NAMES_H_
