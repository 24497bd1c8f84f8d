// The common item dialogs: the system's file-open and file-save dialogs.
//
// A dialog is made, configured (options, title, confirming label, file name, file types, the
// selected type, default extension, starting folder) and shown; Show() runs the dialog's modal
// loop on the calling thread and returns when the user confirmed (S_OK) or cancelled
// (HRESULT_FROM_WIN32(ERROR_CANCELLED)). The open dialog then answers the chosen items
// (GetResults), the save dialog the chosen item (GetResult).
//
// There is no user on this platform: a dialog is answered by the answerer a test installed
// (winsys/testing/dialog_testing.h), which sees everything the dialog was given, on the dialog's
// own thread while Show() runs. Without an answerer every dialog is cancelled, as a user who
// closes it at once would.
//
// Answers:
// - CreateFileOpenDialog / CreateFileSaveDialog: S_OK and a dialog on a thread in a
//   single-threaded apartment; CO_E_NOTINITIALIZED without an apartment, RPC_E_CHANGED_MODE in the
//   multi-threaded one.
// - SetFileTypes with 0 entries or null: E_INVALIDARG; SetFileTypeIndex is one-based and not
//   checked against the list (as the platform's). Every other setter: S_OK.
// - GetResults / GetResult before a confirmed Show(): E_FAIL (kEUnexpected on the platform).
//   A confirmed answer's paths become shell items as they are, whether or not they exist.
//
// Threading: a dialog is used on the thread that made it.
#ifndef WINSYS_DIALOGS_FILE_DIALOG_H_
#define WINSYS_DIALOGS_FILE_DIALOG_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "winsys/com/apartment.h"
#include "winsys/com/hresult.h"
#include "winsys/shell/shell_item.h"
#include "winsys/window/window.h"

namespace winsys {

// FILEOPENDIALOGOPTIONS.
inline constexpr uint32_t FOS_OVERWRITEPROMPT = 0x2;
inline constexpr uint32_t FOS_PICKFOLDERS = 0x20;
inline constexpr uint32_t FOS_FORCEFILESYSTEM = 0x40;
inline constexpr uint32_t FOS_ALLOWMULTISELECT = 0x200;
inline constexpr uint32_t FOS_PATHMUSTEXIST = 0x800;
inline constexpr uint32_t FOS_FILEMUSTEXIST = 0x1000;
inline constexpr uint32_t FOS_CREATEPROMPT = 0x2000;
inline constexpr uint32_t FOS_DONTADDTORECENT = 0x2000000;
inline constexpr uint32_t FOS_FORCESHOWHIDDEN = 0x10000000;

// COMDLG_FILTERSPEC: the texts are the caller's and must outlive SetFileTypes.
struct FilterSpec {
  const char16_t* name;
  const char16_t* pattern;
};

class FileDialog {
 public:
  enum class Kind { kOpen, kSave };

  FileDialog(const FileDialog&) = delete;
  FileDialog& operator=(const FileDialog&) = delete;
  virtual ~FileDialog();

  HRESULT SetOptions(uint32_t options);
  HRESULT GetOptions(uint32_t* options) const;
  HRESULT SetTitle(std::u16string_view title);
  HRESULT SetOkButtonLabel(std::u16string_view label);
  HRESULT SetFileName(std::u16string_view name);
  HRESULT SetFileTypes(uint32_t count, const FilterSpec* types);
  HRESULT SetFileTypeIndex(uint32_t index);
  HRESULT SetDefaultExtension(std::u16string_view extension);
  HRESULT SetFolder(const ShellItem* folder);
  // Runs the dialog; `owner` may be null (an unowned dialog).
  HRESULT Show(HWND owner);

  Kind kind() const { return kind_; }

 protected:
  explicit FileDialog(Kind kind);

  // The chosen items of a confirmed Show(); empty before.
  const std::vector<std::shared_ptr<ShellItem>>& chosen() const { return chosen_; }
  bool confirmed() const { return confirmed_; }

 private:
  struct State;

  const Kind kind_;
  std::unique_ptr<State> state_;
  std::vector<std::shared_ptr<ShellItem>> chosen_;
  bool confirmed_ = false;
};

class FileOpenDialog : public FileDialog {
 public:
  FileOpenDialog() : FileDialog(Kind::kOpen) {}
  HRESULT GetResults(std::shared_ptr<ShellItemArray>* items) const;
};

class FileSaveDialog : public FileDialog {
 public:
  FileSaveDialog() : FileDialog(Kind::kSave) {}
  HRESULT GetResult(std::shared_ptr<ShellItem>* item) const;
};

HRESULT CreateFileOpenDialog(uint32_t class_context, std::unique_ptr<FileOpenDialog>* dialog);
HRESULT CreateFileSaveDialog(uint32_t class_context, std::unique_ptr<FileSaveDialog>* dialog);

}  // namespace winsys

#endif  // WINSYS_DIALOGS_FILE_DIALOG_H_
