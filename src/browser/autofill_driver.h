// AutofillDriver and AutofillDriverFactory: the main process's side of the form suggestions of a
// page. A renderer's form element asks over its frame's SuggestionPopupIpc to show a popup of
// suggestion values and labels under the element, or to hide it; each frame that asks gets one
// driver, which owns the frame's popup (suggestion_popup.h). The page's factory keeps its frames'
// drivers and closes their popups when the page's main frame commits a navigation or the page's
// contents object asks (AutofillDriversHidePopups).
//
// A driver is made on the first bind request of a live frame (AutofillDriverBind, the frame's
// associated-interface binder) and lives until the frame's render frame is deleted or the page
// goes; a second request of the frame rebinds the same driver. A request for a frame that is not
// live, or of a page without a factory, is dropped.
//
// Ownership: the page contents owns its factory (user data); the factory owns the drivers; a
// driver owns its popup and its receiver. Threading: UI thread.
#ifndef SRC_BROWSER_AUTOFILL_DRIVER_H_
#define SRC_BROWSER_AUTOFILL_DRIVER_H_

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/supports_user_data.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents_observer.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/ipc/receiver.h"
#include "src/browser/suggestion_popup.h"
#include "src/ipc/suggestion_popup_ipc.h"

namespace content {
class PageContents;
}  // namespace content

namespace brindlex {

class AutofillDriver : public SuggestionPopupIpc {
 public:
  // `frame` outlives the driver (its factory destroys the driver when the frame goes).
  explicit AutofillDriver(content::FrameHost* frame);
  AutofillDriver(const AutofillDriver&) = delete;
  AutofillDriver& operator=(const AutofillDriver&) = delete;
  ~AutofillDriver() override;

  // Binds `pending`, closing an earlier binding.
  void Bind(ipc::PendingAssociatedReceiver<SuggestionPopupIpc> pending);

  // SuggestionPopupIpc:
  // Opens the popup when the page's contents object has an owner window (see
  // ContentsObject::PlaceSuggestionPopup); does nothing without one.
  void ShowSuggestionPopup(const gfx::RectF& bounds,
                           const std::vector<std::u16string>& values,
                           const std::vector<std::u16string>& labels) override;
  void HideSuggestionPopup() override;

  const SuggestionPopup& popup() const { return *popup_; }

 private:
  content::FrameHost* const frame_;
  const std::unique_ptr<SuggestionPopup> popup_;
  ipc::AssociatedReceiver<SuggestionPopupIpc> receiver_{this};
};

class AutofillDriverFactory : public content::PageContentsObserver,
                              public base::SupportsUserData::Data {
 public:
  // Attaches a factory to `page` unless it has one.
  static void AutofillDriverFactoryInit(content::PageContents* page);
  // The factory of `page`; null when it has none (or for a null page).
  static AutofillDriverFactory* FromPage(content::PageContents* page);

  AutofillDriverFactory(const AutofillDriverFactory&) = delete;
  AutofillDriverFactory& operator=(const AutofillDriverFactory&) = delete;
  ~AutofillDriverFactory() override;

  // The frame's driver, made when the frame has none and its render frame is live; null for a
  // frame that is not live.
  AutofillDriver* AutofillDriverForFrame(content::FrameHost* frame);
  // Closes every driver's popup.
  void AutofillDriversHidePopups();

  // content::PageContentsObserver:
  void RenderFrameDeleted(content::FrameHost* frame) override;
  void DidFinishNavigation(content::NavigationHandle* navigation) override;

 private:
  explicit AutofillDriverFactory(content::PageContents* page);

  std::unordered_map<content::FrameHost*, std::unique_ptr<AutofillDriver>> drivers_;
};

// The binder of a frame's SuggestionPopupIpc (see the file comment).
void AutofillDriverBind(ipc::PendingAssociatedReceiver<SuggestionPopupIpc> pending,
                        content::FrameHost* frame);

}  // namespace brindlex

#endif  // SRC_BROWSER_AUTOFILL_DRIVER_H_
