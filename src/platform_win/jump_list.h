// The jump list of the application's taskbar button: its custom destination list with named
// categories of files and tasks, the shell's recent and frequent categories and the user tasks,
// for the application user model id (application_identity.h).
//
// A JumpList is one update of the list: made, begun, filled, then committed or aborted. Items
// that the shell refuses are left out and logged; the rest of their category still goes in.
//
// Threading: main thread.
#ifndef SRC_PLATFORM_WIN_JUMP_LIST_H_
#define SRC_PLATFORM_WIN_JUMP_LIST_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "src/api/application_platform.h"
#include "src/api/application_shell.h"
#include "src/browser/jump_list_entries.h"
#include "winsys/shell/destination_list.h"

namespace brindlex {

// A task's description longer than this (in UTF-16 units) leaves the task out.
inline constexpr size_t kMaxTaskDescriptionLength = 260;

class JumpList {
 public:
  // Without the shell's destination list every operation fails.
  explicit JumpList(std::u16string_view app_id);
  JumpList(const JumpList&) = delete;
  JumpList& operator=(const JumpList&) = delete;
  ~JumpList();

  // Starts the update; either out-parameter may be null. False when the shell refuses.
  bool Begin(int* min_slots, std::vector<JumpListItem>* removed);
  JumpListResult AppendCategory(const JumpListCategory& category);
  // The first result other than success and failure holds; failure only when nothing more
  // specific came up.
  JumpListResult AppendCategories(const std::vector<JumpListCategory>& categories);
  bool Commit();
  bool Abort();
  bool Delete();

 private:
  std::u16string app_id_;
  std::unique_ptr<winsys::CustomDestinationList> destinations_;
};

// Replaces the user tasks with `tasks` (an empty list removes them); true when committed.
bool ReplaceUserTasks(const std::vector<JumpListItem>& tasks);

// The application object's three uses of a JumpList.
bool ReadJumpListSettings(int* min_slots, std::vector<JumpListItem>* removed);
JumpListReplacement ReplaceJumpList(const std::vector<JumpListCategory>& categories);
bool DeleteJumpList();

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_JUMP_LIST_H_
