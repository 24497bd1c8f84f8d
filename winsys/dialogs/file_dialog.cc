/*
 * Collects what a caller sets on a dialog into one record and, in Show(), hands that record to the
 * process-wide answerer, whose paths become the dialog's chosen items. The setters only store
 * values, so they must run before Show() for the answerer to see them. Show() writes the items and
 * the confirmed flag, which the result getters of the open and save dialogs then read. The
 * answerer slot has its own lock; a dialog's state has none.
 */
#include "winsys/dialogs/file_dialog.h"

#include "engine/base/lock.h"
#include "winsys/com/apartment.h"
#include "winsys/kernel/handle.h"
#include "winsys/testing/dialog_testing.h"

namespace winsys {

namespace {

struct AnswererSlot {
  base::Lock lock;
  testing::FileDialogAnswerer answerer;
};

// Made on first use and never deleted, so the slot stays usable during static destruction at exit.
AnswererSlot& Answerer() {
  static AnswererSlot* const slot = new AnswererSlot;
  return *slot;
}

// Returns a copy made under the lock, so Show() runs the answerer without holding it and the
// answerer may itself install another one without deadlock.
testing::FileDialogAnswerer CurrentAnswerer() {
  AnswererSlot& slot = Answerer();
  base::AutoLock hold(slot.lock);
  return slot.answerer;
}

HRESULT CheckApartment() {
  switch (CurrentApartment()) {
    case Apartment::kNone:
      return CO_E_NOTINITIALIZED;
    case Apartment::kMultiThreaded:
      return RPC_E_CHANGED_MODE;
    case Apartment::kSingleThreaded:
      return S_OK;
  }
  // Reached only by a value outside the three cases.
  return E_FAIL;
}

}  // namespace

struct FileDialog::State {
  testing::FileDialogRecord record;
};

FileDialog::FileDialog(Kind kind) : kind_(kind), state_(std::make_unique<State>()) {
  state_->record.save = kind == Kind::kSave;
}

FileDialog::~FileDialog() = default;

HRESULT FileDialog::SetOptions(uint32_t options) {
  state_->record.options = options;
  return S_OK;
}

HRESULT FileDialog::GetOptions(uint32_t* options) const {
  *options = state_->record.options;
  return S_OK;
}

HRESULT FileDialog::SetTitle(std::u16string_view title) {
  state_->record.title = title;
  return S_OK;
}

HRESULT FileDialog::SetOkButtonLabel(std::u16string_view label) {
  state_->record.ok_button_label = label;
  return S_OK;
}

HRESULT FileDialog::SetFileName(std::u16string_view name) {
  state_->record.file_name = name;
  return S_OK;
}

HRESULT FileDialog::SetFileTypes(uint32_t count, const FilterSpec* types) {
  // Checked before the clear, so a refused call keeps the earlier list.
  if (count == 0 || !types)
    return E_INVALIDARG;
  // A call replaces the list: three filters followed by a call with two leave two.
  state_->record.file_types.clear();
  for (uint32_t i = 0; i < count; ++i)
    state_->record.file_types.emplace_back(types[i].name, types[i].pattern);
  return S_OK;
}

HRESULT FileDialog::SetFileTypeIndex(uint32_t index) {
  state_->record.file_type_index = index;
  return S_OK;
}

HRESULT FileDialog::SetDefaultExtension(std::u16string_view extension) {
  state_->record.default_extension = std::u16string(extension);
  return S_OK;
}

HRESULT FileDialog::SetFolder(const ShellItem* folder) {
  if (!folder)
    return E_INVALIDARG;
  state_->record.folder = folder->path();
  return S_OK;
}

HRESULT FileDialog::Show(HWND owner) {
  state_->record.owner = owner;
  state_->record.apartment = CurrentApartment();
  // Drops the result of an earlier run, so a dialog shown again and then cancelled does not report
  // old items.
  chosen_.clear();
  confirmed_ = false;
  const testing::FileDialogAnswerer answerer = CurrentAnswerer();
  const testing::FileDialogAnswer answer =
      answerer ? answerer(state_->record) : testing::FileDialogAnswer();
  if (!answer.confirmed)
    return HRESULT_FROM_WIN32(ERROR_CANCELLED);
  for (const std::u16string& path : answer.paths)
    chosen_.push_back(std::make_shared<ShellItem>(path));
  // A confirmed answer without paths also gets here: GetResults then builds an array from no
  // items, while GetResult fails.
  confirmed_ = true;
  return S_OK;
}

HRESULT FileOpenDialog::GetResults(std::shared_ptr<ShellItemArray>* items) const {
  if (!confirmed())
    return E_FAIL;
  *items = std::make_shared<ShellItemArray>(chosen());
  return S_OK;
}

HRESULT FileSaveDialog::GetResult(std::shared_ptr<ShellItem>* item) const {
  // front() needs a non-empty vector. Of several chosen paths only the first is returned.
  if (!confirmed() || chosen().empty())
    return E_FAIL;
  *item = chosen().front();
  return S_OK;
}

HRESULT CreateFileOpenDialog(uint32_t class_context, std::unique_ptr<FileOpenDialog>* dialog) {
  // On failure the caller's pointer is left as it was.
  if (HRESULT result = CheckApartment(); FAILED(result))
    return result;
  *dialog = std::make_unique<FileOpenDialog>();
  return S_OK;
}

HRESULT CreateFileSaveDialog(uint32_t class_context, std::unique_ptr<FileSaveDialog>* dialog) {
  if (HRESULT result = CheckApartment(); FAILED(result))
    return result;
  *dialog = std::make_unique<FileSaveDialog>();
  return S_OK;
}

namespace testing {

void SetFileDialogAnswerer(FileDialogAnswerer answerer) {
  AnswererSlot& slot = Answerer();
  base::AutoLock hold(slot.lock);
  slot.answerer = std::move(answerer);
}

}  // namespace testing

}  // namespace winsys
