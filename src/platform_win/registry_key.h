// A registry key held open for the length of a scope, with the value reads and writes that the
// platform layer makes.
//
// Threading: the thread that made it.
#ifndef SRC_PLATFORM_WIN_REGISTRY_KEY_H_
#define SRC_PLATFORM_WIN_REGISTRY_KEY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "winsys/registry/registry.h"

namespace brindlex {

class RegistryKey {
 public:
  RegistryKey() = default;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey();

  // Each closes the key held before; the result is the registry's.
  winsys::LSTATUS Create(winsys::HKEY root, std::u16string_view path, winsys::REGSAM access);
  winsys::LSTATUS Open(winsys::HKEY root, std::u16string_view path, winsys::REGSAM access);
  // Opens `path` below this key.
  winsys::LSTATUS OpenKey(std::u16string_view path, winsys::REGSAM access);
  void Close();
  bool Valid() const { return key_ != nullptr; }

  bool HasValue(std::u16string_view name) const;
  // A REG_SZ value; false for a missing value or one of another type.
  bool ReadText(std::u16string_view name, std::u16string* text) const;
  // Up to `max_size` bytes of a value of any type.
  bool ReadBytes(std::u16string_view name,
                 size_t max_size,
                 winsys::DWORD* type,
                 std::vector<uint8_t>* data) const;
  winsys::LSTATUS WriteText(std::u16string_view name, std::u16string_view text);
  winsys::LSTATUS WriteBytes(std::u16string_view name,
                             winsys::DWORD type,
                             const std::vector<uint8_t>& data);
  winsys::LSTATUS DeleteValue(std::u16string_view name);
  winsys::LSTATUS DeleteTree(std::u16string_view path);
  winsys::LSTATUS DeleteKey(std::u16string_view path);
  // The value names in enumeration order.
  std::vector<std::u16string> ValueNames() const;
  // Whether the key has neither values nor sub-keys.
  bool IsEmpty() const;

 private:
  winsys::HKEY key_ = nullptr;
};

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_REGISTRY_KEY_H_
