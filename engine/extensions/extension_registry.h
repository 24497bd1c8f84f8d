// ExtensionRegistry: the extensions of one browser context that are enabled, by id, with the MIME
// types whose documents each one shows (its MIME handler). The parts of the extension layer that
// load, enable and disable extensions keep it; the rest of the system asks it whether an id names
// an enabled extension before it gives that extension's pages anything, and which extension shows
// a type (BuildMimeHandlerMap).
//
// Ownership: the browser context owns its registry (user data). Threading: UI thread.
#ifndef ENGINE_EXTENSIONS_EXTENSION_REGISTRY_H_
#define ENGINE_EXTENSIONS_EXTENSION_REGISTRY_H_

#include <map>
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

  // `mime_types`: the types the extension's MIME handler shows (compared without case).
  void AddEnabled(std::string id, const std::set<std::string>& mime_types = {});
  // False when `id` was not enabled.
  bool RemoveEnabled(std::string_view id);
  // An empty id names no extension.
  bool IsEnabled(std::string_view id) const;
  // Id -> the lower-case MIME types its handler shows.
  const std::map<std::string, std::set<std::string>, std::less<>>& enabled() const {
    return enabled_;
  }

 private:
  std::map<std::string, std::set<std::string>, std::less<>> enabled_;
};

// BuildMimeHandlerMap: lower-case MIME type -> the id of the enabled extension of `context` that
// shows it; where two claim a type, the id that sorts first keeps it. Empty for a null context.
std::map<std::string, std::string> BuildMimeHandlerMap(content::BrowserContext* context);

}  // namespace extensions

#endif  // ENGINE_EXTENSIONS_EXTENSION_REGISTRY_H_
