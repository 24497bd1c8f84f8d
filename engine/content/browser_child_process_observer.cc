/*
 * Passes each report about a child process on to the registered observers, through one list shared
 * by the whole process. Add and Remove edit that list, and the three Notify functions walk it;
 * when a child has ended, its termination status picks which of two observer methods is called.
 */
#include "engine/content/browser_child_process_observer.h"

#include "engine/base/observer_list.h"

namespace content {

namespace {

base::ObserverList<BrowserChildProcessObserver>& Observers() {
  // Never destroyed: hosts may report while the process ends.
  static auto* observers = new base::ObserverList<BrowserChildProcessObserver>;
  return *observers;
}

}  // namespace

// static
void BrowserChildProcessObserver::Add(BrowserChildProcessObserver* observer) {
  if (!Observers().HasObserver(observer))
    Observers().AddObserver(observer);
}

// static
void BrowserChildProcessObserver::Remove(BrowserChildProcessObserver* observer) {
  Observers().RemoveObserver(observer);
}

void NotifyBrowserChildProcessLaunchedAndConnected(const ChildProcessData& data) {
  for (BrowserChildProcessObserver& observer : Observers())
    observer.BrowserChildProcessLaunchedAndConnected(data);
}

void NotifyBrowserChildProcessHostDisconnected(const ChildProcessData& data) {
  for (BrowserChildProcessObserver& observer : Observers())
    observer.BrowserChildProcessHostDisconnected(data);
}

void NotifyBrowserChildProcessExited(const ChildProcessData& data,
                                     const ChildProcessTerminationInfo& info) {
  // Decided once, so all observers get the same verdict. A kOom status, for example, leads to
  // BrowserChildProcessCrashed; `info` goes along unchanged for observers that must tell it from a
  // fault.
  const bool crashed =
      info.status == TerminationStatus::kProcessCrashed || info.status == TerminationStatus::kOom;
  for (BrowserChildProcessObserver& observer : Observers()) {
    if (crashed)
      observer.BrowserChildProcessCrashed(data, info);
    else
      observer.BrowserChildProcessKilled(data, info);
  }
}

}  // namespace content
