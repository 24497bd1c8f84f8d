// The descriptions of a file dialog and of a message box, as the dialog functions, the page's
// file chooser and script dialogs, and the downloads' save prompt fill them and the platform layer
// shows them.
//
// Plain value records: copies are deep (every text owned); the parent window is not owned and
// must outlive the dialog that is shown for it.
//
// Threading: values; built on the main thread, copied to the dialog thread.
#ifndef SRC_BROWSER_DIALOG_SETTINGS_H_
#define SRC_BROWSER_DIALOG_SETTINGS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/ui/image.h"

namespace brindlex {

class HostWindow;

// One entry of a dialog's file-type list: a display name and the extensions it stands for, each
// without its dot ("*" alone stands for every file).
struct FileDialogFilter {
  std::string name;
  std::vector<std::string> extensions;

  bool operator==(const FileDialogFilter&) const = default;
};

struct FileDialogSettings {
  HostWindow* parent_window = nullptr;
  std::string title;
  std::string message;
  std::string button_label;
  std::string name_field_label;
  base::FilePath default_path;
  std::vector<FileDialogFilter> filters;
  // The open or save property bits, as the dialog functions define them.
  int32_t properties = 0;
  bool shows_tag_field = true;
  bool security_scoped_bookmarks = false;
};

struct MessageBoxSettings {
  HostWindow* parent_window = nullptr;
  // 0 no icon; 1 to 4 the standard kinds, 3 the error kind.
  int32_t type = 0;
  std::vector<std::string> buttons;
  // The id under which the box can be closed while it is open.
  std::optional<int32_t> id;
  int32_t default_id = -1;
  int32_t cancel_id = -1;
  bool no_link = false;
  std::string title;
  std::string message;
  std::string detail;
  std::string checkbox_label;
  bool checkbox_checked = false;
  gfx::MultiScaleImage icon;
  int32_t text_width = 0;
};

// What a page's web settings say about the dialogs shown for it.
struct ScriptDialogWebSettings {
  bool disable_dialogs = false;
  bool safe_dialogs = false;
  // The page's own text for the check box that silences its dialogs, when it gives one.
  std::optional<std::string> suppression_message;
  // Dialogs without a parent window: the page renders offscreen, so no window of its own shows
  // them.
  bool detached_dialogs = false;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_DIALOG_SETTINGS_H_
