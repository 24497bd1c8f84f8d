// The engine's child processes other than renderers (utility and GPU processes), and the
// process-wide observer list through which others follow their lives. Renderers have their own
// host and observer interface (render_process_host.h).
//
// A child process host reports, in this order for one child:
//   launched and connected       the child started and its channel is up
//   then one of: disconnected    the channel closed while the child was not known to have ended
//                crashed         the child ended by a fault (or out of memory)
//                killed          the child was ended by someone else (a kill, a signal)
//
// Ownership: observers are not owned and remove themselves before they go. Threading: UI thread
// (hosts post their reports there).
#ifndef ENGINE_CONTENT_BROWSER_CHILD_PROCESS_OBSERVER_H_
#define ENGINE_CONTENT_BROWSER_CHILD_PROCESS_OBSERVER_H_

#include <cstdint>
#include <string>

#include "engine/content/child_process_termination_info.h"
#include "engine/content/process_type.h"

namespace content {

// What a host tells of its child.
struct ChildProcessData {
  int32_t process_type = kProcessTypeUnknown;
  // Unique among the child processes of the main process (renderers count apart).
  int id = 0;
  // The child's system process id; 0 when it has none (yet, or any more).
  int pid = 0;
  // The non-localised name of the service the child runs (for metrics), e.g. "network.mojom".
  std::string metrics_name;
  // The name shown to users.
  std::u16string name;
};

class BrowserChildProcessObserver {
 public:
  virtual void BrowserChildProcessLaunchedAndConnected(const ChildProcessData& data) {}
  virtual void BrowserChildProcessHostDisconnected(const ChildProcessData& data) {}
  virtual void BrowserChildProcessCrashed(const ChildProcessData& data,
                                          const ChildProcessTerminationInfo& info) {}
  virtual void BrowserChildProcessKilled(const ChildProcessData& data,
                                         const ChildProcessTerminationInfo& info) {}

  // Adding an observer twice, or removing one that is not there, does nothing.
  static void Add(BrowserChildProcessObserver* observer);
  static void Remove(BrowserChildProcessObserver* observer);

 protected:
  virtual ~BrowserChildProcessObserver() = default;
};

// What child process hosts call (and tests, in their place) to tell every observer.
void NotifyBrowserChildProcessLaunchedAndConnected(const ChildProcessData& data);
void NotifyBrowserChildProcessHostDisconnected(const ChildProcessData& data);
// A crashed or an out-of-memory status is reported as a crash, every other end as a kill.
void NotifyBrowserChildProcessExited(const ChildProcessData& data,
                                     const ChildProcessTerminationInfo& info);

}  // namespace content

#endif  // ENGINE_CONTENT_BROWSER_CHILD_PROCESS_OBSERVER_H_
