// Compositor: draws one widget's layers. A top-level widget's compositor (made by its native
// widget) draws into its window and keeps only the settings the embedder gives it. A compositor
// made without a window (an offscreen page's) draws for real into shared memory: frames of its
// pixel size, 32-bit blue-green-red-alpha with premultiplied alpha, filled with its root layer's
// colour (no layout and no text: layers are solid colours), handed to the layered-window updater
// of the display client that its delegate makes.
//
// Frames follow damage: ScheduleRedrawRect() and every change of size, scale or root-layer
// colour add to the damage, and the damage is drawn at the next vertical sync (the interval from
// SetDisplayVSyncParameters, 60 per second until set), so at most one frame per interval. A
// hidden compositor, or one of an empty size, draws nothing and keeps the damage.
//
//   ui::Compositor compositor(task_runner);
//   compositor.SetDelegate(this);           // CreateHostDisplayClient() is asked once
//   compositor.SetRootLayer(&root_layer);
//   compositor.SetScaleAndSize(1, gfx::Size(300, 200));
//   compositor.SetVisible(true);
//
// Ownership: the compositor owns the display client its delegate made; the root layer and the
// delegate outlive it. Threading: UI thread; draws run from tasks posted to `task_runner`.
#ifndef ENGINE_UI_COMPOSITOR_H_
#define ENGINE_UI_COMPOSITOR_H_

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/base/callback.h"
#include "engine/base/shared_memory.h"
#include "engine/base/task_runner.h"
#include "engine/base/time.h"
#include "engine/base/weak_ptr.h"
#include "engine/ui/geometry.h"

namespace ui {

class Layer;

// Receives a windowless compositor's software output: the shared memory of each new pixel size,
// then one Draw per frame. `done` must run once the pixels were read.
class LayeredWindowUpdater {
 public:
  virtual ~LayeredWindowUpdater() = default;
  virtual void OnAllocatedSharedMemory(const gfx::Size& pixel_size,
                                       base::SharedMemoryRegion region) = 0;
  virtual void Draw(const gfx::Rect& damage, base::OnceClosure done) = 0;
};

// The embedder's side of a windowless compositor's output.
class HostDisplayClient {
 public:
  virtual ~HostDisplayClient() = default;
  // The display compositor's updater; made anew on each call (the earlier one goes), owned by
  // the client.
  virtual LayeredWindowUpdater* CreateLayeredWindowUpdater() = 0;
};

class CompositorDelegate {
 public:
  // Asked once, when a windowless compositor first needs its output.
  virtual std::unique_ptr<HostDisplayClient> CreateHostDisplayClient() = 0;

 protected:
  virtual ~CompositorDelegate() = default;
};

class Compositor {
 public:
  // The compositor of a window.
  Compositor();
  // A compositor without a window, drawing from tasks on `task_runner`.
  explicit Compositor(std::shared_ptr<base::SingleThreadTaskRunner> task_runner);
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;
  ~Compositor();

  // Whether the compositor may slow down while its widget is hidden (on by default).
  void SetThrottleWhenHidden(bool throttle) { throttle_when_hidden_ = throttle; }
  bool throttle_when_hidden() const { return throttle_when_hidden_; }

  // The rest is for windowless compositors.

  void SetDelegate(CompositorDelegate* delegate) { delegate_ = delegate; }
  void SetRootLayer(Layer* layer);
  Layer* root_layer() const { return root_layer_; }
  // A change damages the whole frame.
  void SetScaleAndSize(float scale, const gfx::Size& pixel_size);
  float device_scale_factor() const { return scale_; }
  const gfx::Size& pixel_size() const { return pixel_size_; }
  // What shows where the root layer is not opaque; 0 (transparent) draws nothing under it.
  void SetBackgroundColor(uint32_t argb);
  uint32_t background_color() const { return background_color_; }
  void SetDisplayVSyncParameters(base::TimeTicks timebase, base::TimeDelta interval);
  base::TimeDelta vsync_interval() const { return vsync_interval_; }
  void SetVisible(bool visible);
  bool IsVisible() const { return visible_; }

  void ScheduleRedrawRect(const gfx::Rect& damage);
  void ScheduleFullRedraw();
  // The root layer's colour changed.
  void OnRootLayerChanged() { ScheduleFullRedraw(); }

 private:
  void ScheduleDraw();
  void Draw();
  // The output of the current size: the display client, its updater and the shared memory.
  bool EnsureOutput();
  void FillFrame(const gfx::Rect& damage);

  bool throttle_when_hidden_ = true;
  const std::shared_ptr<base::SingleThreadTaskRunner> task_runner_;
  CompositorDelegate* delegate_ = nullptr;
  Layer* root_layer_ = nullptr;
  float scale_ = 1;
  gfx::Size pixel_size_;
  uint32_t background_color_ = 0;
  base::TimeTicks vsync_timebase_;
  base::TimeDelta vsync_interval_ = base::Microseconds(16666);
  bool visible_ = false;
  std::optional<gfx::Rect> damage_;
  bool draw_scheduled_ = false;
  std::unique_ptr<HostDisplayClient> display_client_;
  LayeredWindowUpdater* updater_ = nullptr;
  // The frame's pixels, of output_size_.
  gfx::Size output_size_;
  base::SharedMemoryMapping output_;
  base::WeakPtrFactory<Compositor> weak_factory_{this};
};

}  // namespace ui

#endif  // ENGINE_UI_COMPOSITOR_H_
