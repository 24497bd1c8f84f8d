/*
 * Puts icons into the taskbar's notification area and turns the shell's messages about them into
 * tray notifications. One host, made on first use, holds a hidden window that its icons share; the
 * window procedure finds the icon by the id in the message, and the icon posts the matching
 * handler as a later task bound to a weak pointer, so an icon destroyed meanwhile gets nothing.
 * Enter and leave are worked out from pointer moves and a repeating cursor check. Changes go out
 * through Shell_NotifyIcon, and a failed add or change is logged and otherwise ignored.
 */
#include "src/platform_win/notification_area_icon.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/ui/screen.h"
#include "src/browser/script_menu_model.h"

namespace brindlex {

namespace {

// Leaving an icon is noticed by polling, so a leave may be reported about this much late.
constexpr base::TimeDelta kHoverCheckInterval = base::TimeDelta::FromMilliseconds(250);

// Copies `text` into a fixed text field, cut to leave room for the terminator.
template <size_t N>
void CopyTruncated(std::u16string_view text, char16_t (&field)[N]) {
  // At most N - 1 units are copied: for a field of 64, a text of 80 keeps its first 63 and
  // field[63] takes the terminator.
  const size_t length = std::min(text.size(), N - 1);
  std::copy_n(text.begin(), length, field);
  field[length] = 0;
}

// The keys held: the model's keyboard reports none pressed outside synthesised input.
int CurrentModifiers() {
  return 0;
}

gfx::Point CursorPosition() {
  return display::Screen::GetScreen()->GetCursorScreenPoint();
}

// Runs `handler` on the icon on a later task, unless the icon is gone by then.
void PostToIcon(base::WeakPtr<NotificationAreaIcon> icon,
                void (NotificationAreaIcon::*handler)(int),
                int modifiers) {
  // Posting keeps handlers out of the host's loop over its icons: a handler may destroy its icon
  // or make another without changing the list under that loop.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(handler, std::move(icon), modifiers));
}

}  // namespace

// Which icon the pointer is over: enter on the first move over an icon, leave when a check finds
// the cursor outside it or the pointer moves onto another icon.
class TrayPointerHoverDetector {
 public:
  // Called before the icon posts its own move, so an enter is queued ahead of the first move.
  // Passing straight from icon 3 to icon 4 queues a leave for 3, an enter for 4 and then the move
  // for 4.
  void OnPointerMove(NotificationAreaIcon* icon) {
    // The cursor may have gone on by the time the message is handled; an enter for an icon already
    // left would be followed by a needless leave.
    if (!icon->QueryBounds().Contains(CursorPosition()))
      return;
    if (hovered_ && hovered_->icon_id() != icon->icon_id())
      SendLeave();
    if (!watching_) {
      PostToIcon(icon->GetWeakPtr(), &NotificationAreaIcon::HandlePointerEnter, CurrentModifiers());
      hovered_ = icon->GetWeakPtr();
      watching_ = true;
      ScheduleCheck();
    }
  }

  void OnIconRemoved(NotificationAreaIcon* icon) {
    // Needs the icon's weak pointers to be valid still. The leave queued here is dropped with the
    // icon, but the reset matters: with watching_ left true and hovered_ gone, no icon would get
    // an enter again.
    if (hovered_ && hovered_.get() == icon)
      SendLeave();
  }

 private:
  // Each check carries the generation it was scheduled under, and only the newest counts. If a
  // check goes out as 1, a leave raises the count to 2 and a new enter schedules 3; when 1 arrives
  // it finds 3 and stops, so two chains of checks never run side by side.
  void ScheduleCheck() {
    base::SequencedTaskRunner::GetCurrentDefault()->PostDelayedTask(
        FROM_HERE,
        base::BindOnce(&TrayPointerHoverDetector::CheckStillInside, weak_factory_.GetWeakPtr(),
                       ++generation_),
        kHoverCheckInterval);
  }

  void CheckStillInside(uint64_t generation) {
    if (!watching_ || generation != generation_)
      return;
    if (hovered_ && !hovered_->QueryBounds().Contains(CursorPosition())) {
      SendLeave();
      return;
    }
    ScheduleCheck();
  }

  void SendLeave() {
    watching_ = false;
    ++generation_;
    PostToIcon(std::move(hovered_), &NotificationAreaIcon::HandlePointerLeave, CurrentModifiers());
    hovered_ = nullptr;
  }

  base::WeakPtr<NotificationAreaIcon> hovered_;
  bool watching_ = false;
  uint64_t generation_ = 0;
  base::WeakPtrFactory<TrayPointerHoverDetector> weak_factory_{this};
};

class NotificationAreaIconHost {
 public:
  static NotificationAreaIconHost* Get() {
    // Not deleted at exit, so an icon destroyed late in shutdown can still reach its host.
    static NotificationAreaIconHost* const host = new NotificationAreaIconHost;
    return host;
  }

  // The caller owns the icon; the host keeps a raw pointer, which the icon's destructor withdraws
  // through RemoveIcon(). A GUID already in use is only logged, and the icon is made all the same.
  std::unique_ptr<NotificationAreaIcon> CreateIcon(const std::optional<winsys::GUID>& guid) {
    if (guid) {
      for (NotificationAreaIcon* icon : icons_) {
        if (icon->has_guid() && icon->guid() == *guid)
          LOG(WARNING) << "Another icon of this process already uses the GUID given.";
      }
    }
    // The first icon gets 2 + 1 = 3, the next 4. Removing an icon does not free its number, so a
    // late message for it does not reach a newer icon.
    const winsys::UINT id = 2 + next_icon_number_++;
    auto icon =
        std::make_unique<NotificationAreaIcon>(this, id, window_, guid.value_or(winsys::GUID{}));
    icons_.push_back(icon.get());
    return icon;
  }

  void RemoveIcon(NotificationAreaIcon* icon) {
    hover_detector_.OnIconRemoved(icon);
    std::erase(icons_, icon);
  }

  TrayPointerHoverDetector* hover_detector() { return &hover_detector_; }

 private:
  NotificationAreaIconHost() {
    taskbar_created_message_ = winsys::RegisterWindowMessage(u"TaskbarCreated");
    // A top-level window, though never shown: the shell broadcasts TaskbarCreated to top-level
    // windows, and a message-only window would miss it.
    window_ = winsys::CreateWindowEx(0, kNotificationAreaHostClassName, u"", winsys::WS_POPUP, 0, 0,
                                     0, 0, nullptr, &WindowProcedure, this);
    CHECK(window_) << "cannot make the notification-area host window ";
  }

  static winsys::LRESULT WindowProcedure(winsys::HWND window,
                                         winsys::UINT message,
                                         winsys::WPARAM wparam,
                                         winsys::LPARAM lparam) {
    auto* host = reinterpret_cast<NotificationAreaIconHost*>(
        winsys::GetWindowLongPtr(window, winsys::GWLP_USERDATA));
    // Messages sent while the window is being made can arrive before the host pointer is in place.
    if (!host)
      return winsys::DefWindowProc(window, message, wparam, lparam);
    // The taskbar has been made anew, as when Explorer restarts, and has lost its icons, so each
    // is added again.
    if (message == host->taskbar_created_message_) {
      for (NotificationAreaIcon* icon : host->icons_)
        icon->Readd();
      return 1;
    }
    if (message != kNotificationAreaIconMessage)
      return winsys::DefWindowProc(window, message, wparam, lparam);
    for (NotificationAreaIcon* icon : host->icons_) {
      // The shell sends the icon's id in wparam and the mouse or balloon event in lparam.
      if (icon->icon_id() == static_cast<winsys::UINT>(wparam)) {
        icon->HandleShellEvent(static_cast<winsys::UINT>(lparam));
        break;
      }
    }
    return 1;
  }

  winsys::UINT next_icon_number_ = 1;
  std::vector<NotificationAreaIcon*> icons_;
  winsys::HWND window_ = nullptr;
  winsys::UINT taskbar_created_message_ = 0;
  TrayPointerHoverDetector hover_detector_;
};

// The context menu being shown: the toolkit's menu filled from the model, and its runner.
class NotificationAreaIcon::ContextMenu : public views::MenuModelAdapter {
 public:
  explicit ContextMenu(ScriptMenuModel* model) : views::MenuModelAdapter(model), root_(this) {
    BuildMenu(&root_);
    runner_ = std::make_unique<views::MenuRunner>(&root_, views::MenuRunner::CONTEXT_MENU);
  }
  views::MenuRunner* runner() { return runner_.get(); }

 private:
  // Declared before the runner that points to it, so that the runner is destroyed first.
  views::MenuItemView root_;
  std::unique_ptr<views::MenuRunner> runner_;
};

NotificationAreaIcon::NotificationAreaIcon(NotificationAreaIconHost* host,
                                           winsys::UINT icon_id,
                                           winsys::HWND window,
                                           const winsys::GUID& guid)
    : host_(host),
      icon_id_(icon_id),
      window_(window),
      guid_(guid),
      has_guid_(guid != winsys::GUID{}) {
  // The icon is added without an image, which ChangeImage() supplies later. The shell remembers
  // the callback message from this call, so later changes need not repeat it.
  winsys::NOTIFYICONDATAW data = IconData();
  data.uFlags |= winsys::NIF_MESSAGE;
  data.uCallbackMessage = kNotificationAreaIconMessage;
  if (!winsys::Shell_NotifyIcon(winsys::NIM_ADD, &data))
    LOG(WARNING) << "Unable to add the notification icon.";
}

NotificationAreaIcon::~NotificationAreaIcon() {
  // The order matters: the host must stop routing messages here and end any hover while weak
  // pointers still work, and the menu goes before the model pointer it was built from is cleared.
  // The image is destroyed after the shell has dropped the icon.
  host_->RemoveIcon(this);
  winsys::NOTIFYICONDATAW data = IconData();
  winsys::Shell_NotifyIcon(winsys::NIM_DELETE, &data);
  weak_factory_.InvalidateWeakPtrs();
  context_menu_.reset();
  menu_model_ = nullptr;
  if (icon_)
    winsys::DestroyIcon(icon_);
}

// The part that identifies the icon, from which each shell call starts before adding its own
// flags. An icon added with a GUID has to be named by it in later calls too.
winsys::NOTIFYICONDATAW NotificationAreaIcon::IconData() const {
  winsys::NOTIFYICONDATAW data;
  data.cbSize = winsys::kNotifyIconDataSize;
  data.hWnd = window_;
  data.uID = icon_id_;
  if (has_guid_) {
    data.uFlags |= winsys::NIF_GUID;
    data.guidItem = guid_;
  }
  return data;
}

void NotificationAreaIcon::Readd() {
  winsys::NOTIFYICONDATAW data = IconData();
  // Clears an entry the shell may still hold, since adding an icon it already has would fail.
  // Having nothing to delete is fine, so the result is not looked at.
  winsys::Shell_NotifyIcon(winsys::NIM_DELETE, &data);
  data.uFlags |= winsys::NIF_MESSAGE;
  data.uCallbackMessage = kNotificationAreaIconMessage;
  // Uses the copy kept by ChangeImage(), as the caller's own handle may be long gone.
  if (icon_) {
    data.uFlags |= winsys::NIF_ICON;
    data.hIcon = icon_;
  }
  if (!winsys::Shell_NotifyIcon(winsys::NIM_ADD, &data))
    LOG(WARNING) << "Unable to add the notification icon again.";
}

void NotificationAreaIcon::HandleShellEvent(winsys::UINT event) {
  const int modifiers = CurrentModifiers();
  base::WeakPtr<NotificationAreaIcon> self = GetWeakPtr();
  auto post = [](base::OnceClosure task) {
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE, std::move(task));
  };
  auto post_notification = [&](void (NotificationAreaIconBase::*notify)()) {
    post(base::BindOnce(notify, self));
  };
  switch (event) {
    case winsys::NIN_BALLOONSHOW:
      post_notification(&NotificationAreaIconBase::NotifyTrayBalloonShown);
      return;
    case winsys::NIN_BALLOONUSERCLICK:
      post_notification(&NotificationAreaIconBase::NotifyTrayBalloonClicked);
      return;
    case winsys::NIN_BALLOONTIMEOUT:
      post_notification(&NotificationAreaIconBase::NotifyTrayBalloonClosed);
      return;
    case winsys::WM_MOUSEMOVE:
      host_->hover_detector()->OnPointerMove(this);
      PostToIcon(self, &NotificationAreaIcon::HandlePointerMove, modifiers);
      return;
    case winsys::WM_LBUTTONDOWN:
    case winsys::WM_LBUTTONDBLCLK:
    case winsys::WM_RBUTTONDOWN:
    case winsys::WM_RBUTTONDBLCLK:
    case winsys::WM_MBUTTONDOWN:
    case winsys::WM_MBUTTONDBLCLK:
    case winsys::WM_CONTEXTMENU: {
      // A right press and WM_CONTEXTMENU leave all three flags false, which HandleClick() takes as
      // a single right click.
      const bool left = event == winsys::WM_LBUTTONDOWN || event == winsys::WM_LBUTTONDBLCLK;
      const bool double_click = event == winsys::WM_LBUTTONDBLCLK ||
                                event == winsys::WM_RBUTTONDBLCLK ||
                                event == winsys::WM_MBUTTONDBLCLK;
      const bool middle = event == winsys::WM_MBUTTONDOWN || event == winsys::WM_MBUTTONDBLCLK;
      post(base::BindOnce(&NotificationAreaIcon::HandleClick, self, modifiers, left, double_click,
                          middle));
      return;
    }
    default:
      return;
  }
}

void NotificationAreaIcon::HandleClick(int modifiers, bool left, bool double_click, bool middle) {
  const gfx::Rect bounds = QueryBounds();
  if (left) {
    // A double click's first press already was a click.
    if (double_click)
      NotifyTrayDoubleClicked(bounds, modifiers);
    else
      NotifyTrayClicked(bounds, CursorPosition(), modifiers);
    return;
  }
  // Each press of a middle double click is reported as a click, so a double click gives two
  // notifications.
  if (middle) {
    NotifyTrayMiddleClicked(bounds, modifiers);
    return;
  }
  // The first press of a right double click has already opened the menu or been reported.
  if (double_click)
    return;
  // An attached menu replaces the right-click notification; listeners get that only when no menu
  // is attached.
  if (menu_model_)
    ShowContextMenu(gfx::Point(), menu_model_->GetWeakPtr());
  else
    NotifyTrayRightClicked(bounds, modifiers);
}

void NotificationAreaIcon::HandlePointerMove(int modifiers) {
  const gfx::Point position = CursorPosition();
  // The position is read when the task runs, not when the shell sent the move, so it is tested
  // again and a move that has since left the icon is dropped.
  if (QueryBounds().Contains(position))
    NotifyTrayMouseMoved(position, modifiers);
}

void NotificationAreaIcon::HandlePointerEnter(int modifiers) {
  NotifyTrayMouseEntered(CursorPosition(), modifiers);
}

void NotificationAreaIcon::HandlePointerLeave(int modifiers) {
  NotifyTrayMouseExited(CursorPosition(), modifiers);
}

void NotificationAreaIcon::ChangeImage(winsys::HICON image) {
  if (icon_)
    winsys::DestroyIcon(icon_);
  // The icon owns this copy and keeps it for Readd(); the caller keeps ownership of `image`. A
  // null image leaves no copy and sends the shell a null handle.
  icon_ = image ? winsys::CopyIcon(image) : nullptr;
  winsys::NOTIFYICONDATAW data = IconData();
  data.uFlags |= winsys::NIF_ICON;
  data.hIcon = image;
  if (!winsys::Shell_NotifyIcon(winsys::NIM_MODIFY, &data))
    LOG(WARNING) << "Unable to set the notification icon.";
}

void NotificationAreaIcon::ChangeToolTip(const std::string& tool_tip) {
  winsys::NOTIFYICONDATAW data = IconData();
  data.uFlags |= winsys::NIF_TIP;
  CopyTruncated(base::UTF8ToUTF16(tool_tip), data.szTip);
  if (!winsys::Shell_NotifyIcon(winsys::NIM_MODIFY, &data))
    LOG(WARNING) << "Unable to set the notification icon's tooltip.";
}

void NotificationAreaIcon::ShowBalloon(const TrayBalloonOptions& options) {
  // The kind is written straight into the flag word, where a larger number could set the option
  // bits that are added below. A value outside 0 to 4 ends the process.
  CHECK(options.icon_kind >= 0 && options.icon_kind <= 4);
  winsys::NOTIFYICONDATAW data = IconData();
  data.uFlags |= winsys::NIF_INFO;
  CopyTruncated(options.title, data.szInfoTitle);
  CopyTruncated(options.content, data.szInfo);
  data.uTimeout = 0;
  data.hBalloonIcon = options.icon;
  data.dwInfoFlags = static_cast<winsys::DWORD>(options.icon_kind);
  if (options.large_icon)
    data.dwInfoFlags |= winsys::NIIF_LARGE_ICON;
  if (options.no_sound)
    data.dwInfoFlags |= winsys::NIIF_NOSOUND;
  if (options.respect_quiet_time)
    data.dwInfoFlags |= winsys::NIIF_RESPECT_QUIET_TIME;
  if (!winsys::Shell_NotifyIcon(winsys::NIM_MODIFY, &data))
    LOG(WARNING) << "Unable to show the notification balloon.";
}

void NotificationAreaIcon::HideBalloon() {
  winsys::NOTIFYICONDATAW data = IconData();
  // NIF_INFO with no balloon text is how the shell is told to take a balloon down.
  data.uFlags |= winsys::NIF_INFO;
  if (!winsys::Shell_NotifyIcon(winsys::NIM_MODIFY, &data))
    LOG(WARNING) << "Unable to remove the notification balloon.";
}

void NotificationAreaIcon::TakeFocus() {
  winsys::NOTIFYICONDATAW data = IconData();
  if (!winsys::Shell_NotifyIcon(winsys::NIM_SETFOCUS, &data))
    LOG(WARNING) << "Unable to focus the icon.";
}

void NotificationAreaIcon::ShowContextMenu(const gfx::Point& position,
                                           base::WeakPtr<ScriptMenuModel> menu) {
  // A null or expired `menu` falls back to the attached model; with neither, nothing is shown.
  ScriptMenuModel* model = menu ? menu.get() : menu_model_;
  // The owner window has to be in the foreground, or the menu would stay open when the user clicks
  // elsewhere. If the system refuses, no menu is shown.
  if (!model || !winsys::SetForegroundWindow(window_))
    return;
  DismissContextMenu();
  // The point (0, 0) stands for "at the cursor", which is how HandleClick() asks for it.
  const gfx::Point anchor = position == gfx::Point() ? CursorPosition() : position;
  context_menu_ = std::make_unique<ContextMenu>(model);
  context_menu_->runner()->RunMenuAt(nullptr, nullptr, gfx::Rect(anchor, gfx::Size()),
                                     views::MenuRunner::Anchor::kTopLeft,
                                     views::MenuRunner::SourceType::kMouse);
}

void NotificationAreaIcon::DismissContextMenu() {
  if (context_menu_ && context_menu_->runner()->IsRunning())
    context_menu_->runner()->Cancel();
}

void NotificationAreaIcon::AttachContextMenu(ScriptMenuModel* menu) {
  // Not owned: whoever attaches a model must attach null before destroying it. A menu already open
  // is not changed by this.
  menu_model_ = menu;
}

gfx::Rect NotificationAreaIcon::QueryBounds() {
  winsys::NOTIFYICONIDENTIFIER identifier;
  identifier.cbSize = winsys::kNotifyIconIdentifierSize;
  identifier.hWnd = window_;
  identifier.uID = icon_id_;
  if (has_guid_)
    identifier.guidItem = guid_;
  // Starts as zeros so that a query that fills in nothing gives an empty rectangle, which contains
  // no point: the icon then gets no enter or move, and a hover in progress ends at the next check.
  winsys::RECT rect = {};
  winsys::Shell_NotifyIconGetRect(&identifier, &rect);
  // The model's display has a scale of 1: physical pixels are DIPs.
  return gfx::Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

std::unique_ptr<NotificationAreaIconBase> CreateNotificationAreaIcon(
    const std::optional<winsys::GUID>& guid) {
  // The first call also makes the host and its window, on the calling thread, which must then keep
  // handling messages for the icons to respond.
  return NotificationAreaIconHost::Get()->CreateIcon(guid);
}

}  // namespace brindlex
