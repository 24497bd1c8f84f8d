// The shell's custom destination lists: the jump list of an application's taskbar button, one
// per application user model id, with its user tasks, its named categories of files and links,
// and the shell's own recent and frequent categories.
//
//   std::unique_ptr<winsys::CustomDestinationList> list;
//   CreateCustomDestinationList(&list);
//   list->SetAppID(id); list->BeginList(&slots, &removed);
//   list->AddUserTasks(tasks); list->CommitList();
//
// The lists belong to the shell, so every CustomDestinationList object of the process sees the
// same ones; they live as long as the process (the model keeps them in memory).
//
// Answers:
// - CreateCustomDestinationList: REGDB_E_CLASSNOTREG while a test has made the shell
//   unavailable (winsys/testing/jump_list_testing.h).
// - SetAppID: E_INVALIDARG for an empty id. BeginList without an id, or while a list is begun:
//   E_UNEXPECTED. BeginList gives kDefaultMinSlots and the destinations that the user removed
//   from the application's list (a test puts them there); it starts an empty pending list.
// - AppendCategory, AppendKnownCategory, AddUserTasks outside a begun list: E_UNEXPECTED.
//   AppendCategory: E_INVALIDARG for an empty name; E_ACCESSDENIED while the user has turned the
//   tracking of recent documents off (the DWORD value kTrackDocsValueName of kExplorerAdvancedKey
//   under HKEY_CURRENT_USER is 0); DESTS_E_NO_MATCHING_ASSOC_HANDLER when a file item's extension
//   has no key under HKEY_CLASSES_ROOT (no application is registered for that type).
//   AddUserTasks: E_INVALIDARG when an entry is not a link. AppendKnownCategory: E_INVALIDARG
//   for a kind other than KDC_FREQUENT and KDC_RECENT.
// - CommitList replaces the application's list with the pending one; AbortList drops the pending
//   one; both E_UNEXPECTED outside a begun list. DeleteList(id) removes the application's list
//   (S_OK also when it has none); E_INVALIDARG for an empty id.
//
// Threading: any thread; the shell's state is serialised.
#ifndef WINSYS_SHELL_DESTINATION_LIST_H_
#define WINSYS_SHELL_DESTINATION_LIST_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "winsys/com/hresult.h"
#include "winsys/shell/shell_link.h"
#include "winsys/win_types.h"

namespace winsys {

inline constexpr UINT kDefaultMinSlots = 10;

inline constexpr std::u16string_view kExplorerAdvancedKey =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
inline constexpr std::u16string_view kTrackDocsValueName = u"Start_TrackDocs";

enum KNOWNDESTCATEGORY { KDC_FREQUENT = 1, KDC_RECENT = 2 };

// An application's list as the shell shows it.
struct DestinationListCategory {
  // Empty for the user tasks and the known categories.
  std::u16string name;
  // 0 for the user tasks and named categories.
  int known_category = 0;
  bool user_tasks = false;
  std::vector<ShellObject> objects;
};

class CustomDestinationList {
 public:
  CustomDestinationList() = default;
  CustomDestinationList(const CustomDestinationList&) = delete;
  CustomDestinationList& operator=(const CustomDestinationList&) = delete;
  ~CustomDestinationList() = default;

  HRESULT SetAppID(std::u16string_view id);
  // Either out-parameter may be null.
  HRESULT BeginList(UINT* min_slots, std::vector<ShellObject>* removed);
  HRESULT AppendCategory(std::u16string_view name, const ObjectCollection& objects);
  HRESULT AppendKnownCategory(KNOWNDESTCATEGORY category);
  HRESULT AddUserTasks(const ObjectCollection& tasks);
  HRESULT CommitList();
  HRESULT AbortList();
  HRESULT DeleteList(std::u16string_view id);

 private:
  std::u16string app_id_;
  std::optional<std::vector<DestinationListCategory>> pending_;
};

HRESULT CreateCustomDestinationList(std::unique_ptr<CustomDestinationList>* list);

}  // namespace winsys

#endif  // WINSYS_SHELL_DESTINATION_LIST_H_
