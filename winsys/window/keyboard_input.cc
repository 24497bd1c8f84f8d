/*
 * Records the key strokes a process sends and tracks which keys are held, in one state shared by
 * all threads behind a lock. SendInput checks the whole batch before it takes the lock, then
 * replays the strokes in order; the testing functions read copies of the result or clear it.
 */
#include "winsys/window/keyboard_input.h"

#include <set>
#include <vector>

#include "engine/base/lock.h"
#include "winsys/testing/input_testing.h"

namespace winsys {

namespace {

struct KeyboardState {
  base::Lock lock;
  std::vector<KEYBDINPUT> strokes;
  std::set<uint16_t> held;
  bool emoji_panel_open = false;
};

// Allocated once and not destroyed, so it stays usable while the process shuts down.
KeyboardState& State() {
  static KeyboardState* const state = new KeyboardState;
  return *state;
}

}  // namespace

UINT SendInput(UINT count, const INPUT* inputs, int size) {
  if (size != static_cast<int>(sizeof(INPUT)) || (count && !inputs))
    return 0;
  for (UINT i = 0; i < count; ++i) {
    // Checked for the whole batch first, so that a bad last record leaves no earlier stroke
    // behind.
    if (inputs[i].type != INPUT_KEYBOARD)
      return 0;
  }
  KeyboardState& state = State();
  base::AutoLock hold(state.lock);
  for (UINT i = 0; i < count; ++i) {
    const KEYBDINPUT& stroke = inputs[i].ki;
    state.strokes.push_back(stroke);
    if (stroke.dwFlags & KEYEVENTF_KEYUP) {
      state.held.erase(stroke.wVk);
      continue;
    }
    state.held.insert(stroke.wVk);
    // Held keys carry over between calls, so the Windows key may go down in one call and the
    // period key in the next. The reverse order does not open the panel.
    if (stroke.wVk == VK_OEM_PERIOD && state.held.count(VK_LWIN))
      state.emoji_panel_open = true;
  }
  return count;
}

namespace testing {

std::vector<KEYBDINPUT> SentKeyStrokes() {
  KeyboardState& state = State();
  base::AutoLock hold(state.lock);
  return state.strokes;
}

bool IsEmojiPanelOpen() {
  KeyboardState& state = State();
  base::AutoLock hold(state.lock);
  return state.emoji_panel_open;
}

void ResetKeyboardInput() {
  KeyboardState& state = State();
  base::AutoLock hold(state.lock);
  state.strokes.clear();
  state.held.clear();
  state.emoji_panel_open = false;
}

}  // namespace testing

}  // namespace winsys
