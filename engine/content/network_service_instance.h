// GetNetworkService: the process's network service (engine/net/network_service.h) as the engine
// starts it: the first call starts it and lets the browser client configure it
// (ContentBrowserClient::OnNetworkServiceCreated) before anything uses it.
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_NETWORK_SERVICE_INSTANCE_H_
#define ENGINE_CONTENT_NETWORK_SERVICE_INSTANCE_H_

#include "engine/net/network_service.h"

namespace content {

net::NetworkService* GetNetworkService();

// Whether the network service runs in a process of its own (features::kNetworkServiceInProcess
// off); this build always runs it in the main process, and only what it is handed follows this.
bool IsOutOfProcessNetworkService();

}  // namespace content

#endif  // ENGINE_CONTENT_NETWORK_SERVICE_INSTANCE_H_
