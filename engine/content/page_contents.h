// PageContents: one page of the engine (a window's or a view's web contents): its browser
// context, the data that other code attaches to it (base::SupportsUserData), and the observers
// that follow it (page_contents_observer.h), told when it is destroyed.
//
// The model grows with the areas that drive pages (navigation, frames, page observers); what is
// here is what the process policy of the main process and the per-frame handlers read.
//
// Ownership: owned by whoever made it (the embedder's window or view); the context outlives it.
// Threading: UI thread.
#ifndef ENGINE_CONTENT_PAGE_CONTENTS_H_
#define ENGINE_CONTENT_PAGE_CONTENTS_H_

#include "engine/base/observer_list.h"
#include "engine/base/supports_user_data.h"

namespace content {

class BrowserContext;
class PageContentsObserver;

class PageContents : public base::SupportsUserData {
 public:
  explicit PageContents(BrowserContext* browser_context) : browser_context_(browser_context) {}
  PageContents(const PageContents&) = delete;
  PageContents& operator=(const PageContents&) = delete;
  // Tells every observer, then lets go of them.
  ~PageContents() override;

  BrowserContext* GetBrowserContext() const { return browser_context_; }

  // For tests: whether any observer follows the page.
  bool HasObserversForTesting() const { return !observers_.empty(); }

 private:
  friend class PageContentsObserver;
  // Through PageContentsObserver::Observe().
  void AddObserver(PageContentsObserver* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(PageContentsObserver* observer) { observers_.RemoveObserver(observer); }

  BrowserContext* const browser_context_;
  base::ObserverList<PageContentsObserver> observers_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_PAGE_CONTENTS_H_
