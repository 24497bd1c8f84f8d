/*
 * Ties accelerators to observers through numbered system hot keys. Registering takes a fresh id,
 * claims the key from the system and then records the claim; a press arrives at the window as
 * WM_HOTKEY with that id, which leads back to the observer. Unregistering gives up the system's
 * hot key and the record together.
 */
#include "engine/ui/system_hotkey_listener.h"

#include "engine/base/logging.h"
#include "winsys/window/hot_keys.h"

namespace ui {
// static
winsys::UINT SystemHotkeyListener::ToHotKeyModifiers(int modifiers) {
  // MOD_NOREPEAT keeps a held key from sending further presses through auto-repeat.
  winsys::UINT hot_key = winsys::MOD_NOREPEAT;
  if (modifiers & EF_SHIFT_DOWN)
    hot_key |= winsys::MOD_SHIFT;
  if (modifiers & EF_CONTROL_DOWN)
    hot_key |= winsys::MOD_CONTROL;
  if (modifiers & EF_ALT_DOWN)
    hot_key |= winsys::MOD_ALT;
  if (modifiers & EF_COMMAND_DOWN)
    hot_key |= winsys::MOD_WIN;
  return hot_key;
}

// static
SystemHotkeyListener* SystemHotkeyListener::GetInstance() {
  // Never destroyed: the system keeps the claims until the process ends.
  static auto* listener = new SystemHotkeyListener();
  return listener;
}

SystemHotkeyListener::SystemHotkeyListener() {
  window_ = winsys::CreateWindowEx(0, u"SystemHotkeyListener", u"", 0, 0, 0, 0, 0,
                                   winsys::HWND_MESSAGE, &WindowProc, this);
  CHECK(window_);
}

bool SystemHotkeyListener::RegisterAccelerator(const Accelerator& accelerator, Observer* observer) {
  auto claimed = claims_.find(accelerator);
  // Existing claims are answered without going back to the system. Repeated registrations are not
  // counted, so one unregistration releases the accelerator.
  if (claimed != claims_.end())
    return claimed->second.observer == observer;
  if (accelerator.key_state() != Accelerator::KeyState::kPressed ||
      (accelerator.modifiers() & EF_ALTGR_DOWN)) {
    return false;
  }
  // The number is used up even when the system refuses. Because ids are not handed out again, a
  // late message for a released hot key cannot match a newer claim.
  const int id = next_hot_key_id_++;
  if (!winsys::RegisterHotKey(window_, id, ToHotKeyModifiers(accelerator.modifiers()),
                              static_cast<winsys::UINT>(accelerator.key_code()))) {
    return false;
  }
  // Recorded only after the system agrees, so a refusal leaves no entry behind.
  claims_[accelerator] = Claim{observer, id};
  return true;
}

void SystemHotkeyListener::UnregisterAccelerator(const Accelerator& accelerator,
                                                 Observer* observer) {
  auto claimed = claims_.find(accelerator);
  // An observer cannot release an accelerator that another one holds; such a call does nothing.
  if (claimed == claims_.end() || claimed->second.observer != observer)
    return;
  winsys::UnregisterHotKey(window_, claimed->second.hot_key_id);
  claims_.erase(claimed);
}

void SystemHotkeyListener::UnregisterAccelerators(Observer* observer) {
  for (auto claim = claims_.begin(); claim != claims_.end();) {
    if (claim->second.observer == observer) {
      winsys::UnregisterHotKey(window_, claim->second.hot_key_id);
      // Erasing invalidates this iterator, so the loop goes on from the one that erase returns.
      claim = claims_.erase(claim);
    } else {
      ++claim;
    }
  }
}

// static
winsys::LRESULT SystemHotkeyListener::WindowProc(winsys::HWND hwnd,
                                                 winsys::UINT message,
                                                 winsys::WPARAM wparam,
                                                 winsys::LPARAM lparam) {
  auto* listener = reinterpret_cast<SystemHotkeyListener*>(
      winsys::GetWindowLongPtr(hwnd, winsys::GWLP_USERDATA));
  // The pointer reads as null for messages that arrive before it has been stored in the window.
  if (listener && message == winsys::WM_HOTKEY)
    listener->OnHotKey(static_cast<int>(wparam));
  return winsys::DefWindowProc(hwnd, message, wparam, lparam);
}

// A press that was on its way when its accelerator was let go finds no claim and is dropped.
void SystemHotkeyListener::OnHotKey(int hot_key_id) {
  // The map is ordered by accelerator, so finding an id takes a walk through the claims.
  for (const auto& [accelerator, claim] : claims_) {
    if (claim.hot_key_id == hot_key_id) {
      // A copy: the observer may unregister the accelerator from inside.
      const Accelerator pressed = accelerator;
      claim.observer->OnKeyPressed(pressed);
      // The loop must end here, since the observer may have erased the entry it stands on.
      return;
    }
  }
}

}  // namespace ui
