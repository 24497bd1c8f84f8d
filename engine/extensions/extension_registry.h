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

#include "engine/base/file_path.h"
#include "engine/base/supports_user_data.h"

namespace content {
class BrowserContext;
}

namespace extensions {

// The engine's numbering of what an extension is and where it was installed from.
inline constexpr int kTypeExtension = 1;
inline constexpr int kLocationInternal = 1;
inline constexpr int kLocationComponent = 5;
inline constexpr int kLocationExternalComponent = 10;

// What the rest of the system reads of one enabled extension.
struct EnabledExtension {
  // Lower-case MIME types its handler shows.
  std::set<std::string> mime_types;
  // kTypeExtension, or another value for the kinds of app.
  int type = kTypeExtension;
  int location = kLocationInternal;
  // Where its files are; empty when it has none to serve.
  base::FilePath root;

  bool IsComponent() const {
    return location == kLocationComponent || location == kLocationExternalComponent;
  }
};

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
  // Enables `id` with every field of `extension` (its MIME types compared without case).
  void AddEnabled(std::string id, EnabledExtension extension);
  // False when `id` was not enabled.
  bool RemoveEnabled(std::string_view id);
  // An empty id names no extension.
  bool IsEnabled(std::string_view id) const;
  // Null when `id` names no enabled extension; valid until the registry next changes.
  const EnabledExtension* GetEnabled(std::string_view id) const;
  const std::map<std::string, EnabledExtension, std::less<>>& enabled() const { return enabled_; }

 private:
  std::map<std::string, EnabledExtension, std::less<>> enabled_;
};

// ExtensionPrefs: what the user decided about each extension of one browser context, kept apart
// from the registry because it outlives an extension being disabled and enabled again.
//
// Ownership: the browser context owns it (user data). Threading: UI thread.
class ExtensionPrefs : public base::SupportsUserData::Data {
 public:
  // The preferences of `context`, made empty on first use; null for a null context.
  static ExtensionPrefs* Get(content::BrowserContext* context);

  ExtensionPrefs();
  ExtensionPrefs(const ExtensionPrefs&) = delete;
  ExtensionPrefs& operator=(const ExtensionPrefs&) = delete;
  ~ExtensionPrefs() override;

  // Whether the extension's pages may read file: URLs; off until the user allows it.
  void SetAllowFileAccess(std::string_view id, bool allow);
  bool AllowFileAccess(std::string_view id) const;

 private:
  std::set<std::string, std::less<>> file_access_;
};

// BuildMimeHandlerMap: lower-case MIME type -> the id of the enabled extension of `context` that
// shows it; where two claim a type, the id that sorts first keeps it. Empty for a null context.
std::map<std::string, std::string> BuildMimeHandlerMap(content::BrowserContext* context);

}  // namespace extensions

#endif  // ENGINE_EXTENSIONS_EXTENSION_REGISTRY_H_
