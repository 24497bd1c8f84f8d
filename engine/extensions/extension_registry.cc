/*
 * Stores the enabled extensions and the user's file-access choices as two separate user-data
 * objects of a browser context, each made on first request. Extensions enter through AddEnabled(),
 * which lower-cases their MIME types, and BuildMimeHandlerMap() turns those entries round into a
 * lookup by type. Ids are compared exactly as given, so callers must keep to one spelling.
 */
#include "engine/extensions/extension_registry.h"

#include <memory>
#include <utility>

#include "engine/base/string_util.h"
#include "engine/content/browser_context.h"

namespace extensions {
namespace {

// The user-data key: its address.
const char kExtensionRegistryKey = 0;
// Both keys hold the same value; only their distinct addresses keep the registry and the
// preferences apart in one context.
const char kExtensionPrefsKey = 0;

}  // namespace

// static
ExtensionRegistry* ExtensionRegistry::Get(content::BrowserContext* context) {
  if (!context)
    return nullptr;
  auto* registry = static_cast<ExtensionRegistry*>(context->GetUserData(&kExtensionRegistryKey));
  if (!registry) {
    auto made = std::make_unique<ExtensionRegistry>();
    registry = made.get();
    context->SetUserData(&kExtensionRegistryKey, std::move(made));
  }
  return registry;
}

ExtensionRegistry::ExtensionRegistry() = default;
ExtensionRegistry::~ExtensionRegistry() = default;

// Leaves type, location and root at their defaults, so an extension enabled this way has no files
// to serve.
void ExtensionRegistry::AddEnabled(std::string id, const std::set<std::string>& mime_types) {
  EnabledExtension extension;
  extension.mime_types = mime_types;
  AddEnabled(std::move(id), std::move(extension));
}

void ExtensionRegistry::AddEnabled(std::string id, EnabledExtension extension) {
  // The elements of a set cannot be changed in place, so the lower-cased types go into a new one,
  // where "Text/HTML" and "text/html" become a single entry.
  std::set<std::string> lower;
  for (const std::string& type : extension.mime_types)
    lower.insert(base::ToLowerASCII(type));
  extension.mime_types = std::move(lower);
  // Enabling an id again replaces its whole entry, MIME types included, rather than merging the
  // two.
  enabled_.insert_or_assign(std::move(id), std::move(extension));
}

const EnabledExtension* ExtensionRegistry::GetEnabled(std::string_view id) const {
  auto it = enabled_.find(id);
  return it == enabled_.end() ? nullptr : &it->second;
}

bool ExtensionRegistry::RemoveEnabled(std::string_view id) {
  auto it = enabled_.find(id);
  if (it == enabled_.end())
    return false;
  enabled_.erase(it);
  return true;
}

bool ExtensionRegistry::IsEnabled(std::string_view id) const {
  return !id.empty() && enabled_.contains(id);
}

// static
ExtensionPrefs* ExtensionPrefs::Get(content::BrowserContext* context) {
  if (!context)
    return nullptr;
  auto* prefs = static_cast<ExtensionPrefs*>(context->GetUserData(&kExtensionPrefsKey));
  if (!prefs) {
    auto made = std::make_unique<ExtensionPrefs>();
    prefs = made.get();
    context->SetUserData(&kExtensionPrefsKey, std::move(made));
  }
  return prefs;
}

ExtensionPrefs::ExtensionPrefs() = default;
ExtensionPrefs::~ExtensionPrefs() = default;

// Only allowed ids are stored, so absence means no, both for an id never seen and for one switched
// off again.
void ExtensionPrefs::SetAllowFileAccess(std::string_view id, bool allow) {
  if (allow)
    file_access_.emplace(id);
  else if (auto it = file_access_.find(id); it != file_access_.end())
    file_access_.erase(it);
}

bool ExtensionPrefs::AllowFileAccess(std::string_view id) const {
  return file_access_.contains(id);
}

std::map<std::string, std::string> BuildMimeHandlerMap(content::BrowserContext* context) {
  std::map<std::string, std::string> handlers;
  if (!context)
    return handlers;
  for (const auto& [id, extension] : ExtensionRegistry::Get(context)->enabled()) {
    // The registry is walked in id order and emplace() keeps an entry that exists: if "aaa" and
    // "bbb" both list text/html, the map holds text/html with "aaa".
    for (const std::string& type : extension.mime_types)
      handlers.emplace(type, id);
  }
  return handlers;
}

}  // namespace extensions
