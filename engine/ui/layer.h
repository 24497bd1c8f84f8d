// Layer: one layer of a compositor's tree. This model has solid-colour layers only: a layer
// fills its bounds with its colour, opaquely or blended.
//
// Ownership: owned by whoever shows it; a compositor holds its root layer without owning it.
// Threading: UI thread.
#ifndef ENGINE_UI_LAYER_H_
#define ENGINE_UI_LAYER_H_

#include <cstdint>

#include "engine/ui/geometry.h"

namespace ui {

class Compositor;

class Layer {
 public:
  Layer() = default;
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  // ARGB; a change redraws the compositor that shows the layer.
  void SetColor(uint32_t argb);
  uint32_t color() const { return color_; }
  void SetFillsBoundsOpaquely(bool opaque) { fills_bounds_opaquely_ = opaque; }
  bool fills_bounds_opaquely() const { return fills_bounds_opaquely_; }
  void SetBounds(const gfx::Rect& bounds) { bounds_ = bounds; }
  const gfx::Rect& bounds() const { return bounds_; }

  // Set by the compositor that takes the layer as its root.
  void set_compositor(Compositor* compositor) { compositor_ = compositor; }

 private:
  uint32_t color_ = 0;
  bool fills_bounds_opaquely_ = true;
  gfx::Rect bounds_;
  Compositor* compositor_ = nullptr;
};

}  // namespace ui

#endif  // ENGINE_UI_LAYER_H_
