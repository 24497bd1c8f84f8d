// HostWindowObserver: everything that happens to one host window (host_window.h), one operation
// per event. Every operation has an empty default; an observer overrides what it needs.
//
// A veto travels as `prevent`, a pointer to a boolean that starts false: set it to true to veto.
//
// Walks: the window calls the observers in registration order; an observer added during a walk
// is called by that walk, one removed during a walk is not called from then on, and an observer
// that is destroyed while registered leaves every window it observes. Observers may add or
// remove observers, raise further notifications or close other windows while they are called;
// they must not destroy the window whose notification is running.
//
// Threading: UI thread.
#ifndef SRC_UI_HOST_WINDOW_OBSERVER_H_
#define SRC_UI_HOST_WINDOW_OBSERVER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/values.h"
#include "engine/base/weak_ptr.h"
#include "engine/ui/geometry.h"
#include "src/common/resize_edge.h"

namespace brindlex {

class HostWindow;

class HostWindowObserver {
 public:
  HostWindowObserver(const HostWindowObserver&) = delete;
  HostWindowObserver& operator=(const HostWindowObserver&) = delete;

  // First round of a close request: may the window close?
  virtual void OnCloseQuery(bool* prevent) {}
  // Asks for the window's preferred width; nothing raises it on this platform.
  virtual void OnPreferredWidthQuery(int32_t* width) {}
  // Second round: a veto stops the immediate close.
  virtual void OnCloseRequested(bool* prevent) {}
  // Once per window.
  virtual void OnClosed() {}
  virtual void OnSystemShutdown() {}
  virtual void OnFocusLost() {}
  virtual void OnFocusGained() {}
  virtual void OnShown() {}
  virtual void OnHidden() {}
  virtual void OnMaximized() {}
  virtual void OnUnmaximized() {}
  virtual void OnMinimized() {}
  virtual void OnRestored() {}
  // One step of a user resize: the proposed bounds (screen DIPs); a veto keeps the current ones.
  virtual void OnResizing(const gfx::Rect& bounds, ResizeEdge edge, bool* prevent) {}
  // The content size changed.
  virtual void OnResized() {}
  virtual void OnResizeFinished() {}
  virtual void OnMoving(const gfx::Rect& bounds, bool* prevent) {}
  virtual void OnMoved() {}
  virtual void OnMoveFinished() {}
  // Nothing raises these four on this platform.
  virtual void OnWindowSignalA() {}
  virtual void OnWindowSignalB() {}
  virtual void OnWindowTextSignal(const std::string& text) {}
  virtual void OnWindowNumberSignal(double number) {}
  virtual void OnFullscreenEntered() {}
  virtual void OnFullscreenLeft() {}
  // The page asked for fullscreen itself, or left it.
  virtual void OnPageFullscreenEntered() {}
  virtual void OnPageFullscreenLeft() {}
  virtual void OnAlwaysOnTopChanged() {}
  // Nothing raises these two on this platform.
  virtual void OnWindowTextDictionarySignal(const std::string& text,
                                            const base::Value::Dict& dict) {}
  virtual void OnWindowSignalC() {}
  // The system menu was asked for at screen point (x, y); a veto suppresses it.
  virtual void OnSystemMenuRequested(int32_t x, int32_t y, bool* prevent) {}
  // Every system message of the window, before the window handles it.
  virtual void OnRawWindowMessage(uint32_t message, uintptr_t first, intptr_t second) {}
  virtual void OnAppCommand(const std::string& command_name) {}
  // The area the caption buttons cover, in window coordinates.
  virtual void OnCaptionAreaChanged(const gfx::Rect& area) {}

 protected:
  HostWindowObserver();
  // Leaves every window it still observes.
  virtual ~HostWindowObserver();

 private:
  friend class HostWindow;

  std::vector<base::WeakPtr<HostWindow>> observed_windows_;
};

}  // namespace brindlex

#endif  // SRC_UI_HOST_WINDOW_OBSERVER_H_
