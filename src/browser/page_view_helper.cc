/*
 * Serves as its own drag delegate and answers each drop before returning, so a drop is not held up
 * waiting for a decision.
 */
#include "src/browser/page_view_helper.h"

#include <utility>

namespace brindlex {

// content::PageViewDelegate:

content::PageDragDelegate* PageViewHelper::GetDragDelegate() {
  return this;
}

// content::PageDragDelegate:

void PageViewHelper::OnPerformDrop(DropDecision decision) {
  std::move(decision).Run(/*allow_drop=*/true, /*allow_file_contents=*/true);
}

std::unique_ptr<content::PageViewDelegate> PageViewHelperCreate() {
  return std::make_unique<PageViewHelper>();
}

}  // namespace brindlex
