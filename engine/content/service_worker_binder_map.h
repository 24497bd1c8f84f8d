// ServiceWorkerBinderMap: binds the interfaces, on pipes of their own, that a service worker asks
// the main process for, by name, handing each binder what it needs to know of the worker: its
// render process, its scope and its script.
//
//   map.Add<BadgeService>(base::BindRepeating(&BindWorkerBadge));
//   map.TryBind(worker_info, name, std::move(pipe));
//
// The embedder fills a map through
// ContentBrowserClient::RegisterBrowserInterfaceBindersForServiceWorker.
// TODO: the engine's service workers, which make the map and route their requests to it.
//
// Threading: UI thread; binders run inside TryBind.
#ifndef ENGINE_CONTENT_SERVICE_WORKER_BINDER_MAP_H_
#define ENGINE_CONTENT_SERVICE_WORKER_BINDER_MAP_H_

#include <map>
#include <string>
#include <utility>

#include "engine/base/callback.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/url/url.h"

namespace content {

// The worker that asks: its process, its registration's scope and the script it runs.
struct ServiceWorkerInfo {
  int process_id = 0;
  url::Url scope;
  url::Url script_url;
};

class ServiceWorkerBinderMap {
 public:
  using Binder =
      base::RepeatingCallback<void(const ServiceWorkerInfo& worker, ipc::MessagePipeHandle pipe)>;

  ServiceWorkerBinderMap();
  ServiceWorkerBinderMap(const ServiceWorkerBinderMap&) = delete;
  ServiceWorkerBinderMap& operator=(const ServiceWorkerBinderMap&) = delete;
  ~ServiceWorkerBinderMap();

  // Replaces an earlier binder of the same name.
  void Add(const std::string& name, Binder binder);
  template <typename Interface>
  void Add(base::RepeatingCallback<void(const ServiceWorkerInfo&, ipc::PendingReceiver<Interface>)>
               binder) {
    Add(Interface::Name_,
        base::BindRepeating(
            [](const base::RepeatingCallback<void(const ServiceWorkerInfo&,
                                                  ipc::PendingReceiver<Interface>)>& binder,
               const ServiceWorkerInfo& worker, ipc::MessagePipeHandle pipe) {
              binder.Run(worker, ipc::PendingReceiver<Interface>(std::move(pipe)));
            },
            std::move(binder)));
  }
  bool CanBind(const std::string& name) const;

  // Hands `pipe` to the binder for `name`. Without one, closes the pipe with the reason that
  // names the interface (ipc::kUnknownInterfaceReason) and returns false.
  bool TryBind(const ServiceWorkerInfo& worker,
               const std::string& name,
               ipc::MessagePipeHandle pipe);

 private:
  std::map<std::string, Binder> binders_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_SERVICE_WORKER_BINDER_MAP_H_
