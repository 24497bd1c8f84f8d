/*
 * Builds an application's jump list in two stages. A CustomDestinationList gathers categories in
 * its own pending list, and CommitList moves them into a process-wide map under the application's
 * id, replacing the list there. The id must be set before BeginList, and entries are taken only
 * until the commit or abort. Committed lists, removed destinations and the availability switch
 * share one state object and its lock, which the testing functions use too.
 */
#include "winsys/shell/destination_list.h"

#include <utility>

#include "engine/base/file_path.h"
#include "engine/base/utf_string_conversions.h"
#include "winsys/registry/registry.h"
#include "winsys/shell/shell_lists_state.h"
#include "winsys/testing/jump_list_testing.h"

namespace winsys {

// Never freed. The lock is not taken here: callers hold `state.lock` while they use the fields.
ShellListsState& ShellLists() {
  static ShellListsState* const state = new ShellListsState;
  return *state;
}

bool ShellListsAvailable() {
  ShellListsState& state = ShellLists();
  base::AutoLock hold(state.lock);
  return state.available;
}

namespace {

// The user's "show recently opened items" setting: on unless it is a DWORD 0.
bool TracksRecentDocuments() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kExplorerAdvancedKey, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS) {
    return true;
  }
  DWORD type = REG_NONE;
  uint32_t value = 1;
  // A value longer than these 4 bytes fails with ERROR_MORE_DATA, which counts as on, just as a
  // missing value does.
  DWORD size = sizeof(value);
  const LSTATUS status =
      RegQueryValueExW(key, kTrackDocsValueName, &type, reinterpret_cast<uint8_t*>(&value), &size);
  RegCloseKey(key);
  return status != ERROR_SUCCESS || type != REG_DWORD || value != 0;
}

// Whether some application is registered for the type of the file at `path`.
bool HasTypeRegistration(const std::u16string& path) {
  const std::string extension = base::FilePath(base::UTF16ToUTF8(path)).Extension();
  // An empty sub-key path names the classes root itself, so a file without an extension must be
  // turned away before the lookup.
  if (extension.empty())
    return false;
  HKEY key = nullptr;
  // Only the key's existence counts; no command is read from it.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, base::UTF8ToUTF16(extension), KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

}  // namespace

HRESULT CustomDestinationList::SetAppID(std::u16string_view id) {
  if (id.empty())
    return E_INVALIDARG;
  // CommitList files the pending list under the id set last, even if it was set after BeginList.
  app_id_ = std::u16string(id);
  return S_OK;
}

HRESULT CustomDestinationList::BeginList(UINT* min_slots, std::vector<ShellObject>* removed) {
  if (app_id_.empty() || pending_)
    return E_UNEXPECTED;
  // A present but empty list is what marks the list as begun; committing it at once stores an
  // empty list.
  pending_.emplace();
  if (min_slots)
    *min_slots = kDefaultMinSlots;
  if (removed) {
    ShellListsState& state = ShellLists();
    base::AutoLock hold(state.lock);
    auto it = state.removed.find(app_id_);
    *removed = it == state.removed.end() ? std::vector<ShellObject>() : it->second;
  }
  return S_OK;
}

HRESULT CustomDestinationList::AppendCategory(std::u16string_view name,
                                              const ObjectCollection& objects) {
  if (!pending_)
    return E_UNEXPECTED;
  if (name.empty())
    return E_INVALIDARG;
  // Only named categories depend on this setting; tasks and known categories are still accepted.
  if (!TracksRecentDocuments())
    return E_ACCESSDENIED;
  // All entries are checked before anything is added, so one unregistered file refuses the whole
  // category and leaves the pending list as it was. Entries without a file item pass unchecked.
  for (const ShellObject& object : objects.objects()) {
    if (object.item && !HasTypeRegistration(object.item->path()))
      return DESTS_E_NO_MATCHING_ASSOC_HANDLER;
  }
  pending_->push_back({std::u16string(name), 0, false, objects.objects()});
  return S_OK;
}

HRESULT CustomDestinationList::AppendKnownCategory(KNOWNDESTCATEGORY category) {
  if (!pending_)
    return E_UNEXPECTED;
  if (category != KDC_FREQUENT && category != KDC_RECENT)
    return E_INVALIDARG;
  // Only the kind is stored; the category carries no objects.
  pending_->push_back({std::u16string(), static_cast<int>(category), false, {}});
  return S_OK;
}

HRESULT CustomDestinationList::AddUserTasks(const ObjectCollection& tasks) {
  if (!pending_)
    return E_UNEXPECTED;
  for (const ShellObject& object : tasks.objects()) {
    if (!object.link)
      return E_INVALIDARG;
  }
  pending_->push_back({std::u16string(), 0, true, tasks.objects()});
  return S_OK;
}

HRESULT CustomDestinationList::CommitList() {
  if (!pending_)
    return E_UNEXPECTED;
  ShellListsState& state = ShellLists();
  base::AutoLock hold(state.lock);
  state.committed[app_id_] = std::move(*pending_);
  // Moving the list out leaves the optional engaged, so without this reset the list would still
  // count as begun.
  pending_.reset();
  return S_OK;
}

HRESULT CustomDestinationList::AbortList() {
  if (!pending_)
    return E_UNEXPECTED;
  // The shared state is not touched, so a list committed earlier stays in place.
  pending_.reset();
  return S_OK;
}

// Works on the id given, not on this object's own, and leaves a pending list alone.
HRESULT CustomDestinationList::DeleteList(std::u16string_view id) {
  if (id.empty())
    return E_INVALIDARG;
  ShellListsState& state = ShellLists();
  base::AutoLock hold(state.lock);
  state.committed.erase(std::u16string(id));
  return S_OK;
}

HRESULT CreateCustomDestinationList(std::unique_ptr<CustomDestinationList>* list) {
  // Availability is checked only here; an object made earlier goes on working after the switch is
  // turned off.
  if (!ShellListsAvailable())
    return REGDB_E_CLASSNOTREG;
  *list = std::make_unique<CustomDestinationList>();
  return S_OK;
}

namespace testing {

// Gives a copy. No value means no list, which differs from a committed list without categories.
std::optional<std::vector<DestinationListCategory>> CommittedDestinationList(
    std::u16string_view id) {
  ShellListsState& state = ShellLists();
  base::AutoLock hold(state.lock);
  auto it = state.committed.find(std::u16string(id));
  if (it == state.committed.end())
    return std::nullopt;
  return it->second;
}

// The entries stay for every later BeginList with this id until they are replaced or reset.
void SetRemovedDestinations(std::u16string_view id, std::vector<ShellObject> removed) {
  ShellListsState& state = ShellLists();
  base::AutoLock hold(state.lock);
  state.removed[std::u16string(id)] = std::move(removed);
}

void SetShellListsAvailable(bool available) {
  ShellListsState& state = ShellLists();
  base::AutoLock hold(state.lock);
  state.available = available;
}

// Pending lists live in their own objects and are not cleared here.
void ResetDestinationLists() {
  ShellListsState& state = ShellLists();
  base::AutoLock hold(state.lock);
  state.committed.clear();
  state.removed.clear();
  state.available = true;
}

}  // namespace testing

}  // namespace winsys
