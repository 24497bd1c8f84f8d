/*
 * Opens the emoji panel by sending its keyboard shortcut as input. Whether the panel exists is
 * told by the system's build number, which OpenEmojiPanel() does not check itself.
 */
#include "src/platform_win/emoji_panel.h"

#include "engine/ui/events.h"
#include "winsys/window/keyboard_input.h"
#include "winsys/window/system_metrics.h"

namespace brindlex {

namespace {

winsys::INPUT KeyStroke(ui::KeyboardCode key, bool up) {
  winsys::INPUT input;
  input.type = winsys::INPUT_KEYBOARD;
  input.ki.wVk = static_cast<uint16_t>(key);
  input.ki.dwFlags = up ? winsys::KEYEVENTF_KEYUP : 0;
  return input;
}

}  // namespace

bool EmojiPanelAvailable() {
  return winsys::GetSystemBuildNumber() >= kFirstEmojiPanelBuild;
}

void OpenEmojiPanel() {
  // Both presses precede the releases, because the period must go down while the Windows key is
  // held.
  const winsys::INPUT inputs[] = {
      KeyStroke(ui::VKEY_COMMAND, false),
      KeyStroke(ui::VKEY_OEM_PERIOD, false),
      KeyStroke(ui::VKEY_COMMAND, true),
      KeyStroke(ui::VKEY_OEM_PERIOD, true),
  };
  winsys::SendInput(static_cast<winsys::UINT>(std::size(inputs)), inputs, sizeof(winsys::INPUT));
}

}  // namespace brindlex
