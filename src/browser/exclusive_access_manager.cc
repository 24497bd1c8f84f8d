#include "src/browser/exclusive_access_manager.h"

#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/content/pointer_lock_result.h"
#include "engine/ui/events.h"

namespace brindlex {

ExclusiveAccessManager::ExclusiveAccessManager() = default;

ExclusiveAccessManager::~ExclusiveAccessManager() = default;

void ExclusiveAccessManager::EnterFullscreen(content::FrameHost* frame,
                                             const content::FullscreenOptions& options) {
  content::PageContents* page = frame ? frame->GetPageContents() : nullptr;
  if (!page)
    return;
  // TODO: full screen on another display than the window's, once windows can move to one.
  fullscreen_page_ = page->GetWeakPtr();
}

void ExclusiveAccessManager::ExitFullscreen(content::PageContents* page) {
  if (IsFullscreenHeldBy(page))
    fullscreen_page_.reset();
}

bool ExclusiveAccessManager::IsFullscreenHeldBy(const content::PageContents* page) const {
  return page && fullscreen_page_.get() == page;
}

void ExclusiveAccessManager::LockPointer(content::PageContents* page,
                                         bool user_gesture,
                                         bool last_unlocked_by_target) {
  // TODO: refuse a re-lock without a user gesture shortly after the user's Escape
  // (user_gesture, last_unlocked_by_target), once the engine reports who unlocked.
  pointer_lock_page_ = page->GetWeakPtr();
  page->GotResponseToPointerLockRequest(content::PointerLockResult::kSuccess);
}

void ExclusiveAccessManager::LockKeyboard(content::PageContents* page, bool esc_key_locked) {
  keyboard_lock_page_ = page->GetWeakPtr();
  esc_key_locked_ = esc_key_locked;
  page->GotResponseToKeyboardLockRequest(true);
}

bool ExclusiveAccessManager::EscapeBelongsToPage() const {
  content::PageContents* page = keyboard_lock_page_.get();
  return page && page->HasKeyboardLock() && esc_key_locked_;
}

bool ExclusiveAccessManager::HandleUserKeyEvent(const content::NativeWebKeyboardEvent& event) {
  if (event.event.type != content::WebInputEvent::Type::kRawKeyDown ||
      event.event.windows_key_code != ui::VKEY_ESCAPE) {
    return false;
  }
  // TODO: a long Escape press as the way out of a page that locked the Escape key.
  if (EscapeBelongsToPage())
    return false;
  // Each step may run the page's and its embedder's handlers, which may end the page or this
  // manager's owner: what to end is taken first, and only the weak references are read after.
  base::WeakPtr<content::PageContents> fullscreen_page = fullscreen_page_;
  base::WeakPtr<content::PageContents> pointer_lock_page = pointer_lock_page_;
  base::WeakPtr<content::PageContents> keyboard_lock_page = keyboard_lock_page_;
  fullscreen_page_.reset();
  pointer_lock_page_.reset();
  keyboard_lock_page_.reset();
  bool ended = false;
  if (fullscreen_page) {
    fullscreen_page->ExitFullscreen();
    ended = true;
  }
  if (pointer_lock_page && pointer_lock_page->HasPointerLock()) {
    pointer_lock_page->LostPointerLock();
    ended = true;
  }
  if (keyboard_lock_page && keyboard_lock_page->HasKeyboardLock()) {
    // The engine's way to end a granted lock: the answer turns into a refusal.
    keyboard_lock_page->GotResponseToKeyboardLockRequest(false);
    ended = true;
  }
  return ended;
}

}  // namespace brindlex
