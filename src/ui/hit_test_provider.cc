/*
 * Turns a window point into a view's own coordinates by subtracting view origins up to, but not
 * including, the root.
 */
#include "src/ui/hit_test_provider.h"

#include "engine/ui/view.h"

namespace brindlex {

gfx::Point WindowPointToView(const views::View* view, gfx::Point point) {
  for (const views::View* step = view; step && step->parent(); step = step->parent())
    point.Offset(-step->x(), -step->y());
  return point;
}

}  // namespace brindlex
