// The entries of the application's jump list (the menu of its taskbar button): categories of
// tasks, separators and files, as scripts set them and the platform layer writes them.
//
// Plain values: copies are deep.
//
// Threading: values; main thread.
#ifndef SRC_BROWSER_JUMP_LIST_ENTRIES_H_
#define SRC_BROWSER_JUMP_LIST_ENTRIES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/file_path.h"

namespace brindlex {

enum class JumpListItemType : int32_t {
  kTask = 0,
  kSeparator = 1,
  kFile = 2,
};

struct JumpListItem {
  JumpListItemType type = JumpListItemType::kTask;
  // The program a task starts, or the file a file entry opens.
  base::FilePath path;
  // A task's command-line arguments (a wide text: not a path).
  std::string arguments;
  std::string title;
  std::string description;
  base::FilePath working_dir;
  base::FilePath icon_path;
  int32_t icon_index = 0;

  bool operator==(const JumpListItem&) const = default;
};

enum class JumpListCategoryType : int32_t {
  // A named category of the application's own items.
  kCustom = 0,
  // The system's categories of recent and frequent files.
  kFrequent = 1,
  kRecent = 2,
  // The unnamed category of the application's tasks.
  kTasks = 3,
};

struct JumpListCategory {
  JumpListCategoryType type = JumpListCategoryType::kTasks;
  std::string name;
  std::vector<JumpListItem> items;

  bool operator==(const JumpListCategory&) const = default;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_JUMP_LIST_ENTRIES_H_
