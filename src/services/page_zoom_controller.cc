#include "src/services/page_zoom_controller.h"

#include <memory>

#include "engine/content/page_contents.h"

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

PageZoomController::~PageZoomController() = default;

bool PageZoomController::SetPageZoomLevel(double level) {
  if (zoom_mode_ == PageZoomModeKind::kDisabled)
    return false;
  zoom_level_ = level;
  return true;
}

void PageZoomController::SetTemporaryZoomLevel(double level) {
  zoom_level_ = level;
}

}  // namespace brindlex
