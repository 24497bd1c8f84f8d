/*
 * Holds the process-wide list of web UI factories and extracts hosts from URLs. Registration and
 * lookup share one registry, created on first use and guarded by its lock. UrlHostOf() touches
 * none of that state and works on its argument alone.
 */
#include "engine/content/web_ui_controller_factory.h"

#include <algorithm>

#include "engine/base/lock.h"
#include "engine/base/string_util.h"
#include "engine/content/testing/content_test_api.h"

namespace content {

namespace {

struct FactoryRegistry {
  base::Lock lock;
  std::vector<WebUiControllerFactory*> factories;
};

FactoryRegistry& GetFactoryRegistry() {
  static FactoryRegistry* const registry = new FactoryRegistry;
  return *registry;
}

}  // namespace

void RegisterWebUiControllerFactory(WebUiControllerFactory* factory) {
  FactoryRegistry& registry = GetFactoryRegistry();
  base::AutoLock hold(registry.lock);
  if (std::find(registry.factories.begin(), registry.factories.end(), factory) ==
      registry.factories.end())
    registry.factories.push_back(factory);
}

std::vector<WebUiControllerFactory*> GetWebUiControllerFactories() {
  FactoryRegistry& registry = GetFactoryRegistry();
  base::AutoLock hold(registry.lock);
  // Returns a copy made under the lock, so callers can walk it, or register more factories,
  // without holding the lock.
  return registry.factories;
}

void ClearWebUiControllerFactoriesForTesting() {
  FactoryRegistry& registry = GetFactoryRegistry();
  base::AutoLock hold(registry.lock);
  registry.factories.clear();
}

std::string UrlHostOf(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || url.substr(colon + 1, 2) != "//")
    return std::string();
  std::string_view authority = url.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#\\"));
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos)
    authority = authority.substr(at + 1);
  // A bracketed address keeps its colons; otherwise the port follows the last colon.
  if (!authority.empty() && authority.front() == '[') {
    // "[::1]:80" gives "[::1]"; with no closing bracket the whole remainder is kept.
    const size_t close = authority.find(']');
    authority = authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1);
  } else {
    authority = authority.substr(0, authority.find(':'));
  }
  return base::ToLowerASCII(authority);
}

}  // namespace content
