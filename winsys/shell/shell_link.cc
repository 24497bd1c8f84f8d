#include "winsys/shell/shell_link.h"

#include <utility>

#include "winsys/shell/shell_lists_state.h"

namespace winsys {

HRESULT ShellLink::SetPath(std::u16string_view path) {
  has_path_ = true;
  path_ = std::u16string(path);
  return S_OK;
}

HRESULT ShellLink::GetPath(std::u16string* path) const {
  if (!has_path_)
    return E_FAIL;
  *path = path_;
  return S_OK;
}

HRESULT ShellLink::SetArguments(std::u16string_view arguments) {
  arguments_ = std::u16string(arguments);
  return S_OK;
}

HRESULT ShellLink::GetArguments(std::u16string* arguments) const {
  *arguments = arguments_;
  return S_OK;
}

HRESULT ShellLink::SetWorkingDirectory(std::u16string_view directory) {
  working_directory_ = std::u16string(directory);
  return S_OK;
}

HRESULT ShellLink::GetWorkingDirectory(std::u16string* directory) const {
  *directory = working_directory_;
  return S_OK;
}

HRESULT ShellLink::SetDescription(std::u16string_view description) {
  if (description.size() > kMaxInfoTipLength)
    return E_INVALIDARG;
  description_ = std::u16string(description);
  return S_OK;
}

HRESULT ShellLink::GetDescription(std::u16string* description) const {
  *description = description_;
  return S_OK;
}

HRESULT ShellLink::SetIconLocation(std::u16string_view path, int index) {
  icon_path_ = std::u16string(path);
  icon_index_ = index;
  return S_OK;
}

HRESULT ShellLink::GetIconLocation(std::u16string* path, int* index) const {
  *path = icon_path_;
  *index = icon_index_;
  return S_OK;
}

HRESULT ShellLink::SetValue(PROPERTYKEY key, const PROPVARIANT& value) {
  switch (key) {
    case PKEY_Title:
      title_ = value;
      return S_OK;
    case PKEY_Link_Arguments:
      if (value.vt != VT_LPWSTR)
        return E_INVALIDARG;
      arguments_ = value.pwszVal;
      return S_OK;
    case PKEY_AppUserModel_IsDestListSeparator:
      separator_ = value;
      return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT ShellLink::GetValue(PROPERTYKEY key, PROPVARIANT* value) const {
  switch (key) {
    case PKEY_Title:
      *value = title_;
      return S_OK;
    case PKEY_Link_Arguments:
      *value = PROPVARIANT{VT_LPWSTR, false, arguments_};
      return S_OK;
    case PKEY_AppUserModel_IsDestListSeparator:
      *value = separator_;
      return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT ShellLink::Commit() {
  return S_OK;
}

HRESULT CreateShellLink(std::shared_ptr<ShellLink>* link) {
  if (!ShellListsAvailable())
    return REGDB_E_CLASSNOTREG;
  *link = std::make_shared<ShellLink>();
  return S_OK;
}

HRESULT ObjectCollection::AddObject(ShellObject object) {
  if (!object.item && !object.link)
    return E_POINTER;
  objects_.push_back(std::move(object));
  return S_OK;
}

HRESULT ObjectCollection::GetCount(uint32_t* count) const {
  *count = static_cast<uint32_t>(objects_.size());
  return S_OK;
}

HRESULT ObjectCollection::GetAt(uint32_t index, ShellObject* object) const {
  if (index >= objects_.size())
    return E_INVALIDARG;
  *object = objects_[index];
  return S_OK;
}

HRESULT CreateObjectCollection(std::unique_ptr<ObjectCollection>* collection) {
  if (!ShellListsAvailable())
    return REGDB_E_CLASSNOTREG;
  *collection = std::make_unique<ObjectCollection>();
  return S_OK;
}

}  // namespace winsys
