/*
 * Tests the capturer against a source of one flat colour and a consumer that records what arrives.
 * Each test sets a picture, starts a capturer, then spins the task loop for a few milliseconds so
 * that posted captures can run, and checks the recorded frames. They cover scaling, pacing with
 * merged damage, the limit on held buffers, and sources that are gone or empty.
 */
#include "engine/content/frame_sink_video_capturer.h"

#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/location.h"
#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/task_runner.h"
#include "gtest/gtest.h"

namespace content {
namespace {

// A picture of one colour, which the test changes.
class FakeSource : public CaptureSource {
 public:
  // Changes the picture silently; a capturer hears of it only through Damage().
  void SetPicture(int32_t width, int32_t height, uint32_t argb) {
    picture_ = gfx::BitmapOfColor(width, height, argb);
  }
  void Damage(const gfx::Rect& rect) { NotifyCaptureSourceDamaged(rect); }
  gfx::Bitmap GetCaptureFrame() const override { return picture_; }

 private:
  gfx::Bitmap picture_;
};

struct Frame {
  gfx::Size coded_size;
  gfx::Rect content_rect;
  std::optional<gfx::Rect> update_rect;
  // The first pixel's bytes, blue, green, red, alpha.
  uint32_t first_pixel = 0;
  base::TimeTicks time;
  std::unique_ptr<CapturedFrameHold> hold;
};

class Consumer : public FrameSinkVideoConsumer {
 public:
  void OnFrameCaptured(base::SharedMemoryRegion data,
                       const CapturedFrameInfo& info,
                       const gfx::Rect& content_rect,
                       std::unique_ptr<CapturedFrameHold> hold) override {
    Frame frame{info.coded_size, content_rect, info.capture_update_rect};
    base::SharedMemoryMapping mapping = data.Map();
    EXPECT_GE(mapping.size(), FrameAllocationSize(info.pixel_format, info.coded_size));
    uint8_t bytes[4];
    std::memcpy(bytes, mapping.memory().data(), 4);
    // Packs the bytes in memory order, so the blue byte ends up highest and alpha lowest, unlike
    // the ARGB value given to SetPicture.
    frame.first_pixel =
        uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
    frame.time = base::TimeTicks::Now();
    // When frames are not kept, `hold` dies as this call returns, so the buffer goes back at once
    // and the in-flight limit is never reached.
    if (keep_frames)
      frame.hold = std::move(hold);
    frames.push_back(std::move(frame));
  }

  bool keep_frames = false;
  std::vector<Frame> frames;
};

class FrameSinkVideoCapturerTest : public ::testing::Test {
 protected:
  // Runs the loop in real time: tasks that fall due before the quit task run within this call.
  void RunFor(base::TimeDelta delay) {
    base::RunLoop run_loop;
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostDelayedTask(
        FROM_HERE, run_loop.QuitClosure(), delay);
    run_loop.Run();
  }

  // Declared first so that the thread's default task runner exists before the other members and
  // outlasts them.
  base::SingleThreadTaskExecutor executor_;
  FakeSource source_;
  Consumer consumer_;
};

TEST_F(FrameSinkVideoCapturerTest, FramesAreTheSourceScaledToTheLargestAllowedSize) {
  struct Case {
    const char* name;
    gfx::Size constraint;  // empty: none
    gfx::Size frame_size;
  } cases[] = {
      {"no constraints: the source's size", gfx::Size(), gfx::Size(4, 2)},
      {"larger: scaled up", gfx::Size(8, 4), gfx::Size(8, 4)},
      {"smaller: scaled down", gfx::Size(2, 1), gfx::Size(2, 1)},
  };
  source_.SetPicture(4, 2, 0xFF102030);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    consumer_.frames.clear();
    // Made anew for each case, so its first frame is whole and no earlier frame time delays it;
    // its destructor unregisters it from the shared source.
    FrameSinkVideoCapturer capturer(&source_);
    if (!c.constraint.IsEmpty())
      capturer.SetResolutionConstraints(c.constraint, c.constraint, true);
    capturer.Start(&consumer_);
    // Never inside the call.
    EXPECT_TRUE(consumer_.frames.empty());
    RunFor(base::Milliseconds(10));
    ASSERT_EQ(consumer_.frames.size(), 1u);
    const Frame& frame = consumer_.frames[0];
    EXPECT_EQ(frame.coded_size, c.frame_size);
    EXPECT_EQ(frame.content_rect, gfx::Rect(c.frame_size));
    // The first frame is whole.
    EXPECT_FALSE(frame.update_rect);
    // 0xFF102030 is alpha FF, red 10, green 20, blue 30, which the consumer packs as 30 20 10 FF.
    // The picture is one colour, so scaling leaves it unchanged.
    EXPECT_EQ(frame.first_pixel, 0x302010FFu);
  }
}

TEST_F(FrameSinkVideoCapturerTest, ChangesBringFramesNoMoreOftenThanThePeriod) {
  source_.SetPicture(10, 10, 0xFFFFFFFF);
  FrameSinkVideoCapturer capturer(&source_);
  capturer.SetResolutionConstraints(gfx::Size(20, 20), gfx::Size(20, 20), true);
  capturer.SetMinCapturePeriod(base::Milliseconds(60));
  capturer.Start(&consumer_);
  RunFor(base::Milliseconds(10));
  ASSERT_EQ(consumer_.frames.size(), 1u);

  // Two changes at once: one frame, a period after the first, covering both (scaled).
  source_.SetPicture(10, 10, 0xFF0000FF);
  source_.Damage(gfx::Rect(0, 0, 2, 2));
  source_.Damage(gfx::Rect(5, 5, 2, 3));
  RunFor(base::Milliseconds(120));
  ASSERT_EQ(consumer_.frames.size(), 2u);
  // The consumer notes its time after the capturer has noted its own, so the gap seen here can
  // fall slightly short of the 60 ms period.
  EXPECT_GE(consumer_.frames[1].time - consumer_.frames[0].time, base::Milliseconds(55));
  // The two rectangles join as (0, 0, 7, 8), since the second ends at 5 + 2 and 5 + 3; scaling
  // from 10 to 20 pixels doubles that to 14 by 16.
  EXPECT_EQ(consumer_.frames[1].update_rect, gfx::Rect(0, 0, 14, 16));
  EXPECT_EQ(consumer_.frames[1].first_pixel, 0xFF0000FFu);

  // A refresh is whole; nothing comes without a change.
  capturer.RequestRefreshFrame();
  // Longer than two periods, so a second, unasked frame would have time to arrive and break the
  // count.
  RunFor(base::Milliseconds(150));
  ASSERT_EQ(consumer_.frames.size(), 3u);
  EXPECT_FALSE(consumer_.frames[2].update_rect);

  // Stopped: changes bring nothing.
  capturer.Stop();
  source_.Damage(gfx::Rect(0, 0, 1, 1));
  RunFor(base::Milliseconds(100));
  EXPECT_EQ(consumer_.frames.size(), 3u);
}

// No period is set, so each round's damage can bring a frame at once. The first round's damage
// merges with the frame Start() asked for; ten rounds fill the limit and the last three are
// skipped.
TEST_F(FrameSinkVideoCapturerTest, HeldBuffersHoldFurtherFramesBack) {
  source_.SetPicture(2, 2, 0xFF00FF00);
  FrameSinkVideoCapturer capturer(&source_);
  consumer_.keep_frames = true;
  capturer.Start(&consumer_);
  for (int i = 0; i < FrameSinkVideoCapturer::kMaxInFlightFrames + 3; ++i) {
    source_.Damage(gfx::Rect(0, 0, 1, 1));
    RunFor(base::Milliseconds(2));
  }
  ASSERT_EQ(consumer_.frames.size(), size_t{FrameSinkVideoCapturer::kMaxInFlightFrames});

  // One buffer back (its hold dropped without Done): a whole frame follows.
  consumer_.frames.erase(consumer_.frames.begin());
  RunFor(base::Milliseconds(10));
  ASSERT_EQ(consumer_.frames.size(), size_t{FrameSinkVideoCapturer::kMaxInFlightFrames});
  EXPECT_FALSE(consumer_.frames.back().update_rect);
}

TEST_F(FrameSinkVideoCapturerTest, ASourceThatGoesLeavesTheCapturerIdle) {
  auto source = std::make_unique<FakeSource>();
  source->SetPicture(3, 3, 0xFF000000);
  FrameSinkVideoCapturer capturer(source.get());
  capturer.Start(&consumer_);
  // The task posted by Start() is still pending here; when it runs it finds no source and returns.
  // The later refresh request takes the same path.
  source.reset();
  RunFor(base::Milliseconds(10));
  capturer.RequestRefreshFrame();
  RunFor(base::Milliseconds(10));
  EXPECT_TRUE(consumer_.frames.empty());

  // Nothing to capture yet: no frame, and none of another size.
  FakeSource empty;
  FrameSinkVideoCapturer idle(&empty);
  idle.Start(&consumer_);
  RunFor(base::Milliseconds(10));
  EXPECT_TRUE(consumer_.frames.empty());
}

}  // namespace
}  // namespace content
