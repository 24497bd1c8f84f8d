// PageViewHelper: the runtime's delegate of every page view (the browser client hands one to the
// engine per view, PageViewHelperCreate). It keeps no state: it is its own drag delegate, and it
// lets every drop through with the dragged files' contents; everything else is the engine's
// default.
//
// Ownership: the engine owns it; deleting it through either interface frees it whole.
// Threading: UI thread.
#ifndef SRC_BROWSER_PAGE_VIEW_HELPER_H_
#define SRC_BROWSER_PAGE_VIEW_HELPER_H_

#include <memory>

#include "engine/content/page_view_delegate.h"

namespace brindlex {

class PageViewHelper : public content::PageViewDelegate, public content::PageDragDelegate {
 public:
  PageViewHelper() = default;
  PageViewHelper(const PageViewHelper&) = delete;
  PageViewHelper& operator=(const PageViewHelper&) = delete;
  ~PageViewHelper() override = default;

  // content::PageViewDelegate:
  content::PageDragDelegate* GetDragDelegate() override;

  // content::PageDragDelegate:
  void OnPerformDrop(DropDecision decision) override;
};

std::unique_ptr<content::PageViewDelegate> PageViewHelperCreate();

}  // namespace brindlex

#endif  // SRC_BROWSER_PAGE_VIEW_HELPER_H_
