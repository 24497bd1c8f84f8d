/*
 * Keeps the zoom level and zoom mode of one page in step with the engine's zoom map and tells
 * observers of changes. Outside manual mode the map holds the level; in manual mode zoom_level_
 * does, and the page's owner applies it. A change that goes through the map is first described in
 * pending_event_, and the map's callback then reaches PageZoomUpdateState, which sends that event.
 * Changes that the map does not report are sent to the observers directly. A committed navigation
 * to a new document ends the isolated and manual modes and applies the default factor.
 */
#include "src/services/page_zoom_controller.h"

#include <memory>
#include <utility>

#include "engine/base/callback.h"
#include "engine/content/frame_host.h"
#include "engine/content/navigation_controller.h"
#include "engine/content/navigation_entry.h"
#include "engine/content/navigation_handle.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_zoom.h"
#include "engine/url/url.h"

namespace brindlex {

namespace {

// The user-data key: its address.
const char kPageZoomControllerKey = 0;

}  // namespace

// static
PageZoomController* PageZoomController::GetOrCreateForPage(content::PageContents* page) {
  // A page has one controller: a later call returns the first, with its mode and observers intact.
  if (PageZoomController* existing = FromPage(page))
    return existing;
  auto controller = std::unique_ptr<PageZoomController>(new PageZoomController(page));
  PageZoomController* raw = controller.get();
  page->SetUserData(&kPageZoomControllerKey, std::move(controller));
  return raw;
}

// static
PageZoomController* PageZoomController::FromPage(content::PageContents* page) {
  if (!page)
    return nullptr;
  return static_cast<PageZoomController*>(page->GetUserData(&kPageZoomControllerKey));
}

PageZoomController::PageZoomController(content::PageContents* page)
    : content::PageContentsObserver(page), page_(page) {
  content::HostZoomMap* map = content::HostZoomMap::GetForPage(page);
  zoom_level_ = map->GetDefaultZoomLevel();
  // Must precede PageZoomUpdateState, which reads host_zoom_map_ through GetPageZoomLevel outside
  // manual mode.
  SubscribeToMap(map);
  PageZoomUpdateState(std::string());
}

PageZoomController::~PageZoomController() {
  NotifyControllerGone();
  pending_event_.reset();
}

double PageZoomController::GetPageZoomLevel() const {
  if (zoom_mode_ == PageZoomModeKind::kManual)
    return zoom_level_;
  return host_zoom_map_->GetZoomLevel(page_);
}

// Returns false, changing nothing, when zoom is disabled, when the main frame is missing or not
// live, or when a host level is called for and no entry has committed yet.
bool PageZoomController::SetPageZoomLevel(double level) {
  content::FrameHost* main_frame = MainFrame();
  if (zoom_mode_ == PageZoomModeKind::kDisabled || !main_frame ||
      !main_frame->IsRenderFrameLive()) {
    return false;
  }
  if (zoom_mode_ == PageZoomModeKind::kManual) {
    // An equal level counts as success but sends no event.
    if (content::ZoomValuesEqual(zoom_level_, level))
      return true;
    const double old_level = zoom_level_;
    zoom_level_ = level;
    NotifyZoomChanged({page_, old_level, level, /*temporary=*/true, zoom_mode_});
    return true;
  }
  // Recorded before the map is touched: the old level must be read first, and the map's callback
  // needs the event in place.
  pending_event_ =
      ZoomChangeEvent{page_, GetPageZoomLevel(), level, /*temporary=*/false, zoom_mode_};
  const content::GlobalFrameId frame_id = main_frame->GetGlobalId();
  // A temporary level keeps the change on this page even in default mode; otherwise the level
  // would go to the host and every page showing it.
  if (zoom_mode_ == PageZoomModeKind::kIsolated ||
      host_zoom_map_->UsesTemporaryZoomLevel(frame_id)) {
    host_zoom_map_->SetTemporaryZoomLevel(frame_id, level);
    NotifyZoomChanged({page_, zoom_level_, level, /*temporary=*/true, zoom_mode_});
    return true;
  }
  const url::Url* url = LastCommittedUrl();
  if (!url) {
    // Left in place, the event would go out with the next unrelated update and report a change
    // that never happened.
    pending_event_.reset();
    return false;
  }
  // The map's report of the change delivers the pending event.
  host_zoom_map_->SetZoomLevelForHost(content::HostZoomMap::GetHostForUrl(*url), level);
  return true;
}

// Unlike SetPageZoomLevel this works in every mode, disabled included.
void PageZoomController::SetTemporaryZoomLevel(double level) {
  if (content::FrameHost* main_frame = MainFrame())
    host_zoom_map_->SetTemporaryZoomLevel(main_frame->GetGlobalId(), level);
  NotifyZoomChanged({page_, zoom_level_, level, /*temporary=*/true, zoom_mode_});
}

void PageZoomController::SetPageZoomMode(PageZoomModeKind mode) {
  if (mode == zoom_mode_)
    return;
  // Read while the old mode still holds: leaving manual mode takes zoom_level_, leaving another
  // mode takes the map's level.
  const double start_level = GetPageZoomLevel();
  content::HostZoomMap* map = content::HostZoomMap::GetForPage(page_);
  content::FrameHost* main_frame = MainFrame();
  const content::GlobalFrameId frame_id =
      main_frame ? main_frame->GetGlobalId() : content::GlobalFrameId();
  pending_event_ = ZoomChangeEvent{page_, start_level, start_level, /*temporary=*/false, mode};
  const PageZoomModeKind old_mode = zoom_mode_;
  // Where the map is not changed, nothing else would deliver the event.
  auto deliver_pending_now = [this] {
    std::optional<ZoomChangeEvent> event = std::move(pending_event_);
    // A moved-from optional still has a value, so it must be reset. This happens before the
    // observers run, as they may start another change.
    pending_event_.reset();
    NotifyZoomChanged(*event);
  };
  switch (mode) {
    case PageZoomModeKind::kDefault:
      if (const url::Url* url = LastCommittedUrl()) {
        const std::string host = content::HostZoomMap::GetHostForUrl(*url);
        if (map->HasZoomLevel(url->scheme(), host)) {
          // The page takes the level its host already has.
          const double host_level = map->GetZoomLevelForHostAndScheme(url->scheme(), host);
          // Set before the map call, which may deliver the event. A page isolated at level 2 whose
          // host is at 1 reports 2 to 1.
          pending_event_->new_level = host_level;
          map->SetTemporaryZoomLevel(frame_id, host_level);
        } else {
          // The host takes the page's level, so that clearing the temporary level below does not
          // change what the page shows.
          map->SetZoomLevelForHost(host, start_level);
        }
      }
      map->ClearTemporaryZoomLevel(frame_id);
      break;
    case PageZoomModeKind::kIsolated:
      // Leaving disabled mode, the page already has the temporary default level that mode gave it,
      // so the map needs no change.
      if (old_mode != PageZoomModeKind::kDisabled)
        map->SetTemporaryZoomLevel(frame_id, start_level);
      else
        deliver_pending_now();
      break;
    case PageZoomModeKind::kManual:
      if (old_mode != PageZoomModeKind::kDisabled) {
        // The page shows the default while its owner applies the level.
        map->SetTemporaryZoomLevel(frame_id, map->GetDefaultZoomLevel());
        zoom_level_ = start_level;
      } else {
        deliver_pending_now();
      }
      break;
    case PageZoomModeKind::kDisabled:
      pending_event_->new_level = map->GetDefaultZoomLevel();
      map->SetTemporaryZoomLevel(frame_id, map->GetDefaultZoomLevel());
      break;
  }
  // Set last: an observer called from the switch finds the new mode in the event, while the
  // controller still has the old one.
  zoom_mode_ = mode;
}

void PageZoomController::DidFinishNavigation(content::NavigationHandle* navigation) {
  PageZoomOnNavigationFinished(navigation);
}

void PageZoomController::RenderFrameHostChanged(content::FrameHost* old_host,
                                                content::FrameHost* new_host) {
  PageZoomOnFrameHostChanged();
}

void PageZoomController::PageContentsDestroyed() {
  PageZoomOnPageDestroyed();
}

void PageZoomController::PageZoomOnNavigationFinished(content::NavigationHandle* navigation) {
  if (!navigation->IsInMainFrame() || !navigation->HasCommitted())
    return;
  // Comes before the same-document return, so that check cannot skip it.
  if (navigation->IsErrorPage())
    host_zoom_map_->RefreshErrorPageZoomLevel();
  if (navigation->IsSameDocument())
    return;
  const url::Url url = navigation->GetURL();
  // The mode is reset first so that the default factor is applied in default mode. The final
  // update sends the reset's event if nothing has sent it yet.
  PageZoomResetModeOnNavigation(url);
  ApplyDefaultZoomFactor(url);
  PageZoomUpdateState(std::string());
}

void PageZoomController::PageZoomOnFrameHostChanged() {
  content::HostZoomMap* map = content::HostZoomMap::GetForPage(page_);
  // A new frame host may bring another map; staying with the old one would miss its changes and
  // read stale levels.
  if (map != host_zoom_map_)
    SubscribeToMap(map);
}

void PageZoomController::PageZoomOnPageDestroyed() {
  NotifyControllerGone();
  embedder_controller_ = nullptr;
}

// An empty host means an update whatever the page shows. With a host, the update is dropped unless
// the last committed URL has that host, and a pending event then waits for a later one.
void PageZoomController::PageZoomUpdateState(const std::string& host) {
  if (!host.empty()) {
    const url::Url* url = LastCommittedUrl();
    if (!url || content::HostZoomMap::GetHostForUrl(*url) != host)
      return;
  }
  if (pending_event_) {
    // Copied and cleared before the observers run, so that an event set by an observer's own zoom
    // change is not wiped out.
    ZoomChangeEvent event = *pending_event_;
    pending_event_.reset();
    NotifyZoomChanged(event);
    return;
  }
  const double level = GetPageZoomLevel();
  NotifyZoomChanged({page_, level, level, /*temporary=*/false, zoom_mode_});
}

// Disabled mode survives navigation.
void PageZoomController::PageZoomResetModeOnNavigation(const url::Url& url) {
  if (zoom_mode_ != PageZoomModeKind::kIsolated && zoom_mode_ != PageZoomModeKind::kManual)
    return;
  zoom_level_ = host_zoom_map_->GetDefaultZoomLevel();
  // The old level is read before the temporary level is cleared below. A page isolated at 2, going
  // to a host at 0, reports 2 to 0.
  pending_event_ = ZoomChangeEvent{page_, host_zoom_map_->GetZoomLevel(page_),
                                   host_zoom_map_->GetZoomLevelForHostAndScheme(
                                       url.scheme(), content::HostZoomMap::GetHostForUrl(url)),
                                   /*temporary=*/false, PageZoomModeKind::kDefault};
  if (content::FrameHost* main_frame = MainFrame())
    host_zoom_map_->ClearTemporaryZoomLevel(main_frame->GetGlobalId());
  zoom_mode_ = PageZoomModeKind::kDefault;
}

void PageZoomController::ApplyDefaultZoomFactor(const url::Url& url) {
  if (content::ZoomValuesEqual(default_zoom_factor_, kZoomFactorNotSet))
    return;
  if (embedder_controller_) {
    content::FrameHost* embedder_frame = embedder_controller_->MainFrame();
    if (embedder_frame && embedder_controller_->host_zoom_map()->UsesTemporaryZoomLevel(
                              embedder_frame->GetGlobalId())) {
      // A guest shows what its embedder shows for now, whatever its own factor.
      SetTemporaryZoomLevel(embedder_controller_->GetPageZoomLevel());
      return;
    }
  }
  double target = content::ZoomFactorToZoomLevel(default_zoom_factor_);
  const std::string host = content::HostZoomMap::GetHostForUrl(url);
  // A level chosen for the host beats the default factor.
  if (host_zoom_map_->HasZoomLevel(url.scheme(), host))
    target = host_zoom_map_->GetZoomLevelForHostAndScheme(url.scheme(), host);
  // Skipping an equal level also avoids recording one for the host needlessly.
  if (!content::ZoomValuesEqual(target, GetPageZoomLevel()))
    SetPageZoomLevel(target);
}

void PageZoomController::SubscribeToMap(content::HostZoomMap* map) {
  host_zoom_map_ = map;
  zoom_subscription_ = map->AddZoomLevelChangedCallback(
      base::BindRepeating(&PageZoomController::OnZoomLevelChanged, this));
}

void PageZoomController::OnZoomLevelChanged(const content::HostZoomMap::ZoomLevelChange& change) {
  PageZoomUpdateState(change.host);
}

void PageZoomController::NotifyZoomChanged(const ZoomChangeEvent& event) {
  for (PageZoomObserver& observer : observers_)
    observer.OnZoomChanged(event);
}

void PageZoomController::NotifyControllerGone() {
  for (PageZoomObserver& observer : observers_)
    observer.OnZoomControllerGone(this);
}

content::FrameHost* PageZoomController::MainFrame() const {
  return page_->GetPrimaryMainFrame();
}

// Null before the first commit. The pointer reaches into the navigation entry, so use it at once
// and do not keep it across a navigation.
const url::Url* PageZoomController::LastCommittedUrl() const {
  content::NavigationEntry* entry = page_->GetController().GetLastCommittedEntry();
  return entry ? &entry->GetURL() : nullptr;
}

}  // namespace brindlex
