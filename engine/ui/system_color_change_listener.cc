/*
 * Passes the system's colour change message on to the delegates of live listeners. Listeners join
 * a shared watcher when constructed and leave it when destroyed, and the watcher's window follows
 * that list. The watcher itself is never deleted, so a listener destroyed late still finds it.
 */
#include "engine/ui/system_color_change_listener.h"

#include <algorithm>
#include <vector>

#include "winsys/window/desktop_settings.h"
#include "winsys/window/window.h"

namespace ui {

struct SystemColorWatcher {
  static SystemColorWatcher& Get() {
    static SystemColorWatcher* watcher = new SystemColorWatcher;
    return *watcher;
  }

  static winsys::LRESULT WindowProc(winsys::HWND hwnd,
                                    winsys::UINT message,
                                    winsys::WPARAM wparam,
                                    winsys::LPARAM lparam) {
    if (message == winsys::WM_SYSCOLORCHANGE) {
      // A delegate may drop its listener, or make one, while it is told.
      const std::vector<SystemColorChangeListener*> listeners = Get().listeners;
      for (SystemColorChangeListener* listener : listeners) {
        const auto& current = Get().listeners;
        // The lookup compares addresses only, so a listener destroyed by an earlier delegate is
        // skipped without being touched. One made during the loop is missing from the copy and
        // waits for the next change.
        if (std::find(current.begin(), current.end(), listener) != current.end())
          listener->delegate_->OnSystemColorsChanged();
      }
    }
    return winsys::DefWindowProc(hwnd, message, wparam, lparam);
  }

  void Add(SystemColorChangeListener* listener) {
    listeners.push_back(listener);
    if (!window) {
      // It has to be a top-level window, since message-only windows do not receive broadcasts.
      window = winsys::CreateWindowEx(0, kSystemColorWatcherClassName, u"", winsys::WS_POPUP, 0, 0,
                                      0, 0, nullptr, &WindowProc, nullptr);
    }
  }

  void Remove(SystemColorChangeListener* listener) {
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    if (listeners.empty() && window) {
      winsys::DestroyWindow(window);
      // Clearing the handle lets the next Add make a new window.
      window = nullptr;
    }
  }

  std::vector<SystemColorChangeListener*> listeners;
  winsys::HWND window = nullptr;
};

SystemColorChangeListener::SystemColorChangeListener(Delegate* delegate) : delegate_(delegate) {
  SystemColorWatcher::Get().Add(this);
}

SystemColorChangeListener::~SystemColorChangeListener() {
  SystemColorWatcher::Get().Remove(this);
}

}  // namespace ui
