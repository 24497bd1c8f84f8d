// The application as the current user's handler of URL schemes, and the question which
// application handles a URL's scheme.
//
// A registration follows the platform's layout under HKEY_CURRENT_USER:
//   Software\Classes\<scheme>                     default "URL:<scheme>", "URL Protocol" = ""
//   Software\Classes\<scheme>\shell\open\command  default: the launch command
// The launch command is the program, each argument, and the URL placeholder "%1", each in double
// quotes and separated by single spaces. A quote or backslash inside the program or an argument is
// escaped (command_line_quoting.h), so no argument can end its quotes early and add arguments of
// its own to the command the shell runs.
//
// Scheme names come from scripts: a scheme is only ever used as one key name, and only when it is
// a URL scheme (a letter, then letters, digits, '+', '-' or '.'); anything else, the empty scheme
// included, is refused (false), so a script cannot reach keys outside the scheme's own. A program
// or argument that holds a NUL is refused too: the stored text would end there.
//
// Threading: main thread.
#ifndef SRC_PLATFORM_WIN_PROTOCOL_CLIENTS_H_
#define SRC_PLATFORM_WIN_PROTOCOL_CLIENTS_H_

#include <string>
#include <string_view>

#include "src/api/application_platform.h"
#include "winsys/shell/associations.h"

namespace brindlex {

inline constexpr std::u16string_view kUserClassesKey = u"Software\\Classes\\";
inline constexpr std::u16string_view kSchemeShellKeySuffix = u"\\shell";
inline constexpr std::u16string_view kOpenCommandKeySuffix = u"\\open\\command";
inline constexpr std::u16string_view kUrlProtocolDefaultPrefix = u"URL:";
inline constexpr std::u16string_view kUrlProtocolMarkerName = u"URL Protocol";
inline constexpr std::u16string_view kUrlPlaceholder = u"%1";
static_assert(kUserClassesKey.size() == 17 && kSchemeShellKeySuffix.size() == 6 &&
              kOpenCommandKeySuffix.size() == 13 && kUrlProtocolDefaultPrefix.size() == 4);

// True for a URL scheme name.
bool IsValidScheme(std::string_view scheme);

// The launch command of `program`; false when the running executable's path cannot be read or a
// text holds a NUL.
bool BuildProtocolLaunchCommand(const ProtocolClientProgram& program, std::u16string* command);

bool SetProtocolClient(const std::string& scheme, const ProtocolClientProgram& program);
bool IsProtocolClient(const std::string& scheme, const ProtocolClientProgram& program);
// True when the scheme is not (or no longer) registered to `program`; a registration of another
// program is left alone.
bool RemoveProtocolClient(const std::string& scheme, const ProtocolClientProgram& program);

// The shell's answer of `kind` for `url`'s scheme; empty when the scheme is no registered URL
// protocol.
std::u16string QueryProtocolAssociation(const std::string& url, winsys::ASSOCSTR kind);
// Its program and display name.
ProtocolApplication GetProtocolApplication(const std::string& url);

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_PROTOCOL_CLIENTS_H_
