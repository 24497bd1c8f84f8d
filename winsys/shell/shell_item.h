// Shell items: the shell's objects for files and folders, made from a parsing name (a path).
//
// Answers:
// - SHCreateItemFromParsingName: S_OK and an item for an absolute path of an existing file or
//   folder (the path as given, without a trailing separator except for the root);
//   HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a path that does not exist, E_INVALIDARG for an
//   empty or relative one. The bind context is not modelled (pass null).
// - ShellItem::GetDisplayName(SIGDN_FILESYSPATH): the item's path, from the task allocator (the
//   caller frees it with CoTaskMemFree); other forms: E_INVALIDARG.
// - ShellItemArray: the items a dialog chose, in order; GetItemAt past the end: E_INVALIDARG.
//
// Ownership: items are shared; an array holds references on its items.
// Threading: any thread.
#ifndef WINSYS_SHELL_SHELL_ITEM_H_
#define WINSYS_SHELL_SHELL_ITEM_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "winsys/com/hresult.h"

namespace winsys {

using SIGDN = uint32_t;
inline constexpr SIGDN SIGDN_FILESYSPATH = 0x80058000;

class ShellItem {
 public:
  explicit ShellItem(std::u16string path) : path_(std::move(path)) {}

  HRESULT GetDisplayName(SIGDN form, char16_t** name) const;
  const std::u16string& path() const { return path_; }

 private:
  const std::u16string path_;
};

class ShellItemArray {
 public:
  explicit ShellItemArray(std::vector<std::shared_ptr<ShellItem>> items)
      : items_(std::move(items)) {}

  HRESULT GetCount(uint32_t* count) const;
  HRESULT GetItemAt(uint32_t index, std::shared_ptr<ShellItem>* item) const;

 private:
  const std::vector<std::shared_ptr<ShellItem>> items_;
};

HRESULT SHCreateItemFromParsingName(std::u16string_view path,
                                    void* bind_context,
                                    std::shared_ptr<ShellItem>* item);

}  // namespace winsys

#endif  // WINSYS_SHELL_SHELL_ITEM_H_
