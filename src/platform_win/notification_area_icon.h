// The notification-area icons of this platform. One process-wide host owns a hidden window that
// receives the shell's messages for every icon, hands out icon ids (3, 4, ... never reused) and
// adds every icon again when the shell restarts (its image comes back, its tooltip does not until
// it is set again). Each icon talks to the shell through Shell_NotifyIcon, shows balloons and its
// context menu (a script menu's model), and reports clicks, balloon events and pointer movement
// through NotificationAreaIconBase, always from a posted task, never inside the window procedure.
//
// Decoding of the shell's events: a left press is a click (with the cursor's position); a left
// double click a click then a double click; a middle press or double click a middle click; a
// right press or the context-menu key shows the attached context menu, or without one is a
// right click; a right double click is nothing. A pointer move over the icon is a move, the first
// one an enter; leaving (checked every 250 ms, or on moving onto another icon) is a leave.
//
// Ownership: the tray object owns its icon; the host lives until the process ends.
// Threading: the main thread (the host window belongs to it).
#ifndef SRC_PLATFORM_WIN_NOTIFICATION_AREA_ICON_H_
#define SRC_PLATFORM_WIN_NOTIFICATION_AREA_ICON_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/base/weak_ptr.h"
#include "engine/ui/menu_runner.h"
#include "src/browser/notification_area_icon_base_win.h"
#include "winsys/shell/notify_icon.h"

namespace brindlex {

class NotificationAreaIconHost;

inline constexpr std::u16string_view kNotificationAreaHostClassName =
    u"Brindlex_NotifyIconHostWindow";
static_assert(kNotificationAreaHostClassName.size() == 29);
// The message the shell sends an icon's events with.
inline constexpr winsys::UINT kNotificationAreaIconMessage = winsys::WM_APP + 1;

class NotificationAreaIcon : public NotificationAreaIconBase {
 public:
  NotificationAreaIcon(NotificationAreaIconHost* host,
                       winsys::UINT icon_id,
                       winsys::HWND window,
                       const winsys::GUID& guid);
  ~NotificationAreaIcon() override;

  winsys::UINT icon_id() const { return icon_id_; }
  const winsys::GUID& guid() const { return guid_; }
  bool has_guid() const { return has_guid_; }

  // The shell lost the icon (it restarted): added again with its image.
  void Readd();

  // From the host window's procedure: the shell's event `event` for this icon.
  void HandleShellEvent(winsys::UINT event);

  // NotificationAreaIconBase:
  void ChangeImage(winsys::HICON image) override;
  void ChangeToolTip(const std::string& tool_tip) override;
  void ShowBalloon(const TrayBalloonOptions& options) override;
  void HideBalloon() override;
  void TakeFocus() override;
  void ShowContextMenu(const gfx::Point& position, base::WeakPtr<ScriptMenuModel> menu) override;
  void DismissContextMenu() override;
  void AttachContextMenu(ScriptMenuModel* menu) override;
  gfx::Rect QueryBounds() override;

  base::WeakPtr<NotificationAreaIcon> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  void HandleClick(int modifiers, bool left, bool double_click, bool middle);
  void HandlePointerMove(int modifiers);
  void HandlePointerEnter(int modifiers);
  void HandlePointerLeave(int modifiers);

 private:
  class ContextMenu;

  // The identification part of every record.
  winsys::NOTIFYICONDATAW IconData() const;

  NotificationAreaIconHost* host_;
  const winsys::UINT icon_id_;
  const winsys::HWND window_;
  const winsys::GUID guid_;
  const bool has_guid_;
  winsys::HICON icon_ = nullptr;
  ScriptMenuModel* menu_model_ = nullptr;
  std::unique_ptr<ContextMenu> context_menu_;
  base::WeakPtrFactory<NotificationAreaIcon> weak_factory_{this};
};

// A new icon for the tray object, with the GUID when one is given. The caller owns it.
std::unique_ptr<NotificationAreaIconBase> CreateNotificationAreaIcon(
    const std::optional<winsys::GUID>& guid);

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_NOTIFICATION_AREA_ICON_H_
