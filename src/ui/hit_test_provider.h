// HitTestProvider: answers a window's non-client hit test for a point (a page's draggable
// regions, for example). The page contents shown in a window register with it.
//
// Threading: UI thread.
#ifndef SRC_UI_HIT_TEST_PROVIDER_H_
#define SRC_UI_HIT_TEST_PROVIDER_H_

#include "engine/ui/geometry.h"

namespace brindlex {

class HitTestProvider {
 public:
  // A ui::HitTestCode for a point in window coordinates; 0 (nowhere) leaves the answer to the
  // next provider.
  virtual int NonClientHitTest(const gfx::Point& point) = 0;

 protected:
  virtual ~HitTestProvider() = default;
};

}  // namespace brindlex

#endif  // SRC_UI_HIT_TEST_PROVIDER_H_
