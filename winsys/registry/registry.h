// The registry: a tree of keys per hive, each key with named, typed values.
//
// The model keeps two hives in memory for the life of the process: the current user's
// (HKEY_CURRENT_USER) and the machine's (HKEY_LOCAL_MACHINE). Nothing is read from or written to
// disk, so every process starts with both hives empty; tests fill the machine's hive, or let it
// be written, through winsys/testing/registry_testing.h.
//
// Answers, as the platform's registry functions give them:
// - Key and value names keep their letter case but are found without regard to the case of
//   ASCII letters. A sub-key path is names joined by '\'; "." and ".." are plain names, as they
//   are to the platform. A path with an empty name (a leading, trailing or doubled '\'), or a name
//   of more than kMaxKeyNameLength characters: ERROR_BAD_PATHNAME.
// - HKEY_CLASSES_ROOT is the merged view of the classes under "Software\Classes" of the user's
//   hive over the machine's: a key is found in the user's hive first. It opens for reading only;
//   asking it for write access gives ERROR_ACCESS_DENIED.
// - The machine's hive belongs to the administrator: opening or creating one of its keys with
//   write access gives ERROR_ACCESS_DENIED unless a test lets it be written.
// - Opening a missing key gives ERROR_FILE_NOT_FOUND; RegCreateKeyExW makes it and every missing
//   key above it. A handle is checked against the rights it was opened with (KEY_QUERY_VALUE to
//   read or enumerate values, KEY_SET_VALUE to write or delete them, KEY_ENUMERATE_SUB_KEYS to
//   list sub-keys; ERROR_ACCESS_DENIED otherwise). A handle to a key that was deleted answers
//   ERROR_KEY_DELETED; an unknown or closed handle ERROR_INVALID_HANDLE.
// - RegQueryValueExW and RegEnumValueW copy a value's bytes into the caller's buffer: a buffer
//   too small gives ERROR_MORE_DATA with the needed size; no buffer gives just the size. Values
//   are listed in the order they were first written; sub-keys in the order they were made.
// - RegDeleteKeyW deletes a key without sub-keys (ERROR_ACCESS_DENIED for one with sub-keys);
//   RegDeleteTreeW deletes a sub-key with everything below it, or, for an empty sub-key path,
//   every value and sub-key of the key itself.
//
// REG_SZ data is UTF-16 text with its terminating NUL (RegStringData, RegStringFromData).
//
// Threading: any thread; calls are serialised.
#ifndef WINSYS_REGISTRY_REGISTRY_H_
#define WINSYS_REGISTRY_REGISTRY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "winsys/kernel/handle.h"
#include "winsys/win_types.h"

namespace winsys {

// The system error code that a registry function returns: ERROR_SUCCESS when it worked.
using LSTATUS = int32_t;
using REGSAM = DWORD;

struct RegistryKeyHandle;
using HKEY = RegistryKeyHandle*;

HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(uintptr_t{0x80000000});
HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t{0x80000001});
HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t{0x80000002});

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

// RegCreateKeyExW's disposition.
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

inline constexpr DWORD ERROR_BAD_PATHNAME = 161;
inline constexpr DWORD ERROR_MORE_DATA = 234;
inline constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
inline constexpr DWORD ERROR_KEY_DELETED = 1018;

inline constexpr size_t kMaxKeyNameLength = 255;

LSTATUS RegCreateKeyExW(HKEY key,
                        std::u16string_view sub_key,
                        REGSAM access,
                        HKEY* result,
                        DWORD* disposition = nullptr);
LSTATUS RegOpenKeyExW(HKEY key, std::u16string_view sub_key, REGSAM access, HKEY* result);
// Closing a predefined root key does nothing and succeeds.
LSTATUS RegCloseKey(HKEY key);

LSTATUS RegSetValueExW(HKEY key,
                       std::u16string_view name,
                       DWORD type,
                       const uint8_t* data,
                       DWORD size);
// `type` and `data` may be null; `size` (in: the buffer's size, out: the value's) may be null
// only when `data` is.
LSTATUS RegQueryValueExW(HKEY key,
                         std::u16string_view name,
                         DWORD* type,
                         uint8_t* data,
                         DWORD* size);
LSTATUS RegDeleteValueW(HKEY key, std::u16string_view name);

LSTATUS RegDeleteKeyW(HKEY key, std::u16string_view sub_key);
LSTATUS RegDeleteTreeW(HKEY key, std::u16string_view sub_key);

// The value at `index` (from 0): ERROR_NO_MORE_ITEMS past the last.
LSTATUS RegEnumValueW(HKEY key,
                      DWORD index,
                      std::u16string* name,
                      DWORD* type,
                      uint8_t* data,
                      DWORD* size);
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, std::u16string* name);
LSTATUS RegQueryInfoKeyW(HKEY key, DWORD* sub_keys, DWORD* values);

// REG_SZ data: `text` and a terminating NUL, as bytes.
std::vector<uint8_t> RegStringData(std::u16string_view text);
// The text of REG_SZ data, up to its first NUL (an odd last byte is ignored).
std::u16string RegStringFromData(const uint8_t* data, size_t size);

}  // namespace winsys

#endif  // WINSYS_REGISTRY_REGISTRY_H_
