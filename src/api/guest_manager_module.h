// The guest-manager module of the main process (kGuestManagerModuleName): how the runtime's
// script layer records an embedded guest page with the page that embeds it, in the session's
// guest registry (guest_contents_registry.h), and forgets it again.
//
//   const guests = process._linkedBinding('brindlex_guest_manager');
//   guests.addGuest(instanceId, embedderContents, guestContents, {zoomFactor: 1.5});
//   guests.removeGuest(embedderContents, instanceId);
//
// Contents arguments are live contents objects; an argument that does not convert throws a
// TypeError naming it, and nothing is recorded.
//
// Threading: the main thread, with a context entered.
#ifndef SRC_API_GUEST_MANAGER_MODULE_H_
#define SRC_API_GUEST_MANAGER_MODULE_H_

#include <v8.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace content {
class PageContents;
}

namespace brindlex {

inline constexpr std::string_view kAddGuestFunction = "addGuest";
inline constexpr std::string_view kRemoveGuestFunction = "removeGuest";
static_assert(kAddGuestFunction.size() == 8 && kRemoveGuestFunction.size() == 11);
inline constexpr std::string_view kGuestManagerEmbedderError =
    "embedder must be a live WebContents";
inline constexpr std::string_view kGuestManagerGuestError = "guest must be a live WebContents";
inline constexpr std::string_view kGuestManagerOptionsError = "options must be an object";

// Records `guest` under `instance_id` with `embedder` in the embedder's session (nothing when it
// has none); a default zoom factor, when given, goes to the guest's zoom controller either way.
void GuestManagerAdd(int32_t instance_id,
                     content::PageContents* embedder,
                     content::PageContents* guest,
                     std::optional<double> zoom_factor);
void GuestManagerRemove(content::PageContents* embedder, int32_t instance_id);

void InitializeGuestManagerModule(v8::Local<v8::Object> exports,
                                  v8::Local<v8::Value> module,
                                  v8::Local<v8::Context> context,
                                  void* priv);
// Before the built-in modules are registered.
void RegisterGuestManagerModule();

}  // namespace brindlex

#endif  // SRC_API_GUEST_MANAGER_MODULE_H_
