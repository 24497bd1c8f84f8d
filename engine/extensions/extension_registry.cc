#include "engine/extensions/extension_registry.h"

#include <memory>
#include <utility>

#include "engine/base/string_util.h"
#include "engine/content/browser_context.h"

namespace extensions {
namespace {

// The user-data key: its address.
const char kExtensionRegistryKey = 0;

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

void ExtensionRegistry::AddEnabled(std::string id, const std::set<std::string>& mime_types) {
  std::set<std::string> lower;
  for (const std::string& type : mime_types)
    lower.insert(base::ToLowerASCII(type));
  enabled_.insert_or_assign(std::move(id), std::move(lower));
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

std::map<std::string, std::string> BuildMimeHandlerMap(content::BrowserContext* context) {
  std::map<std::string, std::string> handlers;
  if (!context)
    return handlers;
  for (const auto& [id, types] : ExtensionRegistry::Get(context)->enabled()) {
    for (const std::string& type : types)
      handlers.emplace(type, id);
  }
  return handlers;
}

}  // namespace extensions
