/*
 * Keeps the process-wide client in an unowned atomic pointer and supplies the default image
 * lookup, one shared empty image for every id.
 */
#include "engine/content/content_client.h"

#include <atomic>

namespace content {

namespace {
std::atomic<ContentClient*> g_content_client{nullptr};
}  // namespace

ContentClient::Schemes::Schemes() = default;
ContentClient::Schemes::Schemes(const Schemes&) = default;
ContentClient::Schemes& ContentClient::Schemes::operator=(const Schemes&) = default;
ContentClient::Schemes::~Schemes() = default;

const gfx::MultiScaleImage& ContentClient::CommonClientNativeImage(int resource_id) {
  // Never deleted, so returned references stay valid even during static destruction at exit.
  static const gfx::MultiScaleImage* const empty = new gfx::MultiScaleImage();
  return *empty;
}

void SetContentClient(ContentClient* client) {
  // Pairs with the acquire load in GetContentClient(): a thread that sees `client` also sees the
  // writes made before this store.
  g_content_client.store(client, std::memory_order_release);
}

ContentClient* GetContentClient() {
  return g_content_client.load(std::memory_order_acquire);
}

}  // namespace content
