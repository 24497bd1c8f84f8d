// System-wide hot keys: a window claims a key with its modifiers, and the system sends it
// WM_HOTKEY whenever the user presses that combination, whichever program has the focus.
//
// What the model answers: a combination belongs to one claimant at a time, across the whole
// system; RegisterHotKey fails for a combination that another window or another program (tests
// stand in for those, winsys/testing/hot_keys_testing.h) holds, and also for one the same window
// holds under another id. A press is posted to the window's thread as WM_HOTKEY (the id in the
// first parameter, the modifiers and the key packed in the second) and arrives on a later task.
//
// Threading: any thread; calls are serialised.
#ifndef WINSYS_WINDOW_HOT_KEYS_H_
#define WINSYS_WINDOW_HOT_KEYS_H_

#include "winsys/win_types.h"
#include "winsys/window/window.h"

namespace winsys {

inline constexpr UINT WM_HOTKEY = 0x0312;

inline constexpr UINT MOD_ALT = 0x0001;
inline constexpr UINT MOD_CONTROL = 0x0002;
inline constexpr UINT MOD_SHIFT = 0x0004;
inline constexpr UINT MOD_WIN = 0x0008;
// Holding the keys down does not repeat the press.
inline constexpr UINT MOD_NOREPEAT = 0x4000;

// False when the combination is taken, the window does not exist, or the window already uses
// `id`.
bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtual_key);
// False when the window holds no hot key under `id`.
bool UnregisterHotKey(HWND hwnd, int id);

}  // namespace winsys

#endif  // WINSYS_WINDOW_HOT_KEYS_H_
