// Synthesised keyboard input: SendInput puts key strokes into the input stream as if typed.
//
// The model has no other input stream than what the process sends, and answers what the system
// does with these strokes that a Part relies on: the left Windows key held with the period key
// opens the emoji panel (the panel stays open until a test closes it). Every stroke is kept in
// order for tests (winsys/testing/input_testing.h).
//
// Answers: the number of inputs put into the stream: 0 for a record size other than
// sizeof(INPUT), or for a record of another type than INPUT_KEYBOARD (nothing of that call goes
// in), else `count`.
//
// Threading: any thread; calls are serialised.
#ifndef WINSYS_WINDOW_KEYBOARD_INPUT_H_
#define WINSYS_WINDOW_KEYBOARD_INPUT_H_

#include <cstdint>

#include "winsys/win_types.h"

namespace winsys {

inline constexpr DWORD INPUT_KEYBOARD = 1;
inline constexpr DWORD KEYEVENTF_KEYUP = 0x0002;

inline constexpr uint16_t VK_LWIN = 0x5B;
inline constexpr uint16_t VK_OEM_PERIOD = 0xBE;

struct KEYBDINPUT {
  uint16_t wVk = 0;
  uint16_t wScan = 0;
  DWORD dwFlags = 0;
  DWORD time = 0;
  ULONG_PTR dwExtraInfo = 0;
};

// The platform's 40-byte record; only keyboard input is modelled.
struct INPUT {
  DWORD type = INPUT_KEYBOARD;
  KEYBDINPUT ki;
  uint8_t padding[8] = {};
};
static_assert(sizeof(INPUT) == 40);

UINT SendInput(UINT count, const INPUT* inputs, int size);

}  // namespace winsys

#endif  // WINSYS_WINDOW_KEYBOARD_INPUT_H_
