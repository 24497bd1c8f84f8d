// Test hooks of the window manager's model: inject the system's own messages, read what the model
// was asked to do, and change what the system reports.
//
// Threading: any thread, like the model. Injected messages run the window procedure on the
// calling thread.
#ifndef WINSYS_TESTING_WINDOW_TEST_API_H_
#define WINSYS_TESTING_WINDOW_TEST_API_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "winsys/window/taskbar_list.h"
#include "winsys/window/window.h"

namespace winsys::testing {

struct SetWindowPosCall {
  HWND insert_after = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  UINT flags = 0;
  bool operator==(const SetWindowPosCall&) const = default;
};

// Every SetWindowPos call made on the window since it was created or since the last take.
std::vector<SetWindowPosCall> TakeSetWindowPosCalls(HWND hwnd);

// The system's messages, as the window would get them. Each answers the window procedure's result.
// A user resize to `proposed` (window rectangle, pixels) at `edge` (WMSZ_*): the procedure may
// change *proposed, as it may the system's rectangle.
LRESULT InjectSizing(HWND hwnd, WPARAM edge, RECT* proposed);
LRESULT InjectMoving(HWND hwnd, RECT* proposed);
LRESULT InjectEnterSizeMove(HWND hwnd);
LRESULT InjectExitSizeMove(HWND hwnd);
// WM_SIZE of `kind` (SIZE_*) with the client size packed as the system packs it.
LRESULT InjectSize(HWND hwnd, WPARAM kind, int32_t client_width, int32_t client_height);
// The context menu asked for at screen point (x, y).
LRESULT InjectContextMenu(HWND hwnd, int32_t x, int32_t y);
// An application command (APPCOMMAND_* numbers) from the keyboard.
LRESULT InjectAppCommand(HWND hwnd, int command);
LRESULT InjectEndSession(HWND hwnd, bool ending);
LRESULT InjectClose(HWND hwnd);
// A mouse event of the desktop at screen point (x, y), through the low-level mouse hooks.
LRESULT InjectLowLevelMouse(UINT message, int32_t x, int32_t y);
size_t MouseHookCount();

// What the system keeps and does not otherwise show.
bool IsFlashing(HWND hwnd);
int InvalidateCount(HWND hwnd);
HICON GetWindowIcon(HWND hwnd, WPARAM kind);
bool HasTaskbarTab(HWND hwnd);
struct TaskbarProgress {
  DWORD state = TBPF_NOPROGRESS;
  uint64_t completed = 0;
  uint64_t total = 0;
};
TaskbarProgress GetTaskbarProgress(HWND hwnd);
std::optional<std::u16string> GetOverlayDescription(HWND hwnd);
std::vector<THUMBBUTTON> GetThumbnailButtons(HWND hwnd);
std::optional<RECT> GetThumbnailClip(HWND hwnd);
std::u16string GetThumbnailTooltip(HWND hwnd);
size_t LiveIconCount();
size_t LiveBrushCount();
size_t LiveWindowCount();

// What the system reports.
void SetSystemBuildNumberForTesting(uint32_t build);
void SetSystemMetricForTesting(int index, int value);
void SetSysColorForTesting(int index, COLORREF color);
void SetCaretBlinkTimeForTesting(uint32_t milliseconds);
// The answer of SystemParametersInfo for `action` (one of system_metrics.h's SPI_ values).
void SetSystemParameterForTesting(uint32_t action, uint32_t value);
void SetDwmFailsForTesting(bool fails);
void SetTaskbarListAvailableForTesting(bool available);

// Back to a fresh system: every window, icon and brush forgotten (no messages sent), overrides
// dropped.
void ResetWindowSystemForTesting();

}  // namespace winsys::testing

#endif  // WINSYS_TESTING_WINDOW_TEST_API_H_
