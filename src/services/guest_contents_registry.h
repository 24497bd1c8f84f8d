// GuestContentsRegistry: the guest pages of one session, by the instance id that the embedding
// element gave each, with the page that embeds it, so that an embedder's guests can be found.
//
//   GuestContentsRegistry* registry = GetGuestContentsRegistry(embedder_page);
//   registry->AddGuestContents(instance_id, embedder_page, guest_page);
//   registry->ForEachGuestOfEmbedder(embedder_page, [](content::PageContents* guest) { ... });
//
// Entries hold their pages weakly: a page that went is skipped until its entry is removed.
//
// Ownership: the session (browser context) owns its registry (user data); the registry owns
// neither page. Threading: UI thread.
#ifndef SRC_SERVICES_GUEST_CONTENTS_REGISTRY_H_
#define SRC_SERVICES_GUEST_CONTENTS_REGISTRY_H_

#include <cstdint>
#include <functional>
#include <map>

#include "engine/base/supports_user_data.h"
#include "engine/base/weak_ptr.h"

namespace content {
class BrowserContext;
class PageContents;
}  // namespace content

namespace brindlex {

class GuestContentsRegistry : public base::SupportsUserData::Data {
 public:
  // Answers true to stop the walk.
  using GuestCallback = std::function<bool(content::PageContents* guest)>;

  // The registry of `context`, made on the first request.
  static GuestContentsRegistry* GetOrCreateForContext(content::BrowserContext* context);

  GuestContentsRegistry();
  GuestContentsRegistry(const GuestContentsRegistry&) = delete;
  GuestContentsRegistry& operator=(const GuestContentsRegistry&) = delete;
  ~GuestContentsRegistry() override;

  // Replaces an earlier entry of `instance_id`.
  void AddGuestContents(int32_t instance_id,
                        content::PageContents* embedder,
                        content::PageContents* guest);
  // Nothing for an id without an entry.
  void RemoveGuestContents(int32_t instance_id);
  // Runs `callback` on each live guest of `embedder`, in ascending id order, until one answers
  // true; answers whether one did.
  bool ForEachGuestOfEmbedder(content::PageContents* embedder, const GuestCallback& callback);

 private:
  struct Entry {
    base::WeakPtr<content::PageContents> guest;
    base::WeakPtr<content::PageContents> embedder;
  };
  std::map<int32_t, Entry> guests_;
};

// The guest registry of `page`'s session; null for a null page or a page without a session.
GuestContentsRegistry* GetGuestContentsRegistry(content::PageContents* page);

}  // namespace brindlex

#endif  // SRC_SERVICES_GUEST_CONTENTS_REGISTRY_H_
