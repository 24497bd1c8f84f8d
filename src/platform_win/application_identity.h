// The application's identity towards the Windows shell, and the user's preferred languages.
//
// - The product name: from the executable's version information.
// - The application user model id: the name under which the shell groups the process's windows,
//   taskbar buttons, jump lists and notifications. The first reader fixes it for the process: the
//   id the process already holds, or else a default built from the product name
//   (kDefaultAppUserModelIdPattern with the name in place of its "$1"), which is then given to
//   the system. SetApplicationUserModelId replaces it.
// - Package identity: src/common/package_identity.h, which the process bindings read too.
// - Preferred languages: the Windows runtime's globalization preferences, or, where those cannot
//   be read, the system's preferred user-interface languages.
//
// Threading: the application user model id on the main thread only; the rest on any thread.
#ifndef SRC_PLATFORM_WIN_APPLICATION_IDENTITY_H_
#define SRC_PLATFORM_WIN_APPLICATION_IDENTITY_H_

#include <string>
#include <string_view>
#include <vector>

#include "src/platform_win/scoped_hstring.h"

namespace brindlex {

inline constexpr std::u16string_view kDefaultAppUserModelIdPattern = u"com.brindlex.$1";

// The product name of the executable's version information, UTF-8; empty without one.
std::string GetExecutableProductName();

// The process's id; valid until the id changes.
const char16_t* GetApplicationUserModelId();
// Stores `id` as the process's id and gives it to the system; answers the system's result (false
// for an empty or over-long id, which the system refuses; later reads still answer `id`).
bool SetApplicationUserModelId(std::u16string_view id);
// The id as a runtime string; false when the handle is null.
bool GetApplicationUserModelIdHString(ScopedHString* id);

// Most preferred first, UTF-8.
std::vector<std::string> GetPreferredLanguages();

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_APPLICATION_IDENTITY_H_
