// Test hooks of the dialogs (winsys/dialogs): answer the file dialogs and task dialogs that the
// code under test shows, and read what each was given.
//
// An answerer runs on the dialog's own thread, inside the dialog's Show() or TaskDialogIndirect,
// so it may block (to hold two dialogs open at once). Installing one replaces the previous; a
// null one restores the default answers (file dialogs cancelled; task dialogs dismissed).
//
// Threading: installing on any thread; answerers are called on the dialogs' threads, possibly
// several at once.
#ifndef WINSYS_TESTING_DIALOG_TESTING_H_
#define WINSYS_TESTING_DIALOG_TESTING_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "winsys/com/apartment.h"
#include "winsys/window/window.h"

namespace winsys::testing {

// Everything a file dialog was given when it was shown.
struct FileDialogRecord {
  bool save = false;
  uint32_t options = 0;
  std::u16string title;
  std::u16string ok_button_label;
  std::u16string file_name;
  // (display name, pattern) in order.
  std::vector<std::pair<std::u16string, std::u16string>> file_types;
  // One-based; 0 when not set.
  uint32_t file_type_index = 0;
  std::optional<std::u16string> default_extension;
  // The starting folder's path, when one was set.
  std::optional<std::u16string> folder;
  HWND owner = nullptr;
  Apartment apartment = Apartment::kNone;
};

struct FileDialogAnswer {
  // False: the user cancelled.
  bool confirmed = false;
  std::vector<std::u16string> paths;
};

using FileDialogAnswerer = std::function<FileDialogAnswer(const FileDialogRecord&)>;
void SetFileDialogAnswerer(FileDialogAnswerer answerer);

// Everything a task dialog was given, and its window, when its answerer runs.
struct TaskDialogRecord {
  HWND window = nullptr;
  HWND parent = nullptr;
  uint32_t flags = 0;
  uint32_t common_buttons = 0;
  std::u16string window_title;
  HICON main_icon = nullptr;
  uint16_t main_icon_id = 0;
  std::u16string main_instruction;
  std::u16string content;
  // (id, text) of the custom buttons, in order.
  std::vector<std::pair<int, std::u16string>> buttons;
  int default_button = 0;
  std::u16string verification_text;
};

struct TaskDialogAnswer {
  enum class Action {
    // The user pressed `button_id` (a common button's id or a custom button's).
    kPress,
    // Escape, Alt+F4 or the close box.
    kDismiss,
    // The dialog stays open until WM_CLOSE reaches its window.
    kWaitForClose,
  };
  Action action = Action::kDismiss;
  int button_id = 0;
  // The checkbox's final state (only reported when the dialog has a checkbox).
  bool verification_checked = false;
};

using TaskDialogAnswerer = std::function<TaskDialogAnswer(const TaskDialogRecord&)>;
void SetTaskDialogAnswerer(TaskDialogAnswerer answerer);

// While set, TaskDialogIndirect fails (E_FAIL) without showing anything.
void SetTaskDialogsFail(bool fail);

}  // namespace winsys::testing

#endif  // WINSYS_TESTING_DIALOG_TESTING_H_
