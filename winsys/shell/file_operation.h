// The shell's file operation object (IFileOperation), for deleting items to the recycle bin: the
// caller queues deletions, each with a progress sink, and performs them.
//
// With FOFX_RECYCLEONDELETE an item goes to the trash (trash.h). Before each item the sink's
// PreDeleteItem hears the item and the flags of its deletion: TSF_DELETE_RECYCLE_IF_POSSIBLE when
// the item can go to the trash (it is on the trash's file system), none when it could only be
// deleted for good. A sink that answers a failure aborts the whole operation: that item and every
// later one stay where they are. Without FOFX_RECYCLEONDELETE items are deleted for good.
//
// Answers: CreateFileOperation needs a thread in an apartment (CO_E_NOTINITIALIZED otherwise).
// PerformOperations: S_OK when every item was handled or the operation was aborted (which
// GetAnyOperationsAborted then reports); E_FAIL when an item could not be moved or deleted.
// DeleteItem without an item: E_INVALIDARG.
//
// Threading: an object is used on the thread that made it.
#ifndef WINSYS_SHELL_FILE_OPERATION_H_
#define WINSYS_SHELL_FILE_OPERATION_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "winsys/com/hresult.h"
#include "winsys/kernel/handle.h"
#include "winsys/shell/shell_item.h"

namespace winsys {

inline constexpr DWORD FOF_NO_UI = 0x614;
inline constexpr DWORD FOFX_ADDUNDORECORD = 0x20000000;
inline constexpr DWORD FOFX_SHOWELEVATIONPROMPT = 0x00040000;
inline constexpr DWORD FOFX_RECYCLEONDELETE = 0x00080000;
inline constexpr DWORD TSF_DELETE_RECYCLE_IF_POSSIBLE = 0x80;

// IFileOperationProgressSink; only the notification that decides anything is modelled.
class FileOperationProgressSink {
 public:
  virtual ~FileOperationProgressSink() = default;
  virtual HRESULT PreDeleteItem(DWORD flags, const ShellItem& item) = 0;
};

class FileOperation {
 public:
  HRESULT SetOperationFlags(DWORD flags);
  HRESULT DeleteItem(std::shared_ptr<ShellItem> item,
                     std::shared_ptr<FileOperationProgressSink> sink);
  HRESULT PerformOperations();
  HRESULT GetAnyOperationsAborted(bool* aborted) const;

 private:
  struct Deletion {
    std::shared_ptr<ShellItem> item;
    std::shared_ptr<FileOperationProgressSink> sink;
  };

  DWORD flags_ = 0;
  std::vector<Deletion> deletions_;
  bool aborted_ = false;
};

HRESULT CreateFileOperation(uint32_t class_context, std::unique_ptr<FileOperation>* operation);

}  // namespace winsys

#endif  // WINSYS_SHELL_FILE_OPERATION_H_
