/*
 * Checks an offscreen page's view from outside, by the frames its paint callback gets and the
 * input its widgets see. A test makes a page, changes the view, lets the task loop run for a short
 * real time and then compares the recorded frames. Nothing is painted between steps unless the
 * loop runs, so changes made together end in one frame. Guests are views with widget hosts of
 * their own, added to the page's view by hand.
 */
#include "src/ui/offscreen_host_view.h"

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/location.h"
#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/task_runner.h"
#include "engine/content/page_contents.h"
#include "engine/content/widget_host.h"
#include "gtest/gtest.h"
#include "src/ui/offscreen_contents_view.h"

namespace brindlex {
namespace {

struct Frame {
  gfx::Rect damage;
  gfx::Bitmap bitmap;
};

// The first pixel's bytes in memory order (blue, green, red, alpha).
uint32_t FirstPixel(const gfx::Bitmap& bitmap) {
  // The bytes are put together by shifts, so the result does not depend on the machine's byte
  // order: 99 66 33 FF in memory reads as 0x996633FF. The bitmap must have pixels.
  uint8_t bytes[4];
  std::memcpy(bytes, bitmap.pixels(), 4);
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// For guest views, whose frames must not mix with those the fixture records.
OffscreenPaintCallback NoPaint() {
  return base::BindRepeating([](const gfx::Rect&, const gfx::Bitmap&) {});
}

// An offscreen page (no renderer: the frames come from the compositor alone) whose paint
// callback records every frame.
class OffscreenHostViewTest : public ::testing::Test {
 protected:
  void MakePage(bool transparent) {
    auto* view = new OffscreenContentsView(
        transparent, base::BindRepeating(&OffscreenHostViewTest::OnPaint, this));
    content::PageContents::CreateParams params(nullptr);
    params.offscreen = true;
    params.view = view;
    page_ = content::PageContents::Create(params);
    // Attached only now because the view has to exist before the page, which takes it as a
    // parameter.
    view->AttachOffscreenPageContents(page_.get());
    contents_view_ = view;
    // The highest rate makes a frame interval about 4.2 milliseconds, which keeps the waits below
    // short.
    host_view()->SetOffscreenFrameRate(kMaxOffscreenFrameRate);
  }
  // Looked up on each call, so it follows the latest MakePage; it can't be used before the first.
  OffscreenHostView* host_view() const { return contents_view_->GetPageView(); }

  void OnPaint(const gfx::Rect& damage, const gfx::Bitmap& bitmap) {
    // The deep copy gives each record pixels of its own, apart from the view's backing.
    frames_.push_back({damage, bitmap.DeepCopy()});
    // Runs after the frame is recorded, so a frame counts even when the hook ends the page.
    if (on_paint_)
      on_paint_();
  }

  // Runs until `count` frames came (or a second passed), then a few frame intervals more, so
  // that a frame too many would show.
  void RunUntilFrames(size_t count) {
    // Without the deadline a frame that never comes would hang the test; now the count check after
    // it fails instead.
    const base::TimeTicks deadline = base::TimeTicks::Now() + base::Seconds(1);
    while (frames_.size() < count && base::TimeTicks::Now() < deadline)
      RunFor(base::Milliseconds(5));
    // At 240 frames per second, 20 milliseconds hold four whole intervals.
    RunFor(base::Milliseconds(20));
  }
  void RunFor(base::TimeDelta delay) {
    // A running loop is what lets compositor ticks and posted resizes happen; the delayed quit
    // ends it.
    base::RunLoop run_loop;
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostDelayedTask(
        FROM_HERE, run_loop.QuitClosure(), delay);
    run_loop.Run();
  }
  // Leaves the record empty, so the next RunUntilFrames counts from zero.
  std::vector<Frame> TakeFrames() { return std::exchange(frames_, {}); }

  // Declared first and so destroyed last: the page still has a task runner while it is taken down.
  base::SingleThreadTaskExecutor executor_;
  std::unique_ptr<content::PageContents> page_;
  OffscreenContentsView* contents_view_ = nullptr;
  std::vector<Frame> frames_;
  std::function<void()> on_paint_;
};

TEST_F(OffscreenHostViewTest, FrameRateIsClampedAndSetsTheFrameInterval) {
  MakePage(/*transparent=*/false);
  // Rates are clamped to 1..240 before the interval is computed, and the interval loses its
  // fraction: 1000000 / 60 is 16666.67 and gives 16666, while 241 counts as 240 and gives 4166.
  struct Case {
    int32_t rate;
    int32_t frame_rate;
    int32_t interval_us;
  } cases[] = {
      {0, 1, 1000000}, {-5, 1, 1000000}, {60, 60, 16666}, {241, 240, 4166}, {240, 240, 4166}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    host_view()->SetOffscreenFrameRate(c.rate);
    EXPECT_EQ(host_view()->frame_rate(), c.frame_rate);
    EXPECT_EQ(host_view()->frame_interval_us(), c.interval_us);
    EXPECT_EQ(host_view()->compositor()->vsync_interval(), base::Microseconds(c.interval_us));
  }

  // The page view keeps a rate as given for views made later; the view clamps it.
  contents_view_->SetFrameRate(500);
  EXPECT_EQ(contents_view_->GetFrameRate(), 240);

  // A guest follows its parent; one that already has its parent's rate changes nothing.
  content::WidgetHost guest_host(page_.get());
  // Built with 60 and no parent, so the 240 expected next can only come from AddGuestView. The
  // view is ended by its widget host, hence no delete.
  auto* guest =
      new OffscreenHostView(false, true, 60, NoPaint(), &guest_host, nullptr, gfx::Size(10, 10));
  host_view()->AddGuestView(guest);
  EXPECT_EQ(guest->frame_rate(), 240);
  host_view()->SetOffscreenFrameRate(30);
  EXPECT_EQ(guest->frame_rate(), 30);
  // The parent is at 30, so the guest's own request for 90 is ignored.
  guest->SetOffscreenFrameRate(90);
  EXPECT_EQ(guest->frame_rate(), 30);
  host_view()->SetOffscreenPaintingEnabled(false);
  EXPECT_FALSE(guest->painting());
}

TEST_F(OffscreenHostViewTest, FramesAreThePageBackgroundInPremultipliedBlueGreenRedAlpha) {
  // The pixel column is in memory order, blue first, and premultiplied: 0xFF336699 has blue 99,
  // green 66, red 33 and reads 0x996633FF. For 0x80FF0000, red FF times alpha 80 over FF is 80,
  // which reads 0x00008080.
  struct Case {
    const char* name;
    bool transparent;
    std::optional<uint32_t> background;
    uint32_t pixel;
    gfx::AlphaType alpha_type;
  } cases[] = {
      {"opaque white", false, 0xFFFFFFFF, 0xFFFFFFFF, gfx::AlphaType::kOpaque},
      {"opaque page, no colour given", false, std::nullopt, 0xFFFFFFFF, gfx::AlphaType::kOpaque},
      {"opaque colour", false, 0xFF336699, 0x996633FF, gfx::AlphaType::kOpaque},
      {"transparent page", true, std::nullopt, 0x00000000, gfx::AlphaType::kPremultiplied},
      {"transparent page, translucent red", true, 0x80FF0000, 0x00008080,
       gfx::AlphaType::kPremultiplied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frames_.clear();
    MakePage(c.transparent);
    if (c.background)
      host_view()->SetBackgroundColor(*c.background);
    // Colour and size are both set before the loop runs, so one frame carries both changes.
    host_view()->SetOffscreenViewSize(gfx::Size(40, 30));
    RunUntilFrames(1);
    std::vector<Frame> frames = TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].damage, gfx::Rect(0, 0, 40, 30));
    EXPECT_EQ(frames[0].bitmap.width(), 40);
    EXPECT_EQ(frames[0].bitmap.height(), 30);
    EXPECT_EQ(frames[0].bitmap.alpha_type(), c.alpha_type);
    EXPECT_EQ(FirstPixel(frames[0].bitmap), c.pixel);
    // Ending the page here keeps a late frame of this case out of the next one's record.
    page_.reset();
  }
}

TEST_F(OffscreenHostViewTest, InvalidationAndPaintingDecideTheFrames) {
  MakePage(/*transparent=*/false);
  host_view()->SetOffscreenViewSize(gfx::Size(100, 80));
  RunUntilFrames(1);
  // Drops the frame that the new size caused, so the counts below belong to the invalidations
  // alone.
  TakeFrames();

  // Two rectangles before the next frame: one frame covering both.
  host_view()->InvalidateOffscreenRect(gfx::Rect(10, 20, 30, 40));
  host_view()->InvalidateOffscreenRect(gfx::Rect(50, 10, 10, 10));
  RunUntilFrames(1);
  std::vector<Frame> frames = TakeFrames();
  ASSERT_EQ(frames.size(), 1u);
  // The first rectangle spans x 10 to 40 and y 20 to 60, the second x 50 to 60 and y 10 to 20; the
  // box around both runs from 10 to 60 each way.
  EXPECT_EQ(frames[0].damage, gfx::Rect(10, 10, 50, 50));

  // Beyond the view: clipped to it.
  host_view()->InvalidateOffscreenRect(gfx::Rect(90, 70, 50, 50));
  RunUntilFrames(1);
  frames = TakeFrames();
  ASSERT_EQ(frames.size(), 1u);
  // The request reaches to (140, 120) but the view ends at (100, 80), which leaves 10 by 10.
  EXPECT_EQ(frames[0].damage, gfx::Rect(90, 70, 10, 10));

  // Painting off: nothing, whatever changes.
  contents_view_->SetPainting(false);
  EXPECT_FALSE(contents_view_->IsPainting());
  host_view()->InvalidateOffscreenRect(gfx::Rect(0, 0, 5, 5));
  host_view()->SetBackgroundColor(0xFF000000);
  // Some seven frame intervals, enough for an unwanted frame to show up.
  RunFor(base::Milliseconds(30));
  EXPECT_TRUE(TakeFrames().empty());

  // Painting on again: one whole frame brings the output up to date.
  contents_view_->SetPainting(true);
  RunUntilFrames(1);
  frames = TakeFrames();
  ASSERT_EQ(frames.size(), 1u);
  // The whole view, not just the 5 by 5 rectangle asked for while painting was off.
  EXPECT_EQ(frames[0].damage, gfx::Rect(0, 0, 100, 80));
  // The black set while painting was off: three zero colour bytes, then alpha FF.
  EXPECT_EQ(FirstPixel(frames[0].bitmap), 0x000000FFu);

  // A hidden page draws nothing until it is shown again.
  page_->WasHidden();
  // Invalidating while hidden must not paint; the frame shows up once the page is shown again.
  host_view()->InvalidateOffscreenRect(gfx::Rect(0, 0, 5, 5));
  RunFor(base::Milliseconds(30));
  EXPECT_TRUE(TakeFrames().empty());
  page_->WasShown();
  RunUntilFrames(1);
  EXPECT_EQ(TakeFrames().size(), 1u);
}

TEST_F(OffscreenHostViewTest, ASizeChangeDuringAPaintIsAppliedOnceAfterIt) {
  MakePage(/*transparent=*/false);
  host_view()->SetOffscreenViewSize(gfx::Size(20, 20));
  int resizes = 0;
  on_paint_ = [&] {
    // Counts calls of the hook, not sizes: the second frame runs it too, and setting sizes again
    // there would keep asking for frames.
    if (resizes++ > 0)
      return;
    host_view()->SetOffscreenViewSize(gfx::Size(30, 30));
    host_view()->SetOffscreenViewSize(gfx::Size(50, 40));
    // Held until the callback returns.
    EXPECT_EQ(host_view()->compositor()->pixel_size(), gfx::Size(20, 20));
  };
  RunUntilFrames(2);
  std::vector<Frame> frames = TakeFrames();
  // One frame at 20 by 20 and one at 50 by 40. A frame for the 30 by 30 in between would make a
  // third.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].bitmap.width(), 50);
  EXPECT_EQ(frames[1].bitmap.height(), 40);
  EXPECT_EQ(frames[1].damage, gfx::Rect(0, 0, 50, 40));
}

TEST_F(OffscreenHostViewTest, APaintListenerMayEndThePage) {
  MakePage(/*transparent=*/false);
  host_view()->SetOffscreenViewSize(gfx::Size(20, 20));
  // Ends the view while its own paint code is still on the stack, so what follows the callback
  // there must not touch the view.
  on_paint_ = [&] { page_.reset(); };
  RunUntilFrames(1);
  // The wait goes on after the page is gone, so tasks left behind by it get their chance to run as
  // well.
  EXPECT_EQ(frames_.size(), 1u);
  EXPECT_FALSE(page_);
}

// Sees what the page's widget is given.
class InputRecorder : public content::WidgetInputObserver {
 public:
  // The type is checked before the cast, since only a wheel event may be read as one. wheel_at
  // keeps its value until the next wheel, while types grows until a test clears it.
  void OnInputEvent(const content::WebInputEvent& event) override {
    types.push_back(event.type);
    if (event.type == content::WebInputEvent::Type::kMouseWheel)
      wheel_at = static_cast<const content::WebMouseWheelEvent&>(event).position_in_widget;
  }
  std::vector<content::WebInputEvent::Type> types;
  gfx::PointF wheel_at;
};

TEST_F(OffscreenHostViewTest, WheelsGoToTheGuestUnderThePointerElseToThePage) {
  MakePage(/*transparent=*/false);
  host_view()->SetOffscreenViewSize(gfx::Size(100, 100));
  InputRecorder page_input;
  page_->GetMainWidgetHost()->AddInputEventObserver(&page_input);
  content::WidgetHost guest_host(page_.get());
  InputRecorder guest_input;
  guest_host.AddInputEventObserver(&guest_input);
  // A guest's view covers its own size from the embedder's origin.
  auto* guest =
      new OffscreenHostView(false, true, 60, NoPaint(), &guest_host, nullptr, gfx::Size(20, 20));
  host_view()->AddGuestView(guest);

  // Right and bottom edges are outside: 19.9 is truncated to 19 and hits the 20 wide guest, 20
  // misses it.
  struct Case {
    float x, y;
    bool to_guest;
  } cases[] = {
      {10, 10, true}, {0, 0, true}, {19.9f, 19.9f, true}, {20, 10, false}, {60, 60, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    page_input.types.clear();
    guest_input.types.clear();
    content::WebMouseWheelEvent wheel;
    wheel.type = content::WebInputEvent::Type::kMouseWheel;
    wheel.position_in_widget = gfx::PointF(c.x, c.y);
    wheel.delta_y = -120;
    host_view()->OffscreenForwardWheelEvent(wheel);
    // Both sides are counted, so a wheel delivered twice fails as surely as one that is lost.
    EXPECT_EQ(guest_input.types.size(), c.to_guest ? 1u : 0u);
    EXPECT_EQ(page_input.types.size(), c.to_guest ? 0u : 1u);
  }

  // A guest placed in its embedder's view takes the wheels over its place, in its own
  // coordinates.
  guest->SetBounds(gfx::Rect(50, 40, 20, 20));
  EXPECT_EQ(guest->GetViewBounds(), gfx::Rect(50, 40, 20, 20));
  // An empty in_guest means that the page gets the wheel. The guest now covers x 50 to 69, so 70
  // is just outside, and (10, 10), a hit before the move, is a miss.
  struct PlacedCase {
    gfx::PointF at;
    std::optional<gfx::PointF> in_guest;
  } placed_cases[] = {
      {{55, 45}, gfx::PointF(5, 5)},
      {{50, 40}, gfx::PointF(0, 0)},
      {{10, 10}, std::nullopt},
      {{70, 45}, std::nullopt},
  };
  for (const PlacedCase& c : placed_cases) {
    SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
    page_input.types.clear();
    guest_input.types.clear();
    content::WebMouseWheelEvent wheel;
    wheel.type = content::WebInputEvent::Type::kMouseWheel;
    wheel.position_in_widget = c.at;
    host_view()->OffscreenForwardWheelEvent(wheel);
    ASSERT_EQ(guest_input.types.size(), c.in_guest ? 1u : 0u);
    EXPECT_EQ(page_input.types.size(), c.in_guest ? 0u : 1u);
    // Compared only when the guest got the wheel, as wheel_at would otherwise still hold an
    // earlier case's position.
    if (c.in_guest) {
      EXPECT_EQ(guest_input.wheel_at, *c.in_guest);
    }
  }
  // A view that leaves its embedder has no place of its own any more.
  guest->LeaveParent();
  // Leaving resets the origin but keeps the size.
  EXPECT_EQ(guest->GetViewBounds(), gfx::Rect(0, 0, 20, 20));
  guest->SetBounds(gfx::Rect(5, 5, 30, 30));
  // Without a parent only the size of the new bounds is taken; the origin (5, 5) is dropped.
  EXPECT_EQ(guest->GetViewBounds(), gfx::Rect(0, 0, 30, 30));

  // Mouse events go to the page's own widget.
  content::WebMouseEvent down;
  down.type = content::WebInputEvent::Type::kMouseDown;
  down.position_in_widget = gfx::PointF(60, 60);
  // The check below compares the whole list, so types from earlier wheels must go first.
  page_input.types.clear();
  host_view()->OffscreenForwardMouseEvent(down);
  EXPECT_EQ(page_input.types,
            std::vector<content::WebInputEvent::Type>{content::WebInputEvent::Type::kMouseDown});
  // The page outlives this function and its local recorders, so its widget must let go of
  // page_input before that is destroyed. The guest's recorder also dies before guest_host, which
  // was declared earlier.
  page_->GetMainWidgetHost()->RemoveInputEventObserver(&page_input);
  guest_host.RemoveInputEventObserver(&guest_input);
}

}  // namespace
}  // namespace brindlex
