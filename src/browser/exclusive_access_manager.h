// ExclusiveAccessManager: what a page holds of its window and input beyond the page itself —
// HTML full screen, pointer lock, keyboard lock — and the user's way out of them. The contents
// object of the page asks the manager to grant each once the page's permission
// helper allowed it, and offers it every key before the page: an Escape press then ends full
// screen and both locks at once and never reaches the page, unless the page locked the keyboard
// with the Escape key included, in which case the page gets it.
//
//   ExclusiveAccessManager manager;
//   manager.LockPointer(page, user_gesture, last_unlocked_by_target);
//   if (manager.HandleUserKeyEvent(event)) return kHandled;
//
// The manager keeps which page holds what by weak reference; the page keeps the lock states the
// renderer sees (content::PageContents), so a lock the page gave up itself is simply not held.
//
// Ownership: the contents object owns its manager. Threading: UI thread.
#ifndef SRC_BROWSER_EXCLUSIVE_ACCESS_MANAGER_H_
#define SRC_BROWSER_EXCLUSIVE_ACCESS_MANAGER_H_

#include "engine/base/weak_ptr.h"
#include "engine/content/fullscreen_options.h"
#include "engine/content/web_input_event.h"

namespace content {
class FrameHost;
class PageContents;
}  // namespace content

namespace brindlex {

class ExclusiveAccessManager {
 public:
  ExclusiveAccessManager();
  ExclusiveAccessManager(const ExclusiveAccessManager&) = delete;
  ExclusiveAccessManager& operator=(const ExclusiveAccessManager&) = delete;
  ~ExclusiveAccessManager();

  // Full screen: the page of `frame` holds it from now on (on the display `options` name; this
  // platform has one window per page and shows it on the window's own display).
  void EnterFullscreen(content::FrameHost* frame, const content::FullscreenOptions& options);
  // `page` gives full screen up; nothing for a page that does not hold it.
  void ExitFullscreen(content::PageContents* page);
  bool IsFullscreenHeldBy(const content::PageContents* page) const;

  // Grants the page's waiting pointer-lock request.
  void LockPointer(content::PageContents* page, bool user_gesture, bool last_unlocked_by_target);
  // Grants the page's waiting keyboard-lock request; with `esc_key_locked` the page gets the
  // Escape key too.
  void LockKeyboard(content::PageContents* page, bool esc_key_locked);

  // A key before the page: true when it ended full screen or a lock, so the page must not get it.
  bool HandleUserKeyEvent(const content::NativeWebKeyboardEvent& event);

 private:
  // Whether a page holds the keyboard with the Escape key.
  bool EscapeBelongsToPage() const;

  base::WeakPtr<content::PageContents> fullscreen_page_;
  base::WeakPtr<content::PageContents> pointer_lock_page_;
  base::WeakPtr<content::PageContents> keyboard_lock_page_;
  bool esc_key_locked_ = false;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_EXCLUSIVE_ACCESS_MANAGER_H_
