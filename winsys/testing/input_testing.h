// Test hooks of synthesised keyboard input (winsys/window/keyboard_input.h).
//
// Threading: any thread.
#ifndef WINSYS_TESTING_INPUT_TESTING_H_
#define WINSYS_TESTING_INPUT_TESTING_H_

#include <vector>

#include "winsys/window/keyboard_input.h"

namespace winsys::testing {

// Every keyboard stroke sent since the last reset, in order.
std::vector<KEYBDINPUT> SentKeyStrokes();
bool IsEmojiPanelOpen();
// Forgets the strokes, releases every key and closes the emoji panel.
void ResetKeyboardInput();

}  // namespace winsys::testing

#endif  // WINSYS_TESTING_INPUT_TESTING_H_
