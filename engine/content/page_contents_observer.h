// PageContentsObserver: follows one page contents (at most one at a time) and hears when it is
// destroyed. Observing stops by itself then, and when the observer is destroyed.
//
// Ownership: the observer does not own the page contents. Threading: UI thread.
#ifndef ENGINE_CONTENT_PAGE_CONTENTS_OBSERVER_H_
#define ENGINE_CONTENT_PAGE_CONTENTS_OBSERVER_H_

namespace content {

class PageContents;

class PageContentsObserver {
 public:
  PageContentsObserver(const PageContentsObserver&) = delete;
  PageContentsObserver& operator=(const PageContentsObserver&) = delete;

  // The page contents observed, or null.
  PageContents* page_contents() const { return page_contents_; }

  // Follows `page_contents` instead of the one followed until now; null stops observing.
  void Observe(PageContents* page_contents);

  // The observed page contents is being destroyed; page_contents() still answers it during the
  // call and is null afterwards.
  virtual void PageContentsDestroyed() {}

 protected:
  // Observes nothing, or `page_contents`.
  explicit PageContentsObserver(PageContents* page_contents = nullptr);
  virtual ~PageContentsObserver();

 private:
  PageContents* page_contents_ = nullptr;
};

}  // namespace content

#endif  // ENGINE_CONTENT_PAGE_CONTENTS_OBSERVER_H_
