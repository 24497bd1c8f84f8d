/*
 * Holds the process-wide scheme lists in one registry, created on first use.
 * RegisterContentSchemes() replaces the content lists with the client's, while AddContentSchemes()
 * appends to them, so additions made before a registration are lost. The list of schemes without
 * wildcard hosts is separate, and is read and written under the lock.
 */
#include "engine/content/url_schemes.h"

#include <utility>

#include "engine/base/lock.h"

namespace content {

namespace {

struct SchemeRegistry {
  base::Lock lock;
  ContentClient::Schemes content_schemes;
  std::vector<std::string> without_wildcard_hosts;
};

// Never destroyed: URLs may be parsed while static destructors run.
SchemeRegistry& GetRegistry() {
  static SchemeRegistry* const registry = new SchemeRegistry;
  return *registry;
}

}  // namespace

void RegisterContentSchemes() {
  ContentClient::Schemes schemes;
  if (ContentClient* client = GetContentClient())
    client->AddEmbedderSchemes(&schemes);
  // The client has filled its lists before the lock is taken, so embedder code does not run under
  // it. With no client, empty lists replace the old ones.
  SchemeRegistry& registry = GetRegistry();
  base::AutoLock hold(registry.lock);
  registry.content_schemes = std::move(schemes);
}

void AddContentSchemes(const ContentClient::Schemes& schemes) {
  SchemeRegistry& registry = GetRegistry();
  base::AutoLock hold(registry.lock);
  ContentClient::Schemes& kept = registry.content_schemes;
  for (auto [list, added] :
       {std::pair{&kept.standard_schemes, &schemes.standard_schemes},
        std::pair{&kept.savable_schemes, &schemes.savable_schemes},
        std::pair{&kept.service_worker_schemes, &schemes.service_worker_schemes},
        std::pair{&kept.cors_enabled_schemes, &schemes.cors_enabled_schemes},
        std::pair{&kept.csp_bypassing_schemes, &schemes.csp_bypassing_schemes},
        std::pair{&kept.secure_schemes, &schemes.secure_schemes}}) {
    // Duplicates are kept: {a} plus {a, b} gives {a, a, b}.
    list->insert(list->end(), added->begin(), added->end());
  }
}

const ContentClient::Schemes& GetContentSchemes() {
  // Written only during start-up, before readers exist (see the header).
  return GetRegistry().content_schemes;
}

void SetSchemesWithoutWildcardHosts(const char* const* schemes, size_t count) {
  std::vector<std::string> copies;
  // A null array counts as empty, and null entries are skipped.
  for (size_t i = 0; schemes && i < count; ++i) {
    if (schemes[i])
      copies.emplace_back(schemes[i]);
  }
  SchemeRegistry& registry = GetRegistry();
  base::AutoLock hold(registry.lock);
  registry.without_wildcard_hosts = std::move(copies);
}

std::vector<std::string> GetSchemesWithoutWildcardHosts() {
  SchemeRegistry& registry = GetRegistry();
  base::AutoLock hold(registry.lock);
  // Returns a copy, made while the lock is held.
  return registry.without_wildcard_hosts;
}

}  // namespace content
