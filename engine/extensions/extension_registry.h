// ExtensionRegistry: the extensions of one browser context that are enabled, by id. The parts of
// the extension layer that load, enable and disable extensions keep it; the rest of the system
// asks it whether an id names an enabled extension before it gives that extension's pages
// anything.
//
// Ownership: the browser context owns its registry (user data). Threading: UI thread.
#ifndef ENGINE_EXTENSIONS_EXTENSION_REGISTRY_H_
#define ENGINE_EXTENSIONS_EXTENSION_REGISTRY_H_

#include <set>
#include <string>
#include <string_view>

#include "engine/base/supports_user_data.h"

namespace content {
class BrowserContext;
}

namespace extensions {

class ExtensionRegistry : public base::SupportsUserData::Data {
 public:
  // The registry of `context`, made empty on first use; null for a null context.
  static ExtensionRegistry* Get(content::BrowserContext* context);

  ExtensionRegistry();
  ExtensionRegistry(const ExtensionRegistry&) = delete;
  ExtensionRegistry& operator=(const ExtensionRegistry&) = delete;
  ~ExtensionRegistry() override;

  void AddEnabled(std::string id) { enabled_.insert(std::move(id)); }
  // False when `id` was not enabled.
  bool RemoveEnabled(std::string_view id);
  // An empty id names no extension.
  bool IsEnabled(std::string_view id) const;
  const std::set<std::string, std::less<>>& enabled_ids() const { return enabled_; }

 private:
  std::set<std::string, std::less<>> enabled_;
};

}  // namespace extensions

#endif  // ENGINE_EXTENSIONS_EXTENSION_REGISTRY_H_
