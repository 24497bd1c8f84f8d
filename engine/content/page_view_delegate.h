// The embedder's part in a page's view: PageViewDelegate, which the engine asks the browser
// client for when it makes the view of a page, and the drag-and-drop delegate it may hand out.
//
// Ownership: the engine owns the view delegate with the page's view; the drag delegate that
// GetDragDelegate() answers belongs to the view delegate (it may be the same object).
// Threading: UI thread.
#ifndef ENGINE_CONTENT_PAGE_VIEW_DELEGATE_H_
#define ENGINE_CONTENT_PAGE_VIEW_DELEGATE_H_

#include "engine/base/callback.h"

namespace content {

class PageDragDelegate {
 public:
  // Whether the page gets the drop, and whether it gets the contents of dragged files too.
  using DropDecision = base::OnceCallback<void(bool allow_drop, bool allow_file_contents)>;

  virtual ~PageDragDelegate() = default;

  // Dragged data entered the page's view.
  virtual void OnDragEntered() {}
  // The data is about to be dropped onto the page; `decision` is answered once.
  virtual void OnPerformDrop(DropDecision decision) = 0;
};

class PageViewDelegate {
 public:
  virtual ~PageViewDelegate() = default;

  // Null: the engine's own drag-and-drop behaviour.
  virtual PageDragDelegate* GetDragDelegate() { return nullptr; }
};

}  // namespace content

#endif  // ENGINE_CONTENT_PAGE_VIEW_DELEGATE_H_
