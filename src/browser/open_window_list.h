// The open windows of the main process: the list that quitting closes, and the observers that
// hear when a window refused to close or the last one went away.
//
//   class NativeWindow : public OpenWindow {
//     NativeWindow() { AddOpenWindow(this); }
//     void CloseWindow() override {
//       if (!page_allows_unload_)
//         return ReportWindowCloseCancelled(this);
//       DestroyWindow();
//     }
//     void DestroyWindow() override { ...; RemoveOpenWindow(this); }
//   };
//
// Every native window (HostWindow) implements OpenWindow and is listed from its construction
// until it has closed. The list holds no ownership: a window removes itself before it is
// destroyed. When the removal leaves the list empty, the observers hear OnAllWindowsClosed().
//
// Threading: UI thread only, like every window.
#ifndef SRC_BROWSER_OPEN_WINDOW_LIST_H_
#define SRC_BROWSER_OPEN_WINDOW_LIST_H_

#include <vector>

#include "engine/base/weak_ptr.h"

namespace brindlex {

class OpenWindow {
 public:
  OpenWindow(const OpenWindow&) = delete;
  OpenWindow& operator=(const OpenWindow&) = delete;

  // Asks the window to close. It may refuse (its page keeps it open); it then calls
  // ReportWindowCloseCancelled(this). A window that closes calls RemoveOpenWindow(this).
  virtual void CloseWindow() = 0;
  // Closes the window at once, without asking its page; it calls RemoveOpenWindow(this).
  virtual void DestroyWindow() = 0;
  // True once the window has started closing (a second close request is not made then).
  virtual bool IsWindowClosed() const = 0;
  virtual bool IsWindowVisible() const = 0;
  virtual void FocusWindow(bool focus) = 0;

  base::WeakPtr<OpenWindow> GetOpenWindowWeakPtr() { return weak_factory_.GetWeakPtr(); }

 protected:
  OpenWindow();
  virtual ~OpenWindow();

 private:
  base::WeakPtrFactory<OpenWindow> weak_factory_{this};
};

class OpenWindowObserver {
 public:
  virtual void OnWindowAdded(OpenWindow* window) {}
  virtual void OnWindowRemoved(OpenWindow* window) {}
  // `window` refused a close request.
  virtual void OnWindowCloseCancelled(OpenWindow* window) {}
  // The last open window was removed.
  virtual void OnAllWindowsClosed() {}

 protected:
  virtual ~OpenWindowObserver() = default;
};

// A window added twice is listed twice, and one removal takes out every entry of it. Removing a
// window that is not listed changes nothing and tells nobody.
void AddOpenWindow(OpenWindow* window);
void RemoveOpenWindow(OpenWindow* window);
void ReportWindowCloseCancelled(OpenWindow* window);

// A copy of the list, oldest first (empty before the first window).
std::vector<OpenWindow*> GetOpenWindows();
bool IsOpenWindowRegistryEmpty();

// Observers added while a notification runs hear it too; removed ones do not. An observer already
// listed is not added again (the attempt is logged).
void AddOpenWindowObserver(OpenWindowObserver* observer);
void RemoveOpenWindowObserver(OpenWindowObserver* observer);

// Asks every open window that is not closed yet to close / closes every such window at once.
// Both walk weak references taken before the first call, so windows that go away meanwhile (one
// that a close takes with it) are skipped.
void CloseEveryWindow();
void DestroyEveryWindow();

}  // namespace brindlex

#endif  // SRC_BROWSER_OPEN_WINDOW_LIST_H_
