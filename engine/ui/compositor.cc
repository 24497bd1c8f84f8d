/*
 * Turns requests for redraw into solid-colour frames in shared memory. Changes to the root layer,
 * size, scale or background merge into one pending rectangle, and a single delayed task draws it
 * at the next sync. That task clears the pending state, makes sure client, updater and memory
 * exist, fills the pixels and then notifies the updater. Without a task runner no damage is
 * recorded, so this whole path stays idle.
 */
#include "engine/ui/compositor.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/base/location.h"
#include "engine/ui/bitmap.h"
#include "engine/ui/layer.h"

namespace ui {

namespace {

// One premultiplied pixel of `argb` in memory order: blue, green, red, alpha.
uint32_t PremultipliedPixel(uint32_t argb) {
  const uint32_t alpha = argb >> 24;
  // Adding 127 before dividing rounds to nearest: value 255 at alpha 128 gives (32640 + 127) / 255
  // = 128.
  auto channel = [alpha](uint32_t value) { return (value * alpha + 127) / 255; };
  const uint8_t bytes[4] = {
      static_cast<uint8_t>(channel(argb & 0xFF)), static_cast<uint8_t>(channel((argb >> 8) & 0xFF)),
      static_cast<uint8_t>(channel((argb >> 16) & 0xFF)), static_cast<uint8_t>(alpha)};
  uint32_t pixel;
  std::memcpy(&pixel, bytes, sizeof(pixel));
  return pixel;
}

}  // namespace

Compositor::Compositor() = default;

Compositor::Compositor(std::shared_ptr<base::SingleThreadTaskRunner> task_runner)
    : task_runner_(std::move(task_runner)) {}

// The layer outlives the compositor, so its back pointer is cleared here or it would dangle.
Compositor::~Compositor() {
  if (root_layer_)
    root_layer_->set_compositor(nullptr);
}

void Compositor::SetRootLayer(Layer* layer) {
  // The old layer is detached before the new one is attached, so setting the same layer again
  // leaves it attached.
  if (root_layer_)
    root_layer_->set_compositor(nullptr);
  root_layer_ = layer;
  if (root_layer_)
    root_layer_->set_compositor(this);
  ScheduleFullRedraw();
}

void Compositor::SetScaleAndSize(float scale, const gfx::Size& pixel_size) {
  if (scale == scale_ && pixel_size == pixel_size_)
    return;
  scale_ = scale;
  pixel_size_ = pixel_size;
  ScheduleFullRedraw();
}

void Compositor::SetBackgroundColor(uint32_t argb) {
  if (background_color_ == argb)
    return;
  background_color_ = argb;
  ScheduleFullRedraw();
}

void Compositor::SetDisplayVSyncParameters(base::TimeTicks timebase, base::TimeDelta interval) {
  vsync_timebase_ = timebase;
  // ScheduleDraw() takes a remainder by this interval, so zero and negative values are replaced
  // with the default.
  vsync_interval_ = interval.is_positive() ? interval : base::Microseconds(16666);
}

void Compositor::SetVisible(bool visible) {
  visible_ = visible;
  // ScheduleDraw() declines while hidden, so damage gathered in that time gets its task here.
  if (visible_ && damage_)
    ScheduleDraw();
}

void Compositor::ScheduleRedrawRect(const gfx::Rect& damage) {
  if (!task_runner_)
    return;
  // The union is one bounding rectangle, so two distant small areas also redraw what lies between
  // them.
  damage_ = damage_ ? gfx::UnionRects(*damage_, damage) : damage;
  ScheduleDraw();
}

void Compositor::ScheduleFullRedraw() {
  ScheduleRedrawRect(gfx::Rect(pixel_size_));
}

void Compositor::ScheduleDraw() {
  if (draw_scheduled_ || !visible_ || !task_runner_)
    return;
  // While this is set, further damage joins the pending frame instead of posting a second task.
  draw_scheduled_ = true;
  // The next vertical sync after now.
  const base::TimeTicks now = base::TimeTicks::Now();
  const int64_t interval = vsync_interval_.InMicroseconds();
  int64_t since = (now - vsync_timebase_).InMicroseconds() % interval;
  // A timebase later than now gives a negative remainder. With an interval of 16666, -4000 becomes
  // 12666 and the delay is 4000, which lands on the timebase.
  if (since < 0)
    since += interval;
  task_runner_->PostDelayedTask(FROM_HERE,
                                base::BindOnce(&Compositor::Draw, weak_factory_.GetWeakPtr()),
                                base::Microseconds(interval - since));
}

void Compositor::Draw() {
  // Cleared before the early returns; otherwise a draw skipped while hidden would block all later
  // scheduling.
  draw_scheduled_ = false;
  if (!visible_ || !damage_ || pixel_size_.IsEmpty())
    return;
  // Damage may date from a larger size, and FillFrame() does no bounds checks of its own, so it is
  // clipped to the current frame.
  const gfx::Rect damage = gfx::IntersectRects(*damage_, gfx::Rect(pixel_size_));
  damage_.reset();
  if (damage.IsEmpty() || !EnsureOutput())
    return;
  FillFrame(damage);
  // The updater reads the pixels before the next frame may write them.
  updater_->Draw(damage, base::BindOnce([] {}));
}

bool Compositor::EnsureOutput() {
  if (!display_client_) {
    if (!delegate_)
      return false;
    display_client_ = delegate_->CreateHostDisplayClient();
    if (!display_client_)
      return false;
    updater_ = display_client_->CreateLayeredWindowUpdater();
  }
  if (!updater_)
    return false;
  // Validity is tested along with size because a failed mapping leaves output_size_ at its earlier
  // value.
  if (output_size_ == pixel_size_ && output_.IsValid())
    return true;
  const gfx::ImageInfo info{pixel_size_.width(), pixel_size_.height()};
  const size_t byte_size = info.ComputeByteSize(info.MinRowBytes());
  if (byte_size == 0 || byte_size == SIZE_MAX)
    return false;
  std::optional<base::SharedMemoryRegion> region = base::SharedMemoryRegion::Create(byte_size);
  if (!region)
    return false;
  output_ = region->Map();
  if (!output_.IsValid())
    return false;
  output_size_ = pixel_size_;
  // The region moves to the updater, while the compositor keeps writing through its own mapping.
  updater_->OnAllocatedSharedMemory(pixel_size_, std::move(*region));
  return true;
}

void Compositor::FillFrame(const gfx::Rect& damage) {
  // The root layer over the background; without layout, every pixel is the layer's colour.
  uint32_t argb = background_color_;
  if (root_layer_) {
    const uint32_t layer = root_layer_->color();
    argb = root_layer_->fills_bounds_opaquely() ? (layer | 0xFF000000u)
           : (layer >> 24) == 0                 ? background_color_
                                                : layer;
  }
  const uint32_t pixel = PremultipliedPixel(argb);
  const size_t row_bytes = static_cast<size_t>(output_size_.width()) * gfx::kBytesPerPixel;
  uint8_t* base = output_.memory().data();
  for (int32_t y = damage.y(); y < damage.bottom(); ++y) {
    // The row offset counts bytes but damage.x() counts pixels, so it is added after the cast.
    uint32_t* row = reinterpret_cast<uint32_t*>(base + y * row_bytes) + damage.x();
    std::fill(row, row + damage.width(), pixel);
  }
}

}  // namespace ui
