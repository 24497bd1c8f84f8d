// Test hooks of the shell's destination lists and links (winsys/shell/destination_list.h,
// shell_link.h): read an application's list, put destinations the user removed, and make the
// shell unavailable.
//
// Threading: any thread.
#ifndef WINSYS_TESTING_JUMP_LIST_TESTING_H_
#define WINSYS_TESTING_JUMP_LIST_TESTING_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "winsys/shell/destination_list.h"

namespace winsys::testing {

// The committed list of application `id`; none when it has no list.
std::optional<std::vector<DestinationListCategory>> CommittedDestinationList(
    std::u16string_view id);
// What the next BeginList for `id` reports as removed by the user.
void SetRemovedDestinations(std::u16string_view id, std::vector<ShellObject> removed);
// While false, the shell's destination lists, links and collections cannot be created.
void SetShellListsAvailable(bool available);
// Forgets every list and removed destination; makes the shell available.
void ResetDestinationLists();

}  // namespace winsys::testing

#endif  // WINSYS_TESTING_JUMP_LIST_TESTING_H_
