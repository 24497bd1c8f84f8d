/*
 * Stores zoom levels and answers which one applies to a page. A temporary level of the main frame
 * wins, then a level for scheme and host, then one for the host, then the default. The setters
 * update their map before they call Notify(), so a callback that reads the map back sees the new
 * state.
 */
#include "engine/content/host_zoom_map.h"

#include <utility>

#include "engine/content/browser_context.h"
#include "engine/content/navigation_controller.h"
#include "engine/content/navigation_entry.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_zoom.h"
#include "engine/content/storage_partition.h"
#include "engine/url/url.h"

namespace content {

HostZoomMap::HostZoomMap() = default;
HostZoomMap::~HostZoomMap() = default;

// static
HostZoomMap* HostZoomMap::GetForPage(PageContents* page) {
  BrowserContext* context = page->GetBrowserContext();
  if (context)
    return context->GetDefaultStoragePartition()->GetHostZoomMap();
  // Never destroyed: pages of no context (the engine's own tests make them) may go at exit.
  static HostZoomMap* const contextless = new HostZoomMap();
  return contextless;
}

// static
std::string HostZoomMap::GetHostForUrl(const url::Url& url) {
  // A URL without a host is keyed by its whole text, so "about:blank" has a level of its own
  // rather than sharing the empty host's.
  return url.host().empty() ? url.href() : url.host();
}

double HostZoomMap::GetZoomLevelForHostAndScheme(const std::string& scheme,
                                                 const std::string& host) const {
  // The narrower key goes first: with "a.test" at 1.0 and "https" plus "a.test" at 2.0, https
  // pages get 2.0 and http pages 1.0.
  if (auto it = scheme_host_levels_.find({scheme, host}); it != scheme_host_levels_.end())
    return it->second;
  if (auto it = host_levels_.find(host); it != host_levels_.end())
    return it->second;
  return default_zoom_level_;
}

bool HostZoomMap::HasZoomLevel(const std::string& scheme, const std::string& host) const {
  return scheme_host_levels_.contains({scheme, host}) || host_levels_.contains(host);
}

void HostZoomMap::SetZoomLevelForHost(const std::string& host, double level) {
  // A level equal to the default is stored as no entry, so HasZoomLevel() is then false unless a
  // scheme entry remains. Callbacks are told either way.
  if (ZoomValuesEqual(level, default_zoom_level_))
    host_levels_.erase(host);
  else
    host_levels_[host] = level;
  Notify({ZoomLevelChangeMode::kHostZoomLevel, host, std::string(), level});
}

void HostZoomMap::SetZoomLevelForHostAndScheme(const std::string& scheme,
                                               const std::string& host,
                                               double level) {
  // Kept even at the default: it overrides the host's own level for this scheme.
  scheme_host_levels_[{scheme, host}] = level;
  Notify({ZoomLevelChangeMode::kSchemeAndHostZoomLevel, host, scheme, level});
}

bool HostZoomMap::UsesTemporaryZoomLevel(GlobalFrameId main_frame) const {
  return temporary_levels_.contains(main_frame);
}

double HostZoomMap::GetTemporaryZoomLevel(GlobalFrameId main_frame) const {
  auto it = temporary_levels_.find(main_frame);
  return it == temporary_levels_.end() ? default_zoom_level_ : it->second;
}

void HostZoomMap::SetTemporaryZoomLevel(GlobalFrameId main_frame, double level) {
  // Entries whose frame id no longer resolves are swept on each set, which keeps the map from
  // growing with frames that went without a clear.
  DropTemporaryLevelsOfGoneFrames();
  temporary_levels_[main_frame] = level;
  // The frame may be gone or unknown; the change is then announced with an empty host.
  FrameHost* frame = FrameHost::FromID(main_frame);
  Notify({ZoomLevelChangeMode::kTemporaryZoomLevel,
          frame ? GetHostForUrl(frame->GetLastCommittedURL()) : std::string(), std::string(),
          level});
}

void HostZoomMap::ClearTemporaryZoomLevel(GlobalFrameId main_frame) {
  // Nothing was set, so no level changed and no callback runs.
  if (temporary_levels_.erase(main_frame) == 0)
    return;
  FrameHost* frame = FrameHost::FromID(main_frame);
  const url::Url* url = frame ? &frame->GetLastCommittedURL() : nullptr;
  // Announces the level the page falls back to. The entry is already erased, and the lookup uses
  // the stored levels for the frame's last committed URL, or the default when the frame is gone.
  Notify({ZoomLevelChangeMode::kTemporaryZoomLevel, url ? GetHostForUrl(*url) : std::string(),
          std::string(),
          url ? GetZoomLevelForHostAndScheme(url->scheme(), GetHostForUrl(*url))
              : default_zoom_level_});
}

double HostZoomMap::GetZoomLevel(PageContents* page) const {
  // Checked before the navigation entry, so a temporary level applies even when nothing has been
  // committed yet.
  if (FrameHost* main_frame = page->GetPrimaryMainFrame();
      main_frame && UsesTemporaryZoomLevel(main_frame->GetGlobalId())) {
    return GetTemporaryZoomLevel(main_frame->GetGlobalId());
  }
  NavigationEntry* entry = page->GetController().GetLastCommittedEntry();
  if (!entry)
    return default_zoom_level_;
  return GetZoomLevelForHostAndScheme(entry->GetURL().scheme(), GetHostForUrl(entry->GetURL()));
}

void HostZoomMap::RefreshErrorPageZoomLevel() {
  // Changes no stored level: it only sends a host change for the error page's host, carrying the
  // default level.
  Notify({ZoomLevelChangeMode::kHostZoomLevel, kErrorPageHost, std::string(), default_zoom_level_});
}

base::CallbackListSubscription HostZoomMap::AddZoomLevelChangedCallback(
    ZoomLevelChangedCallback callback) {
  return callbacks_.Add(std::move(callback));
}

void HostZoomMap::Notify(ZoomLevelChange change) {
  callbacks_.Notify(change);
}

void HostZoomMap::DropTemporaryLevelsOfGoneFrames() {
  std::erase_if(temporary_levels_,
                [](const auto& entry) { return FrameHost::FromID(entry.first) == nullptr; });
}

}  // namespace content
