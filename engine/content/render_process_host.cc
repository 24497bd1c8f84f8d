#include "engine/content/render_process_host.h"

#include <map>

#include "engine/base/logging.h"

namespace content {

namespace {

// UI thread only, as every host is.
std::map<int, RenderProcessHost*>& LiveHosts() {
  static std::map<int, RenderProcessHost*>* const hosts = new std::map<int, RenderProcessHost*>;
  return *hosts;
}

int NextProcessId() {
  static int last_id = 0;
  CHECK_LT(last_id, 0x7fffffff);
  return ++last_id;
}

}  // namespace

RenderProcessHost::RenderProcessHost(BrowserContext* browser_context)
    : id_(NextProcessId()), browser_context_(browser_context) {
  LiveHosts().emplace(id_, this);
}

RenderProcessHost::~RenderProcessHost() {
  for (RenderProcessHostObserver& observer : observers_)
    observer.RenderProcessHostDestroyed(this);
  observers_.Clear();
  LiveHosts().erase(id_);
}

// static
RenderProcessHost* RenderProcessHost::FromID(int id) {
  const auto it = LiveHosts().find(id);
  return it == LiveHosts().end() ? nullptr : it->second;
}

void RenderProcessHost::AddObserver(RenderProcessHostObserver* observer) {
  observers_.AddObserver(observer);
}

void RenderProcessHost::RemoveObserver(RenderProcessHostObserver* observer) {
  observers_.RemoveObserver(observer);
}

bool RenderProcessHost::HasObserver(const RenderProcessHostObserver* observer) const {
  return observers_.HasObserver(observer);
}

void RenderProcessHost::NotifyReady() {
  for (RenderProcessHostObserver& observer : observers_)
    observer.RenderProcessReady(this);
}

void RenderProcessHost::NotifyExited(const ChildProcessTerminationInfo& info) {
  for (RenderProcessHostObserver& observer : observers_)
    observer.RenderProcessExited(this, info);
}

}  // namespace content
