// PageZoomController: how zoom requests reach one page, by the page's zoom mode, and the default
// zoom factor that the page's options give its documents.
//
//   PageZoomController* zoom = PageZoomController::GetOrCreateForPage(page);
//   zoom->SetDefaultZoomFactor(1.5);
//   zoom->SetPageZoomLevel(2.0);      // false in the disabled mode
//
// Levels are the engine's logarithmic levels (0 is 100 %).
//
// Observers (the delegates of the guests that the page embeds) hear every change, so that a guest
// follows its embedder's zoom.
//
// TODO: the host zoom map (levels stored per host and followed by every page of the host) and
// the default factor applied to new documents; until then every mode but the disabled one keeps
// the level in the controller.
//
// Ownership: the page owns its controller (user data); observers and the embedder's controller
// are not owned. Threading: UI thread.
#ifndef SRC_SERVICES_PAGE_ZOOM_CONTROLLER_H_
#define SRC_SERVICES_PAGE_ZOOM_CONTROLLER_H_

#include <cstdint>

#include "engine/base/observer_list.h"
#include "engine/base/supports_user_data.h"

namespace content {
class PageContents;
}

namespace brindlex {

enum class PageZoomModeKind : int32_t {
  kDefault = 0,
  kIsolated = 1,
  kManual = 2,
  kDisabled = 3,
};

// A default zoom factor that was never set.
inline constexpr double kZoomFactorNotSet = 0.001;

class PageZoomController;

// One change of a page's zoom, as its controller's observers hear it.
struct ZoomChangeEvent {
  content::PageContents* page = nullptr;
  double old_level = 0;
  double new_level = 0;
  // A level for the page's current view only, not one kept for the page.
  bool temporary = false;
  PageZoomModeKind zoom_mode = PageZoomModeKind::kDefault;
};

class PageZoomObserver {
 public:
  virtual void OnZoomChanged(const ZoomChangeEvent& event) = 0;
  // `controller` is being destroyed: it must not be used after this returns.
  virtual void OnZoomControllerGone(PageZoomController* controller) = 0;

 protected:
  virtual ~PageZoomObserver() = default;
};

class PageZoomController : public base::SupportsUserData::Data {
 public:
  // The controller of `page`, made and attached when it has none.
  static PageZoomController* GetOrCreateForPage(content::PageContents* page);
  // Null when `page` has none (or is null).
  static PageZoomController* FromPage(content::PageContents* page);

  PageZoomController(const PageZoomController&) = delete;
  PageZoomController& operator=(const PageZoomController&) = delete;
  ~PageZoomController() override;

  PageZoomModeKind zoom_mode() const { return zoom_mode_; }
  void SetZoomMode(PageZoomModeKind mode) { zoom_mode_ = mode; }

  // False when zooming is disabled. Observers hear a change (in the manual mode, only one that
  // moves the level).
  bool SetPageZoomLevel(double level);
  double GetPageZoomLevel() const { return zoom_level_; }
  // A level for the page's current view only.
  void SetTemporaryZoomLevel(double level);

  void SetDefaultZoomFactor(double factor) { default_zoom_factor_ = factor; }
  double default_zoom_factor() const { return default_zoom_factor_; }

  void AddPageZoomObserver(PageZoomObserver* observer) { observers_.AddObserver(observer); }
  void RemovePageZoomObserver(PageZoomObserver* observer) { observers_.RemoveObserver(observer); }
  // The controller of the page that embeds this one as a guest; null for none.
  void SetEmbedderZoomController(PageZoomController* embedder) { embedder_controller_ = embedder; }
  PageZoomController* embedder_controller() const { return embedder_controller_; }

 private:
  explicit PageZoomController(content::PageContents* page);

  void NotifyZoomChanged(double old_level, double new_level, bool temporary);

  content::PageContents* const page_;
  PageZoomModeKind zoom_mode_ = PageZoomModeKind::kDefault;
  double zoom_level_ = 0;
  double default_zoom_factor_ = kZoomFactorNotSet;
  PageZoomController* embedder_controller_ = nullptr;
  base::ObserverList<PageZoomObserver> observers_;
};

}  // namespace brindlex

#endif  // SRC_SERVICES_PAGE_ZOOM_CONTROLLER_H_
