/*
 * Makes items from paths and hands out their names. SHCreateItemFromParsingName checks that the
 * path exists once, at creation; an item then keeps its path unchanged and does not look at the
 * disk again.
 */
#include "winsys/shell/shell_item.h"

#include <sys/stat.h>

#include "engine/base/utf_string_conversions.h"
#include "winsys/com/task_memory.h"
#include "winsys/kernel/handle.h"

namespace winsys {

HRESULT ShellItem::GetDisplayName(SIGDN form, char16_t** name) const {
  if (form != SIGDN_FILESYSPATH || !name)
    return E_INVALIDARG;
  *name = CoTaskMemStringCopy(path_);
  // A null copy means the allocation failed.
  return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT ShellItemArray::GetCount(uint32_t* count) const {
  *count = static_cast<uint32_t>(items_.size());
  return S_OK;
}

HRESULT ShellItemArray::GetItemAt(uint32_t index, std::shared_ptr<ShellItem>* item) const {
  if (index >= items_.size())
    return E_INVALIDARG;
  *item = items_[index];
  return S_OK;
}

HRESULT SHCreateItemFromParsingName(std::u16string_view path,
                                    void* bind_context,
                                    std::shared_ptr<ShellItem>* item) {
  if (path.empty() || path.front() != u'/')
    return E_INVALIDARG;
  std::u16string parsed(path);
  // "/a//" becomes "/a", while the size test keeps "/" whole.
  while (parsed.size() > 1 && parsed.back() == u'/')
    parsed.pop_back();
  struct stat info;
  // stat follows symbolic links, so a dangling link is not found. Any other failure, such as a
  // folder that may not be searched, gets the same answer.
  if (stat(base::UTF16ToUTF8(parsed).c_str(), &info) != 0)
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  *item = std::make_shared<ShellItem>(std::move(parsed));
  return S_OK;
}

}  // namespace winsys
