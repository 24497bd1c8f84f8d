/*
 * Routes a frame's suggestion messages to a popup placed by the page's contents object. A bind
 * request finds the page's factory, which finds or makes the frame's driver, and the driver's
 * receiver then delivers show and hide calls to it. The factory observes the page so that it can
 * drop a driver with its render frame and close popups after a main-frame navigation;
 * AutofillDriverFactoryInit() has to run before a bind request can succeed.
 */
#include "src/browser/autofill_driver.h"

#include <optional>
#include <utility>

#include "engine/content/navigation_handle.h"
#include "engine/content/page_contents.h"
#include "src/browser/contents_object.h"

namespace brindlex {

namespace {

// The user-data key: its address.
const char kAutofillDriverFactoryKey = 0;

}  // namespace

AutofillDriver::AutofillDriver(content::FrameHost* frame)
    : frame_(frame), popup_(std::make_unique<SuggestionPopup>()) {}

AutofillDriver::~AutofillDriver() = default;

void AutofillDriver::Bind(ipc::PendingAssociatedReceiver<SuggestionPopupIpc> pending) {
  // The old binding is dropped first, leaving the receiver free to take the new one.
  receiver_.reset();
  receiver_.Bind(std::move(pending));
}

void AutofillDriver::ShowSuggestionPopup(const gfx::RectF& bounds,
                                         const std::vector<std::u16string>& values,
                                         const std::vector<std::u16string>& labels) {
  // Looked up on each show, so a contents object attached after the driver was made is found.
  ContentsObject* contents_object = ContentsObjectFromPage(frame_->GetPageContents());
  if (!contents_object)
    return;
  std::optional<ContentsObject::SuggestionPopupPlacement> placement =
      contents_object->PlaceSuggestionPopup(bounds);
  if (!placement)
    return;
  popup_->Open(frame_->GetGlobalId(), placement->offscreen, placement->owner, placement->bounds);
  popup_->SetItems(values, labels);
}

void AutofillDriver::HideSuggestionPopup() {
  popup_->Close();
}

// static
void AutofillDriverFactory::AutofillDriverFactoryInit(content::PageContents* page) {
  // Storing a second factory under the same key would replace the first and destroy its drivers
  // with their bindings.
  if (FromPage(page))
    return;
  page->SetUserData(&kAutofillDriverFactoryKey,
                    std::unique_ptr<AutofillDriverFactory>(new AutofillDriverFactory(page)));
}

// static
AutofillDriverFactory* AutofillDriverFactory::FromPage(content::PageContents* page) {
  if (!page)
    return nullptr;
  return static_cast<AutofillDriverFactory*>(page->GetUserData(&kAutofillDriverFactoryKey));
}

AutofillDriverFactory::AutofillDriverFactory(content::PageContents* page) {
  Observe(page);
}

AutofillDriverFactory::~AutofillDriverFactory() = default;

AutofillDriver* AutofillDriverFactory::AutofillDriverForFrame(content::FrameHost* frame) {
  // An existing driver is returned before liveness is tested; that test guards only the making of
  // a new one.
  if (auto it = drivers_.find(frame); it != drivers_.end())
    return it->second.get();
  if (!frame->IsRenderFrameLive())
    return nullptr;
  return drivers_.emplace(frame, std::make_unique<AutofillDriver>(frame)).first->second.get();
}

void AutofillDriverFactory::AutofillDriversHidePopups() {
  for (auto& [frame, driver] : drivers_)
    driver->HideSuggestionPopup();
}

void AutofillDriverFactory::RenderFrameDeleted(content::FrameHost* frame) {
  // Destroys the driver with its popup and receiver, before `frame_` can dangle. A frame without a
  // driver is ignored.
  drivers_.erase(frame);
}

void AutofillDriverFactory::DidFinishNavigation(content::NavigationHandle* navigation) {
  // Subframe navigations and those that did not commit leave popups open.
  if (navigation->HasCommitted() && navigation->IsInMainFrame())
    AutofillDriversHidePopups();
}

void AutofillDriverBind(ipc::PendingAssociatedReceiver<SuggestionPopupIpc> pending,
                        content::FrameHost* frame) {
  AutofillDriverFactory* factory = AutofillDriverFactory::FromPage(frame->GetPageContents());
  AutofillDriver* driver = factory ? factory->AutofillDriverForFrame(frame) : nullptr;
  // Otherwise `pending` is destroyed unbound on return.
  if (driver)
    driver->Bind(std::move(pending));
}

}  // namespace brindlex
