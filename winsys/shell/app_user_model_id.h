// The process's explicit application user model id: the name under which the shell groups the
// process's windows, taskbar buttons, jump lists and notifications.
//
// The model keeps the id that the process set; a process that set none has no explicit id, and
// the query then fails as the platform's does.
//
// Threading: any thread; reads and writes are serialised.
#ifndef WINSYS_SHELL_APP_USER_MODEL_ID_H_
#define WINSYS_SHELL_APP_USER_MODEL_ID_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace winsys {

inline constexpr size_t kMaxAppUserModelIdLength = 128;

// Sets the process's explicit id. False, and nothing changed, for an empty id or one longer than
// kMaxAppUserModelIdLength characters.
bool SetCurrentProcessExplicitAppUserModelID(std::u16string_view id);

// The process's explicit id into `*id`; false when the process has set none.
bool GetCurrentProcessExplicitAppUserModelID(std::u16string* id);

// Forgets the id. For tests.
void ResetAppUserModelIDForTesting();

}  // namespace winsys

#endif  // WINSYS_SHELL_APP_USER_MODEL_ID_H_
