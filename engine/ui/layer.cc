/*
 * Stores a layer's colour; setting the same one again notifies no compositor.
 */
#include "engine/ui/layer.h"

#include "engine/ui/compositor.h"

namespace ui {

void Layer::SetColor(uint32_t argb) {
  if (color_ == argb)
    return;
  color_ = argb;
  if (compositor_)
    compositor_->OnRootLayerChanged();
}

}  // namespace ui
