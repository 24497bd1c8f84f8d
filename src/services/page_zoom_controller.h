// PageZoomController: how zoom requests reach one page, by the page's zoom mode, and the default
// zoom factor that the page's options give its documents.
//
//   PageZoomController* zoom = PageZoomController::GetOrCreateForPage(page);
//   zoom->SetDefaultZoomFactor(1.5);
//   zoom->SetPageZoomLevel(2.0);      // false in the disabled mode
//
// Levels are the engine's logarithmic levels (0 is 100 %).
//
// TODO: the host zoom map (levels stored per host and followed by every page of the host),
// zoom observers and the embedder link of guest pages; until then every mode but the disabled one
// keeps the level in the controller.
//
// Ownership: the page owns its controller (user data). Threading: UI thread.
#ifndef SRC_SERVICES_PAGE_ZOOM_CONTROLLER_H_
#define SRC_SERVICES_PAGE_ZOOM_CONTROLLER_H_

#include <cstdint>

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

  // False when zooming is disabled.
  bool SetPageZoomLevel(double level);
  double GetPageZoomLevel() const { return zoom_level_; }
  // A level for the page's current view only.
  void SetTemporaryZoomLevel(double level);

  void SetDefaultZoomFactor(double factor) { default_zoom_factor_ = factor; }
  double default_zoom_factor() const { return default_zoom_factor_; }

 private:
  explicit PageZoomController(content::PageContents* page);

  content::PageContents* const page_;
  PageZoomModeKind zoom_mode_ = PageZoomModeKind::kDefault;
  double zoom_level_ = 0;
  double default_zoom_factor_ = kZoomFactorNotSet;
};

}  // namespace brindlex

#endif  // SRC_SERVICES_PAGE_ZOOM_CONTROLLER_H_
