/*
 * Owns at most one registry handle and passes reads, writes and deletions on to the registry
 * through it. Create, Open and OpenKey replace the handle, and the destructor closes the last one.
 * Value names and sub-key paths are relative to the held key, so one of the three has to succeed
 * before the other calls are of use.
 */
#include "src/platform_win/registry_key.h"

namespace brindlex {

RegistryKey::~RegistryKey() {
  Close();
}

winsys::LSTATUS RegistryKey::Create(winsys::HKEY root,
                                    std::u16string_view path,
                                    winsys::REGSAM access) {
  Close();
  return winsys::RegCreateKeyExW(root, path, access, &key_);
}

winsys::LSTATUS RegistryKey::Open(winsys::HKEY root,
                                  std::u16string_view path,
                                  winsys::REGSAM access) {
  Close();
  return winsys::RegOpenKeyExW(root, path, access, &key_);
}

winsys::LSTATUS RegistryKey::OpenKey(std::u16string_view path, winsys::REGSAM access) {
  winsys::HKEY sub_key = nullptr;
  // The path is relative to the key still held, so the sub-key is opened before Close. The old key
  // is given up even when this fails: afterwards the object no longer holds the parent.
  const winsys::LSTATUS status = winsys::RegOpenKeyExW(key_, path, access, &sub_key);
  Close();
  key_ = sub_key;
  return status;
}

void RegistryKey::Close() {
  if (key_)
    winsys::RegCloseKey(key_);
  // Reset so that a second Close, or the destructor after an explicit one, does not close the
  // handle twice.
  key_ = nullptr;
}

bool RegistryKey::HasValue(std::u16string_view name) const {
  return winsys::RegQueryValueExW(key_, name, nullptr, nullptr, nullptr) == winsys::ERROR_SUCCESS;
}

bool RegistryKey::ReadText(std::u16string_view name, std::u16string* text) const {
  winsys::DWORD type = winsys::REG_NONE;
  winsys::DWORD size = 0;
  // The first query fetches only type and size, and the second fills a buffer of that size. If the
  // value grows in between, the second query fails and the result is false; `text` is written only
  // on success.
  if (winsys::RegQueryValueExW(key_, name, &type, nullptr, &size) != winsys::ERROR_SUCCESS ||
      type != winsys::REG_SZ) {
    return false;
  }
  std::vector<uint8_t> data(size);
  if (winsys::RegQueryValueExW(key_, name, nullptr, data.data(), &size) != winsys::ERROR_SUCCESS)
    return false;
  *text = winsys::RegStringFromData(data.data(), size);
  return true;
}

bool RegistryKey::ReadBytes(std::u16string_view name,
                            size_t max_size,
                            winsys::DWORD* type,
                            std::vector<uint8_t>* data) const {
  // The buffer starts at full length and shrinks to the bytes read. On failure it keeps max_size
  // bytes, so callers must check the result before using `data`.
  data->assign(max_size, 0);
  winsys::DWORD size = static_cast<winsys::DWORD>(max_size);
  if (winsys::RegQueryValueExW(key_, name, type, data->data(), &size) != winsys::ERROR_SUCCESS)
    return false;
  data->resize(size);
  return true;
}

winsys::LSTATUS RegistryKey::WriteText(std::u16string_view name, std::u16string_view text) {
  // Stored as REG_SZ, the one type that ReadText accepts.
  return WriteBytes(name, winsys::REG_SZ, winsys::RegStringData(text));
}

winsys::LSTATUS RegistryKey::WriteBytes(std::u16string_view name,
                                        winsys::DWORD type,
                                        const std::vector<uint8_t>& data) {
  return winsys::RegSetValueExW(key_, name, type, data.data(),
                                static_cast<winsys::DWORD>(data.size()));
}

winsys::LSTATUS RegistryKey::DeleteValue(std::u16string_view name) {
  return winsys::RegDeleteValueW(key_, name);
}

winsys::LSTATUS RegistryKey::DeleteTree(std::u16string_view path) {
  // Takes the sub-keys along, where DeleteKey fails on a key that still has some.
  return winsys::RegDeleteTreeW(key_, path);
}

winsys::LSTATUS RegistryKey::DeleteKey(std::u16string_view path) {
  // Values do not stop this deletion; they go with the key. A caller that wants to spare them has
  // to check IsEmpty first.
  return winsys::RegDeleteKeyW(key_, path);
}

std::vector<std::u16string> RegistryKey::ValueNames() const {
  std::vector<std::u16string> names;
  std::u16string name;
  // Stops at the first status other than success, be it the end of the list or an error.
  // Collecting the names first lets a caller delete values afterwards without shifting the indexes
  // of a running enumeration.
  for (winsys::DWORD index = 0; winsys::RegEnumValueW(key_, index, &name, nullptr, nullptr,
                                                      nullptr) == winsys::ERROR_SUCCESS;
       ++index) {
    names.push_back(name);
  }
  return names;
}

bool RegistryKey::IsEmpty() const {
  winsys::DWORD sub_keys = 0;
  winsys::DWORD values = 0;
  // A failed query counts as not empty, so a key that cannot be examined is not taken for one that
  // may be deleted.
  return winsys::RegQueryInfoKeyW(key_, &sub_keys, &values) == winsys::ERROR_SUCCESS &&
         sub_keys == 0 && values == 0;
}

}  // namespace brindlex
