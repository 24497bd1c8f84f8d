/*
 * Hands out the network service and announces it to the browser client on the first call.
 */
#include "engine/content/network_service_instance.h"

#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/content_features.h"

namespace content {

net::NetworkService* GetNetworkService() {
  static bool started = false;
  net::NetworkService* service = net::NetworkService::Get();
  // Set before the client runs, so a nested call cannot announce twice; a client installed after
  // the first call is never told.
  if (!started) {
    started = true;
    ContentClient* client = GetContentClient();
    if (client && client->browser())
      client->browser()->OnNetworkServiceCreated(service);
  }
  return service;
}

bool IsOutOfProcessNetworkService() {
  return !base::FeatureList::IsEnabled(features::kNetworkServiceInProcess);
}

}  // namespace content
