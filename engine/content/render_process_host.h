// RenderProcessHost: the main process's handle on one renderer process, and the observer
// interface through which others follow its life.
//
// A host has a process id unique for the life of the main process (ids start at 1), belongs to
// one browser context, and is found by id while it lives (FromID). Its life, as the observers see
// it:
//
//   RenderProcessReady       the renderer has started and answers
//   RenderProcessExited      the renderer process ended (it may be launched again)
//   RenderProcessHostDestroyed  the host goes away; the last call an observer gets
//
// Ownership: the engine owns hosts; observers are not owned and remove themselves (or are dropped
// when the host is destroyed, after RenderProcessHostDestroyed). Threading: UI thread.
#ifndef ENGINE_CONTENT_RENDER_PROCESS_HOST_H_
#define ENGINE_CONTENT_RENDER_PROCESS_HOST_H_

#include "engine/base/observer_list.h"

namespace content {

class BrowserContext;
class RenderProcessHost;

// How a renderer process ended.
struct ChildProcessTerminationInfo {
  int exit_code = 0;
  // False when the process ended normally.
  bool crashed = false;
};

class RenderProcessHostObserver {
 public:
  virtual void RenderProcessReady(RenderProcessHost* host) {}
  virtual void RenderProcessExited(RenderProcessHost* host,
                                   const ChildProcessTerminationInfo& info) {}
  virtual void RenderProcessHostDestroyed(RenderProcessHost* host) {}

 protected:
  virtual ~RenderProcessHostObserver() = default;
};

class RenderProcessHost {
 public:
  explicit RenderProcessHost(BrowserContext* browser_context);
  RenderProcessHost(const RenderProcessHost&) = delete;
  RenderProcessHost& operator=(const RenderProcessHost&) = delete;
  // Tells the observers (RenderProcessHostDestroyed), then stops being found by id.
  ~RenderProcessHost();

  // The live host with `id`, or null.
  static RenderProcessHost* FromID(int id);

  int GetID() const { return id_; }
  BrowserContext* GetBrowserContext() const { return browser_context_; }

  void AddObserver(RenderProcessHostObserver* observer);
  void RemoveObserver(RenderProcessHostObserver* observer);
  bool HasObserver(const RenderProcessHostObserver* observer) const;

  // The process launcher's reports (tests drive them too).
  void NotifyReady();
  void NotifyExited(const ChildProcessTerminationInfo& info);

 private:
  const int id_;
  BrowserContext* const browser_context_;
  base::ObserverList<RenderProcessHostObserver> observers_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_RENDER_PROCESS_HOST_H_
