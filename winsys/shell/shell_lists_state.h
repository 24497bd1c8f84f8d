// The shell's state behind destination lists and links, shared by their files.
//
// Threading: any thread; the fields are used under the lock.
#ifndef WINSYS_SHELL_SHELL_LISTS_STATE_H_
#define WINSYS_SHELL_SHELL_LISTS_STATE_H_

#include <map>
#include <string>
#include <vector>

#include "engine/base/lock.h"
#include "winsys/shell/destination_list.h"

namespace winsys {

struct ShellListsState {
  base::Lock lock;
  bool available = true;
  std::map<std::u16string, std::vector<DestinationListCategory>> committed;
  std::map<std::u16string, std::vector<ShellObject>> removed;
};

ShellListsState& ShellLists();
bool ShellListsAvailable();

}  // namespace winsys

#endif  // WINSYS_SHELL_SHELL_LISTS_STATE_H_
