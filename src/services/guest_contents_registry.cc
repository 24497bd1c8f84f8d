/*
 * Maps instance ids to weakly held pairs of guest and embedder, and walks the guests of one
 * embedder by comparing embedder pointers over the whole map. The registry lives in the browser
 * context's user data, where the first request puts it; the free function at the end gets there
 * from a page.
 */
#include "src/services/guest_contents_registry.h"

#include <memory>
#include <vector>

#include "engine/content/browser_context.h"
#include "engine/content/page_contents.h"

namespace brindlex {

namespace {

// The user-data key: its address.
const char kGuestContentsRegistryKey = 0;

}  // namespace

// static
GuestContentsRegistry* GuestContentsRegistry::GetOrCreateForContext(
    content::BrowserContext* context) {
  auto* registry =
      static_cast<GuestContentsRegistry*>(context->GetUserData(&kGuestContentsRegistryKey));
  if (registry)
    return registry;
  auto made = std::make_unique<GuestContentsRegistry>();
  registry = made.get();
  context->SetUserData(&kGuestContentsRegistryKey, std::move(made));
  return registry;
}

GuestContentsRegistry::GuestContentsRegistry() = default;

GuestContentsRegistry::~GuestContentsRegistry() = default;

void GuestContentsRegistry::AddGuestContents(int32_t instance_id,
                                             content::PageContents* embedder,
                                             content::PageContents* guest) {
  // A null page is stored as a null weak pointer; the entry then exists, but no walk visits it.
  guests_[instance_id] = {guest ? guest->GetWeakPtr() : nullptr,
                          embedder ? embedder->GetWeakPtr() : nullptr};
}

void GuestContentsRegistry::RemoveGuestContents(int32_t instance_id) {
  guests_.erase(instance_id);
}

bool GuestContentsRegistry::ForEachGuestOfEmbedder(content::PageContents* embedder,
                                                   const GuestCallback& callback) {
  // Without this check, null would equal the expired embedder pointers in the map, and guests
  // whose embedder went would be visited.
  if (!embedder)
    return false;
  // Taken first: a callback may add or remove entries.
  std::vector<base::WeakPtr<content::PageContents>> guests;
  for (const auto& [instance_id, entry] : guests_) {
    if (entry.embedder.get() == embedder && entry.guest)
      guests.push_back(entry.guest);
  }
  for (const base::WeakPtr<content::PageContents>& guest : guests) {
    // Tested again because an earlier callback may have deleted this guest. One whose entry was
    // merely removed meanwhile is still visited.
    if (guest && callback(guest.get()))
      return true;
  }
  return false;
}

GuestContentsRegistry* GetGuestContentsRegistry(content::PageContents* page) {
  content::BrowserContext* context = page ? page->GetBrowserContext() : nullptr;
  return context ? GuestContentsRegistry::GetOrCreateForContext(context) : nullptr;
}

}  // namespace brindlex
