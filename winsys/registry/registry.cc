/*
 * Models the registry in memory as two trees of keys, one for the user and one for the machine,
 * with a table of the open handles. Calls take the one registry lock, resolve the handle to a key,
 * check rights and then read or change the tree; the helpers in the unnamed namespace expect that
 * lock to be held already. HKEY_CLASSES_ROOT has no tree and is looked up in the other two.
 * Deleted keys are marked as well as unlinked, so handles still open on them get an error instead
 * of stale data.
 */
#include "winsys/registry/registry.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "engine/base/lock.h"
#include "winsys/testing/registry_testing.h"

// An empty base for OpenKey: callers hold a pointer to it and see nothing of the key or rights
// behind it.
struct winsys::RegistryKeyHandle {};

namespace winsys {

namespace {

struct Value {
  DWORD type = REG_NONE;
  std::vector<uint8_t> data;
};

// The parent owns its sub-keys through `sub_keys`, while `parent` is a plain pointer that is null
// for a hive's root. An open handle can keep a deleted key alive after its parent is gone, so
// `parent` may be followed only while `deleted` is false. Both vectors keep insertion order, which
// the enumeration indexes count by.
struct Key {
  std::u16string name;
  Key* parent = nullptr;
  bool deleted = false;
  std::vector<std::pair<std::u16string, Value>> values;
  std::vector<std::shared_ptr<Key>> sub_keys;
};

// An open key: what it names and the rights it was opened with.
struct OpenKey : RegistryKeyHandle {
  std::shared_ptr<Key> key;
  REGSAM access = 0;
};

// Folds ASCII letters only: "SOFTWARE" and "Software" are the same name, but names that differ in
// the case of an accented letter stay distinct.
char16_t FoldCase(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

// `lock` guards everything here, including the keys reachable from both roots.
struct Registry {
  base::Lock lock;
  std::shared_ptr<Key> user = std::make_shared<Key>();
  std::shared_ptr<Key> machine = std::make_shared<Key>();
  bool machine_writable = false;
  // Every handle given out and not closed, so that a stray value is refused, not followed.
  std::map<RegistryKeyHandle*, std::unique_ptr<OpenKey>> handles;
};

// Never destroyed, so registry calls made during process exit still find it.
Registry& State() {
  static Registry* const registry = new Registry;
  return *registry;
}

constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
constexpr std::u16string_view kClassesPath = u"Software\\Classes";

// Cuts a path at its backslashes: "A\B" gives "A" and "B", and an empty path gives no names,
// meaning the key itself. A leading, doubled or trailing backslash yields an empty name and is
// refused. The views point into `path`, which must outlive them.
bool SplitPath(std::u16string_view path, std::vector<std::u16string_view>* names) {
  names->clear();
  if (path.empty())
    return true;
  size_t start = 0;
  while (true) {
    const size_t end = path.find(u'\\', start);
    const std::u16string_view name =
        path.substr(start, end == std::u16string_view::npos ? path.npos : end - start);
    if (name.empty() || name.size() > kMaxKeyNameLength)
      return false;
    names->push_back(name);
    if (end == std::u16string_view::npos)
      return true;
    start = end + 1;
  }
}

std::shared_ptr<Key> SharedChild(Key* key, std::u16string_view name) {
  for (const auto& child : key->sub_keys) {
    if (SameName(child->name, name))
      return child;
  }
  return nullptr;
}

// Follows `names` from `key`; makes the missing keys when `create`. Null when one is missing.
std::shared_ptr<Key> Walk(std::shared_ptr<Key> key,
                          const std::vector<std::u16string_view>& names,
                          bool create,
                          bool* created) {
  for (std::u16string_view name : names) {
    std::shared_ptr<Key> child = SharedChild(key.get(), name);
    if (!child) {
      if (!create)
        return nullptr;
      child = std::make_shared<Key>();
      child->name = std::u16string(name);
      child->parent = key.get();
      key->sub_keys.push_back(child);
      // Set when at least one key on the path was missing; a missing key means all those below it
      // are made too, the last one included.
      if (created)
        *created = true;
    }
    key = std::move(child);
  }
  return key;
}

// The key a handle names, the root a predefined handle names (null for HKEY_CLASSES_ROOT, which
// has no key of its own), or an error.
struct Resolved {
  LSTATUS status = ERROR_SUCCESS;
  std::shared_ptr<Key> key;
  bool classes_root = false;
  bool machine = false;
  REGSAM access = KEY_ALL_ACCESS;
};

// Climbs to the root, so each `parent` on the way must still be alive; Resolve rules out deleted
// keys first.
bool IsInMachineHive(Registry& registry, const Key* key) {
  while (key->parent)
    key = key->parent;
  return key == registry.machine.get();
}

// Predefined handles are compared first, since they have no entry in the table. They carry every
// right, apart from HKEY_CLASSES_ROOT, which is read-only and leaves `key` null.
Resolved Resolve(Registry& registry, HKEY handle) {
  Resolved resolved;
  if (handle == HKEY_CURRENT_USER) {
    resolved.key = registry.user;
  } else if (handle == HKEY_LOCAL_MACHINE) {
    resolved.key = registry.machine;
    resolved.machine = true;
  } else if (handle == HKEY_CLASSES_ROOT) {
    resolved.classes_root = true;
    resolved.access = KEY_READ;
  } else {
    // The handle is only compared as a pointer until the table confirms it, so a closed or made-up
    // one is never dereferenced.
    auto it = registry.handles.find(handle);
    if (it == registry.handles.end()) {
      resolved.status = ERROR_INVALID_HANDLE;
      return resolved;
    }
    resolved.key = it->second->key;
    resolved.access = it->second->access;
    // Must come before the hive check below, which follows parent pointers that may dangle once a
    // key is deleted.
    if (resolved.key->deleted) {
      resolved.status = ERROR_KEY_DELETED;
      return resolved;
    }
    resolved.machine = IsInMachineHive(registry, resolved.key.get());
  }
  return resolved;
}

HKEY NewHandle(Registry& registry, std::shared_ptr<Key> key, REGSAM access) {
  auto open = std::make_unique<OpenKey>();
  open->key = std::move(key);
  open->access = access;
  // Taken before the move below empties `open`. The table owns the record as an OpenKey, so
  // erasing the entry destroys it with its real type and drops its hold on the key.
  HKEY handle = open.get();
  registry.handles.emplace(handle, std::move(open));
  return handle;
}

// Shared path of create and open. The path and the rights are checked before Walk runs, so a
// refused create leaves no half-made keys behind. On any failure after the null check `*result`
// stays null.
LSTATUS OpenOrCreate(HKEY parent,
                     std::u16string_view sub_key,
                     REGSAM access,
                     bool create,
                     HKEY* result,
                     DWORD* disposition) {
  if (!result)
    return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Registry& registry = State();
  base::AutoLock hold(registry.lock);
  Resolved from = Resolve(registry, parent);
  if (from.status != ERROR_SUCCESS)
    return from.status;
  std::vector<std::u16string_view> names;
  if (!SplitPath(sub_key, &names))
    return ERROR_BAD_PATHNAME;
  // Asking for a write right counts as writing even when nothing is created, so a read-only
  // machine hive refuses it at open time.
  const bool wants_write = create || (access & kWriteRights);
  std::shared_ptr<Key> key;
  bool created = false;
  if (from.classes_root) {
    if (wants_write)
      return ERROR_ACCESS_DENIED;
    std::vector<std::u16string_view> path;
    SplitPath(kClassesPath, &path);
    path.insert(path.end(), names.begin(), names.end());
    // The user's classes win over the machine's, decided for the whole path and not key by key:
    // ".txt" is tried as Software\Classes\.txt in the user hive, and in the machine hive only if
    // that is missing.
    key = Walk(registry.user, path, false, nullptr);
    if (!key)
      key = Walk(registry.machine, path, false, nullptr);
    if (!key)
      return ERROR_FILE_NOT_FOUND;
  } else {
    if (from.machine && wants_write && !registry.machine_writable)
      return ERROR_ACCESS_DENIED;
    // With no names the call just opens the key again, which needs no right to create.
    if (create && !(from.access & KEY_CREATE_SUB_KEY) && !names.empty())
      return ERROR_ACCESS_DENIED;
    key = Walk(from.key, names, create, &created);
    if (!key)
      return ERROR_FILE_NOT_FOUND;
  }
  if (disposition)
    *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = NewHandle(registry, std::move(key), access);
  return ERROR_SUCCESS;
}

// The key behind an open handle with `right`, or an error.
LSTATUS KeyWithRight(Registry& registry, HKEY handle, REGSAM right, std::shared_ptr<Key>* key) {
  Resolved resolved = Resolve(registry, handle);
  if (resolved.status != ERROR_SUCCESS)
    return resolved.status;
  if (resolved.classes_root)
    return right & kWriteRights ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE;
  // All bits of `right` must be held, not just one of them.
  if ((resolved.access & right) != right)
    return ERROR_ACCESS_DENIED;
  // Checked on each use as well as at open, because the hive can be made read-only while a
  // writable handle is out.
  if (resolved.machine && (right & kWriteRights) && !registry.machine_writable)
    return ERROR_ACCESS_DENIED;
  *key = std::move(resolved.key);
  return ERROR_SUCCESS;
}

// Without `data` this is a size query. With it, `*size` goes in as the room and comes out as the
// full size, even on failure: 8 stored bytes and room for 4 give ERROR_MORE_DATA, `*size` 8 and an
// untouched buffer.
LSTATUS CopyOut(const Value& value, DWORD* type, uint8_t* data, DWORD* size) {
  if (type)
    *type = value.type;
  if (!data) {
    if (size)
      *size = static_cast<DWORD>(value.data.size());
    return ERROR_SUCCESS;
  }
  if (!size)
    return ERROR_INVALID_PARAMETER;
  const DWORD room = *size;
  *size = static_cast<DWORD>(value.data.size());
  if (room < value.data.size())
    return ERROR_MORE_DATA;
  // An empty vector may have a null data pointer, which memcpy must not be given.
  if (!value.data.empty())
    std::memcpy(data, value.data.data(), value.data.size());
  return ERROR_SUCCESS;
}

// Marks the whole subtree, because a handle may be open on any key in it and Resolve looks only at
// the flag of the key it names.
void MarkDeleted(Key* key) {
  key->deleted = true;
  for (const auto& child : key->sub_keys)
    MarkDeleted(child.get());
}

// The key must have a parent, so never pass a hive's root. The caller should hold a shared pointer
// to it, as erasing the entry may drop the last other owner.
void Unlink(Key* key) {
  MarkDeleted(key);
  auto& siblings = key->parent->sub_keys;
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                [key](const auto& sibling) { return sibling.get() == key; }),
                 siblings.end());
}

}  // namespace

LSTATUS RegCreateKeyExW(HKEY key,
                        std::u16string_view sub_key,
                        REGSAM access,
                        HKEY* result,
                        DWORD* disposition) {
  return OpenOrCreate(key, sub_key, access, /*create=*/true, result, disposition);
}

LSTATUS RegOpenKeyExW(HKEY key, std::u16string_view sub_key, REGSAM access, HKEY* result) {
  return OpenOrCreate(key, sub_key, access, /*create=*/false, result, nullptr);
}

LSTATUS RegCloseKey(HKEY key) {
  // Predefined handles were never handed out by the table, so closing them does nothing and
  // succeeds.
  if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
    return ERROR_SUCCESS;
  Registry& registry = State();
  base::AutoLock hold(registry.lock);
  return registry.handles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueExW(HKEY handle,
                       std::u16string_view name,
                       DWORD type,
                       const uint8_t* data,
                       DWORD size) {
  // Null data is accepted with size 0 and stores an empty value.
  if (size && !data)
    return ERROR_INVALID_PARAMETER;
  Registry& registry = State();
  base::AutoLock hold(registry.lock);
  std::shared_ptr<Key> key;
  if (LSTATUS status = KeyWithRight(registry, handle, KEY_SET_VALUE, &key))
    return status;
  Value value{type, std::vector<uint8_t>(data, data + size)};
  for (auto& [existing, stored] : key->values) {
    if (SameName(existing, name)) {
      // Replaces type and data in place: the value keeps its enumeration index and the spelling of
      // its name from when it was first set.
      stored = std::move(value);
      return ERROR_SUCCESS;
    }
  }
  key->values.emplace_back(std::u16string(name), std::move(value));
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY handle,
                         std::u16string_view name,
                         DWORD* type,
                         uint8_t* data,
                         DWORD* size) {
  Registry& registry = State();
  base::AutoLock hold(registry.lock);
  std::shared_ptr<Key> key;
  if (LSTATUS status = KeyWithRight(registry, handle, KEY_QUERY_VALUE, &key))
    return status;
  for (const auto& [existing, value] : key->values) {
    if (SameName(existing, name))
      return CopyOut(value, type, data, size);
  }
  return ERROR_FILE_NOT_FOUND;
}

LSTATUS RegDeleteValueW(HKEY handle, std::u16string_view name) {
  Registry& registry = State();
  base::AutoLock hold(registry.lock);
  std::shared_ptr<Key> key;
  if (LSTATUS status = KeyWithRight(registry, handle, KEY_SET_VALUE, &key))
    return status;
  auto it = std::find_if(key->values.begin(), key->values.end(),
                         [name](const auto& value) { return SameName(value.first, name); });
  if (it == key->values.end())
    return ERROR_FILE_NOT_FOUND;
  // Later values move down by one, so a loop that deletes while it enumerates upwards would skip
  // some.
  key->values.erase(it);
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteKeyW(HKEY handle, std::u16string_view sub_key) {
  Registry& registry = State();
  base::AutoLock hold(registry.lock);
  std::vector<std::u16string_view> names;
  // An empty path is refused here, so `names` has at least one entry and Unlink never meets a
  // hive's root.
  if (sub_key.empty() || !SplitPath(sub_key, &names))
    return ERROR_BAD_PATHNAME;
  std::shared_ptr<Key> key;
  // Deleting needs no right on the parent's handle beyond its being open, as on the platform;
  // the machine's hive still belongs to the administrator.
  Resolved from = Resolve(registry, handle);
  if (from.status != ERROR_SUCCESS)
    return from.status;
  if (from.classes_root || (from.machine && !registry.machine_writable))
    return ERROR_ACCESS_DENIED;
  key = Walk(from.key, names, false, nullptr);
  if (!key)
    return ERROR_FILE_NOT_FOUND;
  // Only a key without sub-keys can go this way; RegDeleteTreeW removes whole branches.
  if (!key->sub_keys.empty())
    return ERROR_ACCESS_DENIED;
  Unlink(key.get());
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteTreeW(HKEY handle, std::u16string_view sub_key) {
  Registry& registry = State();
  base::AutoLock hold(registry.lock);
  std::vector<std::u16string_view> names;
  if (!SplitPath(sub_key, &names))
    return ERROR_BAD_PATHNAME;
  std::shared_ptr<Key> key;
  if (LSTATUS status = KeyWithRight(registry, handle, KEY_SET_VALUE, &key))
    return status;
  key = Walk(key, names, false, nullptr);
  if (!key)
    return ERROR_FILE_NOT_FOUND;
  // A named key goes together with all below it. With an empty path the handle's own key stays,
  // open and usable, and only its contents are removed; this also covers the roots, which have no
  // parent to be unlinked from.
  if (!names.empty()) {
    Unlink(key.get());
    return ERROR_SUCCESS;
  }
  // Marked before the clear, which drops the tree's hold on them, so handles open below here
  // answer ERROR_KEY_DELETED.
  for (const auto& child : key->sub_keys)
    MarkDeleted(child.get());
  key->sub_keys.clear();
  key->values.clear();
  return ERROR_SUCCESS;
}

LSTATUS RegEnumValueW(HKEY handle,
                      DWORD index,
                      std::u16string* name,
                      DWORD* type,
                      uint8_t* data,
                      DWORD* size) {
  Registry& registry = State();
  base::AutoLock hold(registry.lock);
  std::shared_ptr<Key> key;
  if (LSTATUS status = KeyWithRight(registry, handle, KEY_QUERY_VALUE, &key))
    return status;
  if (index >= key->values.size())
    return ERROR_NO_MORE_ITEMS;
  // Written before the data is copied, so the caller has the name even when CopyOut answers
  // ERROR_MORE_DATA.
  if (name)
    *name = key->values[index].first;
  return CopyOut(key->values[index].second, type, data, size);
}

// The index counts the sub-keys as they stand at this call; the lock is not held between calls, so
// adding or deleting keys can shift it.
LSTATUS RegEnumKeyExW(HKEY handle, DWORD index, std::u16string* name) {
  Registry& registry = State();
  base::AutoLock hold(registry.lock);
  std::shared_ptr<Key> key;
  if (LSTATUS status = KeyWithRight(registry, handle, KEY_ENUMERATE_SUB_KEYS, &key))
    return status;
  if (index >= key->sub_keys.size())
    return ERROR_NO_MORE_ITEMS;
  if (name)
    *name = key->sub_keys[index]->name;
  return ERROR_SUCCESS;
}

LSTATUS RegQueryInfoKeyW(HKEY handle, DWORD* sub_keys, DWORD* values) {
  Registry& registry = State();
  base::AutoLock hold(registry.lock);
  std::shared_ptr<Key> key;
  if (LSTATUS status = KeyWithRight(registry, handle, KEY_QUERY_VALUE, &key))
    return status;
  if (sub_keys)
    *sub_keys = static_cast<DWORD>(key->sub_keys.size());
  if (values)
    *values = static_cast<DWORD>(key->values.size());
  return ERROR_SUCCESS;
}

std::vector<uint8_t> RegStringData(std::u16string_view text) {
  // One unit more than the text, left at zero as the terminating NUL: "ab" takes 6 bytes.
  std::vector<uint8_t> data((text.size() + 1) * sizeof(char16_t), 0);
  std::memcpy(data.data(), text.data(), text.size() * sizeof(char16_t));
  return data;
}

std::u16string RegStringFromData(const uint8_t* data, size_t size) {
  // Rounds down to whole units, so 5 bytes give 2 units and the odd byte is dropped.
  std::u16string text(size / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), data, text.size() * sizeof(char16_t));
  // Cuts at the first NUL; without one, find answers npos and the whole text is kept.
  return text.substr(0, text.find(u'\0'));
}

namespace testing {

void ResetRegistry() {
  Registry& registry = State();
  base::AutoLock hold(registry.lock);
  for (std::shared_ptr<Key>* hive : {&registry.user, &registry.machine}) {
    // Handles from before the reset stay in the table but now answer ERROR_KEY_DELETED, and they
    // can still be closed.
    MarkDeleted(hive->get());
    *hive = std::make_shared<Key>();
  }
}

void SetMachineHiveWritable(bool writable) {
  Registry& registry = State();
  base::AutoLock hold(registry.lock);
  registry.machine_writable = writable;
}

}  // namespace testing

}  // namespace winsys
