// The receiver over a real frame channel: the renderer's end on the test's main thread, the main
// process's (page, frames, receivers, contents object) on a service thread, so that the main
// thread can block in synchronous zoom questions. Two receivers on one channel keep the order of
// the channel, so an answered question on one shows that everything sent before on the other
// has been handled.
#include "src/browser/contents_utility_receiver.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/base/string_printf.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/ipc/associated_interface_channel.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "gtest/gtest.h"
#include "src/browser/contents_object.h"
#include "src/ipc/testing/service_thread.h"

namespace brindlex {
namespace {

constexpr double kPageZoom = -0.5;

std::string FrameText(content::FrameHost* frame) {
  if (!frame)
    return "no frame";
  return base::StringPrintf("frame %d:%d", frame->GetGlobalId().process_id,
                            frame->GetGlobalId().routing_id);
}

// Writes every call into a log. The test's frames are in no frame tree, so none is a page's main
// frame: they speak for their page only while it lets sub-frames in.
class RecordingContentsObject : public ContentsObject {
 public:
  const std::vector<std::string>& log() const { return log_; }
  void set_allows_subframes(bool allows) { allows_subframes_ = allows; }

  bool AllowsSubframeMessaging() const override { return allows_subframes_; }
  void EmitFirstLayout(content::FrameHost* frame) override {
    log_.push_back("EmitFirstLayout(" + FrameText(frame) + ")");
  }
  void UpdateDraggableRegions(content::FrameHost* frame,
                              std::vector<DraggableRegion> regions) override {
    std::string line = "UpdateDraggableRegions(" + FrameText(frame) + " ";
    for (const DraggableRegion& region : regions) {
      line += base::StringPrintf("[%d %d,%d %dx%d]", region.draggable, region.x, region.y,
                                 region.width, region.height);
    }
    log_.push_back(line + ")");
  }
  void SetTemporaryZoom(double level) override {
    log_.push_back(base::StringPrintf("SetTemporaryZoom(%g)", level));
  }
  void GetZoomLevel(ZoomLevelReply reply) override {
    log_.push_back("GetZoomLevel");
    std::move(reply).Run(kPageZoom);
  }

 private:
  bool allows_subframes_ = true;
  std::vector<std::string> log_;
};

// The main process's side: page A has a contents object, page B none. The channel's first
// ContentsUtilityIpc request binds a receiver for frame A, the second one for frame B.
class MainProcessSide {
 public:
  explicit MainProcessSide(ipc::MessagePipeHandle pipe)
      : channel_(std::move(pipe), ipc::AssociatedInterfaceChannel::Side::kSecond) {
    ContentsObjectAttach(&page_a_, &contents_);
    channel_.registry()->Add<ContentsUtilityIpc>(base::BindRepeating(
        [](MainProcessSide* side, ipc::PendingAssociatedReceiver<ContentsUtilityIpc> pending) {
          content::FrameHost* frame =
              side->bound_++ == 0 ? side->frame_a_.get() : side->frame_b_.get();
          ContentsUtilityReceiverBind(frame, std::move(pending));
        },
        this));
  }
  ~MainProcessSide() { ContentsObjectDetach(&page_a_, &contents_); }

  RecordingContentsObject& contents() { return contents_; }
  content::PageContents& page_a() { return page_a_; }
  content::PageContents& page_b() { return page_b_; }
  void DestroyFrameA() { frame_a_.reset(); }

 private:
  RecordingContentsObject contents_;
  content::PageContents page_a_{nullptr};
  content::PageContents page_b_{nullptr};
  std::unique_ptr<content::FrameHost> frame_a_ =
      std::make_unique<content::FrameHost>(&page_a_, nullptr, content::GlobalFrameId{7, 1});
  std::unique_ptr<content::FrameHost> frame_b_ =
      std::make_unique<content::FrameHost>(&page_b_, nullptr, content::GlobalFrameId{8, 1});
  int bound_ = 0;
  ipc::AssociatedInterfaceChannel channel_;
};

class ContentsUtilityReceiverTest : public ipc::test::IpcTest {
 protected:
  ContentsUtilityReceiverTest() {
    ipc::MessagePipe pipe;
    renderer_ = std::make_unique<ipc::AssociatedInterfaceChannel>(
        std::move(pipe.handle0), ipc::AssociatedInterfaceChannel::Side::kFirst);
    service_.RunAndWait(
        [&] { main_ = std::make_unique<MainProcessSide>(std::move(pipe.handle1)); });
    renderer_->GetInterface(&frame_a_);
    renderer_->GetInterface(&frame_b_);
  }
  ~ContentsUtilityReceiverTest() override {
    frame_a_.reset();
    frame_b_.reset();
    renderer_.reset();
    service_.RunAndWait([this] { main_.reset(); });
  }

  std::vector<std::string> ContentsLog() {
    std::vector<std::string> log;
    service_.RunAndWait([&] { log = main_->contents().log(); });
    return log;
  }

  test::ServiceThread service_;
  std::unique_ptr<MainProcessSide> main_;  // used on the service thread
  std::unique_ptr<ipc::AssociatedInterfaceChannel> renderer_;
  ipc::AssociatedRemote<ContentsUtilityIpc> frame_a_;
  ipc::AssociatedRemote<ContentsUtilityIpc> frame_b_;
};

TEST_F(ContentsUtilityReceiverTest, EveryMessageReachesThePagesContentsObject) {
  frame_a_->NotifyDraggableRegions({{.draggable = true, .x = 0, .y = 0, .width = 100, .height = 20},
                                    {.draggable = false, .x = 5, .y = 6, .width = 7, .height = 8}});
  frame_a_->SetTemporaryZoom(1.25);
  frame_a_->NotifyFirstNonEmptyLayout();
  double level = 0;
  ASSERT_TRUE(frame_a_->GetZoomLevel(&level));
  EXPECT_EQ(level, kPageZoom);
  EXPECT_EQ(ContentsLog(), (std::vector<std::string>{
                               "UpdateDraggableRegions(frame 7:1 [1 0,0 100x20][0 5,6 7x8])",
                               "SetTemporaryZoom(1.25)",
                               "EmitFirstLayout(frame 7:1)",
                               "GetZoomLevel",
                           }));
}

TEST_F(ContentsUtilityReceiverTest, APageWithoutContentsObjectGetsNothingButTheDefaultZoom) {
  frame_b_->NotifyDraggableRegions({{.draggable = true, .x = 1, .y = 2, .width = 3, .height = 4}});
  frame_b_->SetTemporaryZoom(3);
  frame_b_->NotifyFirstNonEmptyLayout();
  // The renderer waits on this answer: it gets the unzoomed level rather than waiting until its
  // channel closes.
  double level = 5;
  ASSERT_TRUE(frame_b_->GetZoomLevel(&level));
  EXPECT_EQ(level, 0);
  EXPECT_EQ(ContentsLog(), std::vector<std::string>{});
  // The receiver of frame B is still there, and still answers nothing.
  service_.RunAndWait([&] { EXPECT_TRUE(main_->page_b().HasObserversForTesting()); });
}

TEST_F(ContentsUtilityReceiverTest, OnlyAFrameThatSpeaksForThePageChangesTheWindow) {
  service_.RunAndWait([&] { main_->contents().set_allows_subframes(false); });
  frame_a_->NotifyDraggableRegions({{.draggable = true, .x = 0, .y = 0, .width = 9, .height = 9}});
  frame_a_->SetTemporaryZoom(2);
  frame_a_->NotifyFirstNonEmptyLayout();
  double level = 0;
  ASSERT_TRUE(frame_a_->GetZoomLevel(&level));
  // The first layout is the contents object's to judge; a question changes nothing.
  EXPECT_EQ(ContentsLog(),
            (std::vector<std::string>{"EmitFirstLayout(frame 7:1)", "GetZoomLevel"}));
}

TEST_F(ContentsUtilityReceiverTest, AFrameThatWentAwayChangesNothingOfTheWindow) {
  double level = 0;
  ASSERT_TRUE(frame_a_->GetZoomLevel(&level));  // frame A's receiver is bound
  service_.RunAndWait([&] { main_->DestroyFrameA(); });
  frame_a_->NotifyDraggableRegions({{.draggable = true, .x = 0, .y = 0, .width = 9, .height = 9}});
  frame_a_->SetTemporaryZoom(2);
  ASSERT_TRUE(frame_a_->GetZoomLevel(&level));
  EXPECT_EQ(ContentsLog(), (std::vector<std::string>{"GetZoomLevel", "GetZoomLevel"}));
}

TEST_F(ContentsUtilityReceiverTest, AFirstLayoutAfterTheFrameWentAwayEmitsWithNoFrame) {
  double level = 0;
  ASSERT_TRUE(frame_a_->GetZoomLevel(&level));  // frame A's receiver is bound
  service_.RunAndWait([&] { main_->DestroyFrameA(); });
  frame_a_->NotifyFirstNonEmptyLayout();
  ASSERT_TRUE(frame_a_->GetZoomLevel(&level));
  EXPECT_EQ(ContentsLog(), (std::vector<std::string>{"GetZoomLevel", "EmitFirstLayout(no frame)",
                                                     "GetZoomLevel"}));
}

TEST_F(ContentsUtilityReceiverTest, DisconnectingDestroysTheReceiver) {
  double level = 0;
  ASSERT_TRUE(frame_a_->GetZoomLevel(&level));
  bool observed = false;
  service_.RunAndWait([&] { observed = main_->page_a().HasObserversForTesting(); });
  ASSERT_TRUE(observed);
  frame_a_.reset();
  ASSERT_TRUE(RunUntil([&] {
    service_.RunAndWait([&] { observed = main_->page_a().HasObserversForTesting(); });
    return !observed;
  }));
}

}  // namespace
}  // namespace brindlex
