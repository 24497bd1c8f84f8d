// Starting the application when the user logs in: the per-user run entries of the registry and
// the system's startup-approval state of each.
//
//   HKEY_CURRENT_USER\<kRunKey>              <name> = the login command
//   HKEY_CURRENT_USER\<kStartupApprovedKey>  <name> = kDisabledApprovalMarker while disabled
//
// The value name is the settings' name, or the application user model id when that is empty,
// for writing and for reading alike. The login command is the program and its arguments, each
// quoted where it holds a space, tab or quote (command_line_quoting.h): an unquoted program
// path with a space would make the system start whatever program the path's first word names.
// A program path that begins with a quote was quoted by the script and is taken as it is.
// Launch entries are read from the run keys of the user's and the machine's hive.
//
// Threading: main thread.
#ifndef SRC_PLATFORM_WIN_LOGIN_ITEMS_H_
#define SRC_PLATFORM_WIN_LOGIN_ITEMS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/browser/login_item_settings.h"

namespace brindlex {

inline constexpr std::u16string_view kRunKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::u16string_view kStartupApprovedKey =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
static_assert(kRunKey.size() == 45 && kStartupApprovedKey.size() == 70);
// The hive texts of launch entries.
inline constexpr std::u16string_view kUserHiveScope = u"user";
inline constexpr std::u16string_view kMachineHiveScope = u"machine";
// 3 as a 64-bit little-endian number, then four zero bytes: the entry is disabled.
inline constexpr uint8_t kDisabledApprovalMarker[12] = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// An approval value whose bytes before the first zero are these (or none) leaves the entry
// enabled.
inline constexpr uint8_t kEnabledApprovalPattern[] = {2, 0};

// `*path` becomes the login command of `path` (the running executable when empty) and
// `arguments`; false when the executable's path cannot be read.
bool BuildLoginCommand(std::u16string* path, const std::vector<std::u16string>& arguments);

void ApplyStartupRegistration(const LoginItemSettings& settings);
// The platform's state for the program and name `options` give.
LoginItemSettings ReadStartupRegistration(const LoginItemSettings& options);

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_LOGIN_ITEMS_H_
