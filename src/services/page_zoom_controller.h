// PageZoomController: how zoom requests reach one page, by the page's zoom mode, and the default
// zoom factor that the page's options give its documents.
//
//   PageZoomController* zoom = PageZoomController::GetOrCreateForPage(page);
//   zoom->SetDefaultZoomFactor(1.5);   // applied to each new document
//   zoom->SetPageZoomLevel(2.0);       // false in the disabled mode
//
// Levels are the engine's logarithmic levels (0 is 100 %). The modes:
//   default   the level is kept for the page's host in the host zoom map of its partition, so
//             every page of that host follows;
//   isolated  the level is a temporary level of this page's main frame only;
//   manual    the controller keeps the level and the page is never rescaled (its owner applies
//             the level itself);
//   disabled  no level changes.
// Isolated and manual return to default after each new document; the others survive navigation.
//
// Observers (the delegates of the guests that the page embeds) hear every change, so that a guest
// follows its embedder's zoom. A change that this controller makes to the host zoom map reaches
// the observers when the map reports it back (the pending event), with what this controller
// knew of it; changes made by others reach them as a change from the current level to itself.
//
// Ownership: the page owns its controller (user data); observers and the embedder's controller
// are not owned; the host zoom map outlives the page. Threading: UI thread.
#ifndef SRC_SERVICES_PAGE_ZOOM_CONTROLLER_H_
#define SRC_SERVICES_PAGE_ZOOM_CONTROLLER_H_

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/callback_list.h"
#include "engine/base/observer_list.h"
#include "engine/base/supports_user_data.h"
#include "engine/content/host_zoom_map.h"
#include "engine/content/page_contents_observer.h"

namespace content {
class FrameHost;
class NavigationHandle;
class PageContents;
}  // namespace content

namespace url {
class Url;
}

namespace brindlex {

enum class PageZoomModeKind : int32_t {
  kDefault = 0,
  kIsolated = 1,
  kManual = 2,
  kDisabled = 3,
};

// A default zoom factor that was never set. Any factor within the zoom tolerance of it (0 among
// them) counts as not set.
inline constexpr double kZoomFactorNotSet = 0.001;

class PageZoomController;

// One change of a page's zoom, as its controller's observers hear it.
struct ZoomChangeEvent {
  content::PageContents* page = nullptr;
  double old_level = 0;
  double new_level = 0;
  // A level for the page's current view only, not one kept for the page's host.
  bool temporary = false;
  PageZoomModeKind zoom_mode = PageZoomModeKind::kDefault;
};

class PageZoomObserver {
 public:
  virtual void OnZoomChanged(const ZoomChangeEvent& event) = 0;
  // `controller` is going away: it must not be used after this returns. May come twice (the
  // page's end, then the controller's).
  virtual void OnZoomControllerGone(PageZoomController* controller) = 0;

 protected:
  virtual ~PageZoomObserver() = default;
};

class PageZoomController : public content::PageContentsObserver,
                           public base::SupportsUserData::Data {
 public:
  // The controller of `page`, made and attached when it has none.
  static PageZoomController* GetOrCreateForPage(content::PageContents* page);
  // Null when `page` has none (or is null).
  static PageZoomController* FromPage(content::PageContents* page);

  PageZoomController(const PageZoomController&) = delete;
  PageZoomController& operator=(const PageZoomController&) = delete;
  ~PageZoomController() override;

  PageZoomModeKind zoom_mode() const { return zoom_mode_; }
  // The page keeps the level it shows across the switch.
  void SetPageZoomMode(PageZoomModeKind mode);

  // False in the disabled mode, without a live main frame, and in the default mode for a page
  // that committed nothing yet (there is no host to keep the level for).
  bool SetPageZoomLevel(double level);
  // The manual mode's level, else the level the page shows in its host zoom map.
  double GetPageZoomLevel() const;
  // A level for the page's current main frame only, whatever the mode.
  void SetTemporaryZoomLevel(double level);

  // Stored as given; applied to each new document (kZoomFactorNotSet: none).
  void SetDefaultZoomFactor(double factor) { default_zoom_factor_ = factor; }
  double default_zoom_factor() const { return default_zoom_factor_; }

  void AddPageZoomObserver(PageZoomObserver* observer) { observers_.AddObserver(observer); }
  void RemovePageZoomObserver(PageZoomObserver* observer) { observers_.RemoveObserver(observer); }
  // The controller of the page that embeds this one as a guest; null for none.
  void SetEmbedderZoomController(PageZoomController* embedder) { embedder_controller_ = embedder; }
  PageZoomController* embedder_controller() const { return embedder_controller_; }

  content::HostZoomMap* host_zoom_map() const { return host_zoom_map_; }

 private:
  explicit PageZoomController(content::PageContents* page);

  // content::PageContentsObserver:
  void DidFinishNavigation(content::NavigationHandle* navigation) override;
  void RenderFrameHostChanged(content::FrameHost* old_host, content::FrameHost* new_host) override;
  void PageContentsDestroyed() override;

  void PageZoomOnNavigationFinished(content::NavigationHandle* navigation);
  void PageZoomOnFrameHostChanged();
  void PageZoomOnPageDestroyed();
  // Tells the observers of a change of the map for `host` (empty: whatever the page shows).
  void PageZoomUpdateState(const std::string& host);
  // A new document: isolated and manual return to default.
  void PageZoomResetModeOnNavigation(const url::Url& url);
  void ApplyDefaultZoomFactor(const url::Url& url);

  void SubscribeToMap(content::HostZoomMap* map);
  void OnZoomLevelChanged(const content::HostZoomMap::ZoomLevelChange& change);
  void NotifyZoomChanged(const ZoomChangeEvent& event);
  void NotifyControllerGone();
  // The page's main frame, or null.
  content::FrameHost* MainFrame() const;
  // The page's last committed URL, or null when nothing committed.
  const url::Url* LastCommittedUrl() const;

  content::PageContents* const page_;
  PageZoomModeKind zoom_mode_ = PageZoomModeKind::kDefault;
  double zoom_level_ = 0;
  double default_zoom_factor_ = kZoomFactorNotSet;
  // Prepared before this controller changes the map; delivered when the map reports the change.
  std::optional<ZoomChangeEvent> pending_event_;
  PageZoomController* embedder_controller_ = nullptr;
  base::ObserverList<PageZoomObserver> observers_;
  content::HostZoomMap* host_zoom_map_ = nullptr;
  base::CallbackListSubscription zoom_subscription_;
};

}  // namespace brindlex

#endif  // SRC_SERVICES_PAGE_ZOOM_CONTROLLER_H_
