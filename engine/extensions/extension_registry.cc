#include "engine/extensions/extension_registry.h"

#include <memory>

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

}  // namespace extensions
