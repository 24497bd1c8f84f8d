#include "src/browser/open_window_list.h"

#include <algorithm>

#include "engine/base/logging.h"
#include "engine/base/observer_list.h"

namespace brindlex {

namespace {

struct OpenWindowList {
  std::vector<OpenWindow*> windows;
  base::ObserverList<OpenWindowObserver> observers{base::ObserverListPolicy::kAll};
};

// Made on first use and kept for the process: windows and observers come and go with the UI.
OpenWindowList& GetList() {
  static OpenWindowList* list = new OpenWindowList;
  return *list;
}

std::vector<base::WeakPtr<OpenWindow>> TakeWeakReferences() {
  std::vector<base::WeakPtr<OpenWindow>> references;
  for (OpenWindow* window : GetList().windows)
    references.push_back(window->GetOpenWindowWeakPtr());
  return references;
}

}  // namespace

OpenWindow::OpenWindow() = default;

OpenWindow::~OpenWindow() {
  // A window that forgot to remove itself must not be reached through the list afterwards.
  RemoveOpenWindow(this);
}

void AddOpenWindow(OpenWindow* window) {
  OpenWindowList& list = GetList();
  list.windows.push_back(window);
  for (OpenWindowObserver& observer : list.observers)
    observer.OnWindowAdded(window);
}

void RemoveOpenWindow(OpenWindow* window) {
  OpenWindowList& list = GetList();
  // A window that was never added (or has left) tells nobody anything: an all-closed notice for
  // it would quit an application whose windows are long gone, a second time.
  if (std::erase(list.windows, window) == 0)
    return;
  for (OpenWindowObserver& observer : list.observers)
    observer.OnWindowRemoved(window);
  if (list.windows.empty()) {
    for (OpenWindowObserver& observer : list.observers)
      observer.OnAllWindowsClosed();
  }
}

void ReportWindowCloseCancelled(OpenWindow* window) {
  for (OpenWindowObserver& observer : GetList().observers)
    observer.OnWindowCloseCancelled(window);
}

std::vector<OpenWindow*> GetOpenWindows() {
  return GetList().windows;
}

bool IsOpenWindowRegistryEmpty() {
  return GetList().windows.empty();
}

void AddOpenWindowObserver(OpenWindowObserver* observer) {
  if (GetList().observers.HasObserver(observer)) {
    LOG(WARNING) << "an open-window observer is added a second time; it stays listed once";
    return;
  }
  GetList().observers.AddObserver(observer);
}

void RemoveOpenWindowObserver(OpenWindowObserver* observer) {
  GetList().observers.RemoveObserver(observer);
}

void CloseEveryWindow() {
  for (const base::WeakPtr<OpenWindow>& window : TakeWeakReferences()) {
    if (window && !window->IsWindowClosed())
      window->CloseWindow();
  }
}

void DestroyEveryWindow() {
  for (const base::WeakPtr<OpenWindow>& window : TakeWeakReferences()) {
    if (window && !window->IsWindowClosed())
      window->DestroyWindow();
  }
}

}  // namespace brindlex
