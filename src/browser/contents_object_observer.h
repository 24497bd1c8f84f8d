// ContentsObjectObserver: how the windows and views that show a page follow its contents object.
// The contents object calls its observers in the order they were added, skipping those that went.
//
// Threading: UI thread; an observer may remove itself (or be destroyed) during a call.
#ifndef SRC_BROWSER_CONTENTS_OBJECT_OBSERVER_H_
#define SRC_BROWSER_CONTENTS_OBJECT_OBSERVER_H_

#include <string>

#include "engine/ui/geometry.h"

namespace brindlex {

class ContentsObjectObserver {
 public:
  // The page asked to be closed.
  virtual void OnContentsClosed() {}
  // Kept for the interface's order; nothing calls it yet.
  virtual void OnContentsReserved() {}
  // The page asked for `bounds`.
  virtual void OnContentsBoundsRequested(const gfx::Rect& bounds) {}
  // The page asked to be activated.
  virtual void OnContentsActivationRequested() {}
  // The page's title changed; `explicit_title` false when it is the file name of a page without
  // one.
  virtual void OnContentsTitleUpdated(const std::string& title, bool explicit_title) {}
  // The DevTools panel laid itself out again.
  virtual void OnDevToolsLaidOut() {}

 protected:
  virtual ~ContentsObjectObserver() = default;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_CONTENTS_OBJECT_OBSERVER_H_
