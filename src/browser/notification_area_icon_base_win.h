// The platform-neutral side of a notification-area icon: the balloon's options, the icon's
// operations that a platform implements (platform_win/notification_area_icon.h), and the fan-out
// of the icon's input events to its observers (the script tray object).
//
// Bounds and locations are screen points in DIPs; modifiers are the event-flag bits shift 2,
// control 4, alt 8 and command (the Windows key) 16.
//
// Ownership: the tray object owns its icon; observers are not owned. Threading: main thread.
#ifndef SRC_BROWSER_NOTIFICATION_AREA_ICON_BASE_WIN_H_
#define SRC_BROWSER_NOTIFICATION_AREA_ICON_BASE_WIN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/weak_ptr.h"
#include "engine/ui/geometry.h"
#include "winsys/window/window.h"

namespace brindlex {

class ScriptMenuModel;

struct TrayBalloonOptions {
  // 0 none, 1 information, 2 warning, 3 error, 4 the custom image below.
  int32_t icon_kind = 4;
  // The custom image; not owned.
  winsys::HICON icon = nullptr;
  std::u16string title;
  std::u16string content;
  bool large_icon = true;
  bool no_sound = false;
  bool respect_quiet_time = false;
};

class TrayIconObserver {
 public:
  virtual void OnTrayClicked(const gfx::Rect& bounds, const gfx::Point& location, int modifiers) {}
  virtual void OnTrayDoubleClicked(const gfx::Rect& bounds, int modifiers) {}
  virtual void OnTrayMiddleClicked(const gfx::Rect& bounds, int modifiers) {}
  virtual void OnTrayBalloonShown() {}
  virtual void OnTrayBalloonClicked() {}
  virtual void OnTrayBalloonClosed() {}
  virtual void OnTrayRightClicked(const gfx::Rect& bounds, int modifiers) {}
  virtual void OnTrayMouseEntered(const gfx::Point& location, int modifiers) {}
  virtual void OnTrayMouseExited(const gfx::Point& location, int modifiers) {}
  virtual void OnTrayMouseMoved(const gfx::Point& location, int modifiers) {}

 protected:
  virtual ~TrayIconObserver() = default;
};

class NotificationAreaIconBase {
 public:
  NotificationAreaIconBase(const NotificationAreaIconBase&) = delete;
  NotificationAreaIconBase& operator=(const NotificationAreaIconBase&) = delete;
  // Removes the icon from the notification area.
  virtual ~NotificationAreaIconBase();

  // The handle is not taken over: the icon keeps a copy of its own.
  virtual void ChangeImage(winsys::HICON image) = 0;
  virtual void ChangePressedImage(winsys::HICON image) {}
  virtual void ChangeToolTip(const std::string& tool_tip) = 0;
  virtual void ShowBalloon(const TrayBalloonOptions& options) = 0;
  virtual void HideBalloon() = 0;
  virtual void TakeFocus() = 0;
  // Shows `menu` when it is alive, else the attached context menu; (0, 0) means at the cursor.
  virtual void ShowContextMenu(const gfx::Point& position, base::WeakPtr<ScriptMenuModel> menu) = 0;
  virtual void DismissContextMenu() = 0;
  // Null detaches the menu. Not owned: the tray object keeps the menu alive while attached.
  virtual void AttachContextMenu(ScriptMenuModel* menu) = 0;
  virtual gfx::Rect QueryBounds() = 0;

  void AddObserver(TrayIconObserver* observer);
  void RemoveObserver(TrayIconObserver* observer);

  // The fan-out: each tells every observer, in order.
  void NotifyTrayClicked(const gfx::Rect& bounds, const gfx::Point& location, int modifiers);
  void NotifyTrayDoubleClicked(const gfx::Rect& bounds, int modifiers);
  void NotifyTrayMiddleClicked(const gfx::Rect& bounds, int modifiers);
  void NotifyTrayBalloonShown();
  void NotifyTrayBalloonClicked();
  void NotifyTrayBalloonClosed();
  void NotifyTrayRightClicked(const gfx::Rect& bounds, int modifiers);
  void NotifyTrayMouseEntered(const gfx::Point& location, int modifiers);
  void NotifyTrayMouseExited(const gfx::Point& location, int modifiers);
  void NotifyTrayMouseMoved(const gfx::Point& location, int modifiers);

 protected:
  NotificationAreaIconBase();

 private:
  // Calls `notify` on every observer; one removed during the pass is skipped, one added during it
  // is told in the same pass.
  template <typename Notify>
  void ForEachObserver(Notify notify);

  std::vector<TrayIconObserver*> observers_;
  int iterations_ = 0;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_NOTIFICATION_AREA_ICON_BASE_WIN_H_
