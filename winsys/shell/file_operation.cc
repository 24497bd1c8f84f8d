/*
 * Queues deletions and carries them out in one pass. DeleteItem only stores an item and its sink;
 * nothing on disk changes until PerformOperations walks the queue in order. For each item it picks
 * recycling or permanent deletion, lets the sink refuse, then acts. The flags are read when that
 * pass starts, so SetOperationFlags has to come before it.
 */
#include "winsys/shell/file_operation.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/base/utf_string_conversions.h"
#include "winsys/com/apartment.h"
#include "winsys/shell/trash.h"

namespace winsys {

namespace {

// The device of the nearest existing folder on the way to `path`.
bool DeviceOf(base::FilePath path, dev_t* device) {
  for (;;) {
    // Uses lstat, so a symbolic link counts by the device it sits on and not by its target's. If
    // /home/u/Trash does not exist yet, the loop goes on to /home/u and answers with that folder's
    // device.
    struct stat info;
    if (lstat(path.value().c_str(), &info) == 0) {
      *device = info.st_dev;
      return true;
    }
    const base::FilePath parent = path.DirName();
    // A path that is its own parent is the top; without this test the loop would never end.
    if (parent == path)
      return false;
    path = parent;
  }
}

// Any doubt means no: an unknown trash folder or a device that cannot be found makes the item one
// for permanent deletion.
bool CanRecycle(const std::string& path) {
  dev_t item_device = 0;
  dev_t trash_device = 0;
  const base::FilePath trash = TrashFolderPath();
  return !trash.empty() && DeviceOf(base::FilePath(path), &item_device) &&
         DeviceOf(trash, &trash_device) && item_device == trash_device;
}

}  // namespace

HRESULT FileOperation::SetOperationFlags(DWORD flags) {
  flags_ = flags;
  return S_OK;
}

HRESULT FileOperation::DeleteItem(std::shared_ptr<ShellItem> item,
                                  std::shared_ptr<FileOperationProgressSink> sink) {
  if (!item)
    return E_INVALIDARG;
  deletions_.push_back({std::move(item), std::move(sink)});
  return S_OK;
}

HRESULT FileOperation::PerformOperations() {
  const bool recycle = (flags_ & FOFX_RECYCLEONDELETE) != 0;
  for (const Deletion& deletion : deletions_) {
    const std::string path = base::UTF16ToUTF8(deletion.item->path());
    // Decided per item, so one pass can recycle some items and permanently delete others on
    // another file system.
    const DWORD flags = recycle && CanRecycle(path) ? TSF_DELETE_RECYCLE_IF_POSSIBLE : 0;
    if (deletion.sink && FAILED(deletion.sink->PreDeleteItem(flags, *deletion.item))) {
      aborted_ = true;
      break;
    }
    if (flags & TSF_DELETE_RECYCLE_IF_POSSIBLE) {
      std::string error;
      // A failed move does not fall back to deletion, because the sink was told that this item
      // would be recycled.
      if (!MoveToTrash(base::FilePath(path), &error))
        return E_FAIL;
    } else {
      std::error_code error;
      // remove_all returns the number of entries removed and gives 0 without an error for a path
      // that does not exist, so an item that is already gone also ends in E_FAIL. It removes a
      // symbolic link itself, not its target.
      if (std::filesystem::remove_all(path, error) == 0 || error)
        return E_FAIL;
    }
  }
  deletions_.clear();
  return S_OK;
}

// Answers false until a sink has refused an item.
HRESULT FileOperation::GetAnyOperationsAborted(bool* aborted) const {
  *aborted = aborted_;
  return S_OK;
}

HRESULT CreateFileOperation(uint32_t class_context, std::unique_ptr<FileOperation>* operation) {
  // The check concerns the calling thread, and the output is written only on success.
  if (CurrentApartment() == Apartment::kNone)
    return CO_E_NOTINITIALIZED;
  *operation = std::make_unique<FileOperation>();
  return S_OK;
}

}  // namespace winsys
