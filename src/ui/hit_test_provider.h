// HitTestProvider: answers a window's non-client hit test for a point (a page's draggable
// regions, for example). The page contents shown in a window register with it.
//
// Threading: UI thread.
#ifndef SRC_UI_HIT_TEST_PROVIDER_H_
#define SRC_UI_HIT_TEST_PROVIDER_H_

#include "engine/ui/geometry.h"

namespace views {
class View;
}

namespace brindlex {

class HitTestProvider {
 public:
  // A ui::HitTestCode for a point in window coordinates; 0 (nowhere) leaves the answer to the
  // next provider.
  virtual int NonClientHitTest(const gfx::Point& point) = 0;

 protected:
  virtual ~HitTestProvider() = default;
};

// `point`, in the window's coordinates (its root view's), in `view`'s own.
gfx::Point WindowPointToView(const views::View* view, gfx::Point point);

}  // namespace brindlex

#endif  // SRC_UI_HIT_TEST_PROVIDER_H_
