// SystemHotkeyListener: the toolkit's claim of system-wide keyboard accelerators. Observers ask it
// to register accelerators; it claims each from the system as a hot key of its hidden
// message-only window and tells the observer that holds an accelerator when the user presses it.
//
// Policy: an accelerator belongs to one observer of the process at a time; registering one that
// another observer holds, or that the system refuses (another program holds it), answers false.
// An observer that registers an accelerator it holds again is answered true. Only pressed-key
// accelerators with Shift, Control, Alt or Command can be claimed (AltGr has no hot-key form).
//
// Threading: the UI thread. Observers are not owned; one that goes must unregister first.
#ifndef ENGINE_UI_SYSTEM_HOTKEY_LISTENER_H_
#define ENGINE_UI_SYSTEM_HOTKEY_LISTENER_H_

#include <map>

#include "engine/ui/accelerator.h"
#include "winsys/window/window.h"

namespace ui {

class SystemHotkeyListener {
 public:
  class Observer {
   public:
    // The user pressed `accelerator`, which this observer holds. Runs from a task of the UI
    // thread.
    virtual void OnKeyPressed(const Accelerator& accelerator) = 0;

   protected:
    virtual ~Observer() = default;
  };

  // The hot-key modifiers (MOD_*) for the accelerator modifiers `modifiers`, no repeat included.
  static winsys::UINT ToHotKeyModifiers(int modifiers);

  // The process's listener, made on first use.
  static SystemHotkeyListener* GetInstance();

  SystemHotkeyListener(const SystemHotkeyListener&) = delete;
  SystemHotkeyListener& operator=(const SystemHotkeyListener&) = delete;

  bool RegisterAccelerator(const Accelerator& accelerator, Observer* observer);
  void UnregisterAccelerator(const Accelerator& accelerator, Observer* observer);
  void UnregisterAccelerators(Observer* observer);

 private:
  struct Claim {
    Observer* observer = nullptr;
    int hot_key_id = 0;
  };

  SystemHotkeyListener();
  ~SystemHotkeyListener() = delete;

  static winsys::LRESULT WindowProc(winsys::HWND hwnd,
                                    winsys::UINT message,
                                    winsys::WPARAM wparam,
                                    winsys::LPARAM lparam);
  void OnHotKey(int hot_key_id);

  winsys::HWND window_ = nullptr;
  int next_hot_key_id_ = 1;
  std::map<Accelerator, Claim> claims_;
};

}  // namespace ui

#endif  // ENGINE_UI_SYSTEM_HOTKEY_LISTENER_H_
