#include "engine/content/page_contents.h"

#include "engine/content/page_contents_observer.h"

namespace content {

PageContents::~PageContents() {
  // Two passes, so that an observer may destroy itself (or stop observing) when told.
  for (PageContentsObserver& observer : observers_)
    observer.PageContentsDestroyed();
  for (PageContentsObserver& observer : observers_)
    observer.Observe(nullptr);
}

PageContentsObserver::PageContentsObserver(PageContents* page_contents) {
  Observe(page_contents);
}

PageContentsObserver::~PageContentsObserver() {
  Observe(nullptr);
}

void PageContentsObserver::Observe(PageContents* page_contents) {
  if (page_contents == page_contents_)
    return;
  if (page_contents_)
    page_contents_->RemoveObserver(this);
  page_contents_ = page_contents;
  if (page_contents_)
    page_contents_->AddObserver(this);
}

}  // namespace content
