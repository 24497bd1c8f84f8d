#include "src/services/page_zoom_controller.h"

#include <memory>

#include "engine/content/page_contents.h"
#include "engine/content/page_zoom.h"

namespace brindlex {

namespace {

// The user-data key: its address.
const char kPageZoomControllerKey = 0;

}  // namespace

// static
PageZoomController* PageZoomController::GetOrCreateForPage(content::PageContents* page) {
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

PageZoomController::PageZoomController(content::PageContents* page) : page_(page) {}

PageZoomController::~PageZoomController() {
  for (PageZoomObserver& observer : observers_)
    observer.OnZoomControllerGone(this);
}

bool PageZoomController::SetPageZoomLevel(double level) {
  if (zoom_mode_ == PageZoomModeKind::kDisabled)
    return false;
  const double old_level = zoom_level_;
  if (zoom_mode_ == PageZoomModeKind::kManual && content::ZoomValuesEqual(old_level, level))
    return true;
  zoom_level_ = level;
  // Only the default mode keeps a level for the page; the others hold one for its view.
  NotifyZoomChanged(old_level, level, /*temporary=*/zoom_mode_ != PageZoomModeKind::kDefault);
  return true;
}

void PageZoomController::SetTemporaryZoomLevel(double level) {
  const double old_level = zoom_level_;
  zoom_level_ = level;
  NotifyZoomChanged(old_level, level, /*temporary=*/true);
}

void PageZoomController::NotifyZoomChanged(double old_level, double new_level, bool temporary) {
  const ZoomChangeEvent event{page_, old_level, new_level, temporary, zoom_mode_};
  for (PageZoomObserver& observer : observers_)
    observer.OnZoomChanged(event);
}

}  // namespace brindlex
