// Test hooks of the system hot keys: other programs' claims, the user's presses, and what is
// registered.
//
// Threading: any thread; a press is posted to the claiming window's thread.
#ifndef WINSYS_TESTING_HOT_KEYS_TESTING_H_
#define WINSYS_TESTING_HOT_KEYS_TESTING_H_

#include <vector>

#include "winsys/window/hot_keys.h"

namespace winsys::testing {

// Another program takes the combination (false when someone holds it already) or lets it go.
bool ClaimHotKeyForAnotherProgram(UINT modifiers, UINT virtual_key);
void ReleaseHotKeyOfAnotherProgram(UINT modifiers, UINT virtual_key);
// The user presses the combination: true when a window of this process holds it (WM_HOTKEY is
// then posted to it).
bool PressHotKey(UINT modifiers, UINT virtual_key);

struct HotKeyRegistration {
  HWND hwnd = nullptr;
  int id = 0;
  UINT modifiers = 0;
  UINT virtual_key = 0;
};
// The windows' registrations, in the order they were made.
std::vector<HotKeyRegistration> RegisteredHotKeys();

}  // namespace winsys::testing

#endif  // WINSYS_TESTING_HOT_KEYS_TESTING_H_
