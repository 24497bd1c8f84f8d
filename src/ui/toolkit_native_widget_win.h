// ToolkitNativeWidget: the native widget of a toolkit host window. It sees every system message
// of the window first and turns the ones the window cares about into host-window notifications:
// size (maximized, minimized, restored), user resizes and moves with their vetoes, the system
// menu, application commands, log-off, thumbnail button clicks, and the taskbar being made again;
// it restores the normal placement it kept when the window was maximized or minimized, and keeps
// the system from maximizing a transparent window. Every message is first told to the observers
// as a raw message. A message counts as handled (the toolkit does not see it) only where it was:
// a vetoed resize or move, a vetoed system menu, a thumbnail click, the taskbar's return, a press
// or release on one of the caption buttons drawn over a caption-less window. Its title bar
// follows the system's light or dark theme while the window lives.
//
// Ownership: made for one window and handed to its widget, which owns it. Threading: UI thread.
#ifndef SRC_UI_TOOLKIT_NATIVE_WIDGET_WIN_H_
#define SRC_UI_TOOLKIT_NATIVE_WIDGET_WIN_H_

#include <cstdint>
#include <string>

#include "engine/ui/native_theme.h"
#include "engine/ui/native_widget.h"

namespace brindlex {

class ToolkitHostWindow;

// The name of application command `command` (1 to 53); kUnknownAppCommand for any other.
std::string AppCommandToName(int command);
inline constexpr char kUnknownAppCommand[] = "unknown";

void SetMouseForwarding(ToolkitHostWindow* window, bool forward);

// The first system build whose title bars can be drawn dark (Windows 10 20H1), and whether this
// system is one.
inline constexpr uint32_t kFirstDarkTitleBarBuild = 19041;
// The first build of Windows 11, which repaints a title bar by itself when it changes colour.
inline constexpr uint32_t kFirstRepaintingTitleBarBuild = 22000;
bool SupportsDarkTitleBar();
// Draws the window's title bar dark when the theme uses dark colours without the user's
// preference for contrast, else light. A failure of the system's call is ignored.
void ApplyDarkTitleBar(winsys::HWND hwnd);

class ToolkitNativeWidget : public views::NativeWidget, public ui::NativeTheme::Observer {
 public:
  ToolkitNativeWidget(ToolkitHostWindow* window, views::Widget* widget);
  ToolkitNativeWidget(const ToolkitNativeWidget&) = delete;
  ToolkitNativeWidget& operator=(const ToolkitNativeWidget&) = delete;
  ~ToolkitNativeWidget() override;

  // Once the system window exists: on a build that can draw a dark title bar, draws it in the
  // theme's colours now and again whenever the theme changes, until the window is destroyed.
  void FollowSystemTheme();

  // ui::NativeTheme::Observer:
  void OnNativeThemeUpdated(ui::NativeTheme* theme) override;

 protected:
  // views::NativeWidget:
  bool PreHandleMessage(winsys::UINT message,
                        winsys::WPARAM wparam,
                        winsys::LPARAM lparam,
                        winsys::LRESULT* result) override;

 private:
  void HandleSize(winsys::WPARAM kind);
  bool HandleSizingOrMoving(winsys::UINT message, winsys::WPARAM wparam, winsys::LPARAM lparam);
  void HandleExitSizeMove();
  void RestoreNormalPlacement();
  // The caption buttons of the overlay: hover, press and release through non-client mouse
  // messages; true when a press or release on a button was handled.
  bool HandleCaptionButtonMouse(winsys::UINT message, winsys::LPARAM lparam);
  void ResetCaptionButtonsIfOverlaid();
  void DisableMaximizeInSystemMenu();
  void StopFollowingSystemTheme();

  ToolkitHostWindow* window_;
  bool following_theme_ = false;
};

}  // namespace brindlex

#endif  // SRC_UI_TOOLKIT_NATIVE_WIDGET_WIN_H_
