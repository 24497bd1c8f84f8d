// The shell's verbs: opening an item with its default handler (ShellExecuteExW), showing an item
// selected in its folder (SHOpenFolderAndSelectItems) and the default beep (MessageBeep).
//
// The shell of this platform hands an item to the desktop's opener, `xdg-open`, as its one
// argument (never through a command interpreter), in the record's directory when one is given;
// the "explore" verb opens a folder in the file manager the same way. Showing an item selected asks
// the desktop's file manager through its D-Bus interface (org.freedesktop.FileManager1.ShowItems,
// sent by `gdbus` with the item's file URL as one argument). Both return once the helper started.
//
// Answers:
// - ShellExecuteExW: true once the handler was started; false with ERROR_FILE_NOT_FOUND when the
//   record names no item or the helper cannot be started, ERROR_INVALID_PARAMETER for a record
//   whose size is not kShellExecuteInfoSize. The item is taken as it is: a URL, or a path.
// - SHOpenFolderAndSelectItems: S_OK once the file manager was asked; E_INVALIDARG without a
//   folder; HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the helper cannot be started.
// - MessageBeep: true (the beep is recorded; this platform's bell is not rung).
//
// Test hooks: winsys/testing/shell_testing.h records every action instead of starting helpers.
//
// Threading: any thread (the shell's own work runs in the helpers).
#ifndef WINSYS_SHELL_SHELL_EXECUTE_H_
#define WINSYS_SHELL_SHELL_EXECUTE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "winsys/com/hresult.h"
#include "winsys/kernel/handle.h"
#include "winsys/window/window.h"

namespace winsys {

inline constexpr UINT kShellExecuteInfoSize = 112;

inline constexpr ULONG_PTR SEE_MASK_NOASYNC = 0x100;
inline constexpr ULONG_PTR SEE_MASK_FLAG_NO_UI = 0x400;
inline constexpr ULONG_PTR SEE_MASK_FLAG_LOG_USAGE = 0x04000000;

struct SHELLEXECUTEINFOW {
  UINT size = 0;
  ULONG_PTR mask = 0;
  HWND hwnd = nullptr;
  const char16_t* verb = nullptr;
  const char16_t* file = nullptr;
  const char16_t* parameters = nullptr;
  const char16_t* directory = nullptr;
  int show = 0;
};

bool ShellExecuteExW(SHELLEXECUTEINFOW* info);

// `folder` is the item's folder, `item` the item's full path.
HRESULT SHOpenFolderAndSelectItems(std::u16string_view folder, std::u16string_view item);

bool MessageBeep(UINT type);

}  // namespace winsys

#endif  // WINSYS_SHELL_SHELL_EXECUTE_H_
