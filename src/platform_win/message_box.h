// Message boxes: a title, a message, an optional detail, a row of buttons, an optional
// verification checkbox and an icon, shown as a system task dialog.
//
// A button is reported by its index in the settings' list. Unless no_link is set, a button whose
// text is one of "OK", "Yes", "No", "Cancel", "Retry", "Close" (any case) becomes the system's
// common button of that name, placed and labelled by the system; the others become custom
// buttons, shown as command links. A box dismissed without a button (Escape, Alt+F4, the close
// box, CloseMessageBox) reports cancel_id, as does a box that cannot be shown.
//
// The blocking form runs the dialog on the calling thread (the main thread). The callback form
// runs it on a dialog thread of its own and runs the callback on the main thread. A box shown with
// an id can be closed by that id from the main thread while it is open, even before its window
// exists (it then closes the moment it is made). Showing a box under an id that an open box holds
// closes that box first; the id then belongs to the new box alone (each box's slot carries its own
// generation, so the old box's late reply leaves the new one's slot alone).
//
// Threading: every function on the main thread; one lock guards the open boxes' window slots,
// which their dialog threads fill in.
#ifndef SRC_PLATFORM_WIN_MESSAGE_BOX_H_
#define SRC_PLATFORM_WIN_MESSAGE_BOX_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/callback.h"
#include "src/browser/dialog_settings.h"
#include "winsys/window/window.h"

namespace brindlex {

class MessageBoxWindowSlot;

// The title of the error box.
inline constexpr std::u16string_view kErrorBoxTitle = u"Error";
// Logged by CloseMessageBox for an id that no open box has.
inline constexpr std::string_view kNoMessageBoxForIdMessage =
    "No message box is open under the given id.";

// What a box reports: the button index and the final checkbox state. Across threads it travels
// as one 64-bit value: the index in the low 32 bits, the checkbox in bit 32.
struct MessageBoxResult {
  int32_t button = 0;
  bool checkbox_checked = false;

  uint64_t Pack() const;
  static MessageBoxResult Unpack(uint64_t packed);
  bool operator==(const MessageBoxResult&) const = default;
};

using MessageBoxCallback = base::OnceCallback<void(int32_t button, bool checkbox_checked)>;

// Closes the one box that ShowMessageBoxAsync() showed, with an id or without one, as
// CloseMessageBox() closes it by id; once that box has closed, Close() does nothing. A
// default-made closer closes nothing. Main thread.
class MessageBoxCloser {
 public:
  MessageBoxCloser() = default;
  explicit MessageBoxCloser(std::weak_ptr<MessageBoxWindowSlot> slot);

  void Close() const;

 private:
  std::weak_ptr<MessageBoxWindowSlot> slot_;
};

MessageBoxResult ShowMessageBoxSync(const MessageBoxSettings& settings);
MessageBoxCloser ShowMessageBoxAsync(const MessageBoxSettings& settings,
                                     MessageBoxCallback callback);
void CloseMessageBox(int32_t id);
// A blocking box with kErrorBoxTitle as its window title: `title` is the main instruction and
// `content` the body (with an empty content, `title` becomes the body).
void ShowErrorBox(std::u16string_view title, std::u16string_view content);

// The settings' texts in UTF-16, then ShowTaskDialog.
MessageBoxResult RunMessageBox(const MessageBoxSettings& settings,
                               winsys::HWND owner,
                               MessageBoxWindowSlot* slot);

struct TaskDialogTexts {
  std::vector<std::u16string> buttons;
  std::u16string title;
  std::u16string message;
  std::u16string detail;
  std::u16string checkbox_label;
};

MessageBoxResult ShowTaskDialog(winsys::HWND owner,
                                int32_t type,
                                const TaskDialogTexts& texts,
                                int32_t default_id,
                                int32_t cancel_id,
                                bool no_link,
                                bool checkbox_checked,
                                const gfx::MultiScaleImage& icon,
                                MessageBoxWindowSlot* slot);

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_MESSAGE_BOX_H_
