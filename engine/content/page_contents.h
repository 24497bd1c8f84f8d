// PageContents: one page of the engine (a window's or a view's web contents): its browser
// context, and the data that other code attaches to it (base::SupportsUserData).
//
// The model grows with the areas that drive pages (navigation, frames, page observers); what is
// here is what the process policy of the main process reads.
//
// Ownership: owned by whoever made it (the embedder's window or view); the context outlives it.
// Threading: UI thread.
#ifndef ENGINE_CONTENT_PAGE_CONTENTS_H_
#define ENGINE_CONTENT_PAGE_CONTENTS_H_

#include "engine/base/supports_user_data.h"

namespace content {

class BrowserContext;

class PageContents : public base::SupportsUserData {
 public:
  explicit PageContents(BrowserContext* browser_context) : browser_context_(browser_context) {}
  PageContents(const PageContents&) = delete;
  PageContents& operator=(const PageContents&) = delete;
  ~PageContents() override = default;

  BrowserContext* GetBrowserContext() const { return browser_context_; }

 private:
  BrowserContext* const browser_context_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_PAGE_CONTENTS_H_
