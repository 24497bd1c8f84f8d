#include "engine/content/content_client.h"

#include <atomic>

namespace content {

namespace {
std::atomic<ContentClient*> g_content_client{nullptr};
}  // namespace

void SetContentClient(ContentClient* client) {
  g_content_client.store(client, std::memory_order_release);
}

ContentClient* GetContentClient() {
  return g_content_client.load(std::memory_order_acquire);
}

}  // namespace content
