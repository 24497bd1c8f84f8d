// The software output of an offscreen page's compositor: OffscreenDisplayClient is the display
// client that the host view's compositor asks for (offscreen_host_view.h); its
// OffscreenLayeredUpdater maps the shared memory that the compositor draws into and hands each
// drawn frame, as a bitmap over those pixels (no copy), to the paint callback (the host view's
// AcceptOffscreenFrame, which copies it at once: the bitmap is good only during the call).
//
// While the client is inactive (the page does not paint, or a capturer reads the frames instead)
// draws are acknowledged and nothing is painted. Every draw, active or not, is told to the drawn
// callback, and the last drawn frame can be read (CurrentFrame) by a capturer.
//
// Ownership: the compositor owns the client, the client its updater. Threading: UI thread.
#ifndef SRC_UI_OFFSCREEN_DISPLAY_CLIENT_H_
#define SRC_UI_OFFSCREEN_DISPLAY_CLIENT_H_

#include <memory>

#include "engine/base/callback.h"
#include "engine/base/shared_memory.h"
#include "engine/ui/bitmap.h"
#include "engine/ui/compositor.h"
#include "engine/ui/geometry.h"

namespace brindlex {

// (damage rectangle in pixels, the whole frame).
using OffscreenFrameCallback =
    base::RepeatingCallback<void(const gfx::Rect& damage, const gfx::Bitmap& bitmap)>;
// (damage rectangle in pixels).
using OffscreenDrawnCallback = base::RepeatingCallback<void(const gfx::Rect& damage)>;

class OffscreenLayeredUpdater : public ui::LayeredWindowUpdater {
 public:
  OffscreenLayeredUpdater(OffscreenFrameCallback paint_callback,
                          OffscreenDrawnCallback drawn_callback);
  ~OffscreenLayeredUpdater() override;

  void SetActive(bool active) { active_ = active; }
  // The pixels drawn last, over the shared memory (no copy): good until the next allocation.
  gfx::Bitmap CurrentFrame() const;

  // ui::LayeredWindowUpdater:
  void OnAllocatedSharedMemory(const gfx::Size& pixel_size,
                               base::SharedMemoryRegion region) override;
  void Draw(const gfx::Rect& damage, base::OnceClosure done) override;

 private:
  const OffscreenFrameCallback paint_callback_;
  const OffscreenDrawnCallback drawn_callback_;
  base::SharedMemoryMapping mapping_;
  gfx::Size pixel_size_;
  bool active_ = false;
};

class OffscreenDisplayClient : public ui::HostDisplayClient {
 public:
  OffscreenDisplayClient(OffscreenFrameCallback paint_callback,
                         OffscreenDrawnCallback drawn_callback);
  ~OffscreenDisplayClient() override;

  void SetActive(bool active);
  bool active() const { return active_; }
  // The updater's last frame; empty before the first.
  gfx::Bitmap CurrentFrame() const;

  // ui::HostDisplayClient:
  ui::LayeredWindowUpdater* CreateLayeredWindowUpdater() override;

 private:
  const OffscreenFrameCallback paint_callback_;
  const OffscreenDrawnCallback drawn_callback_;
  std::unique_ptr<OffscreenLayeredUpdater> layered_updater_;
  bool active_ = false;
};

}  // namespace brindlex

#endif  // SRC_UI_OFFSCREEN_DISPLAY_CLIENT_H_
