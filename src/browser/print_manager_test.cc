#include "src/browser/print_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "engine/content/browser_context.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/content/print_manager_host.h"
#include "engine/ipc/associated_interface_channel.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/testing/ipc_test_base.h"

namespace brindlex {
namespace {

class InMemoryContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsInMemory() override { return true; }
};

// One frame's channel in this process: the main-process side binds the print manager's end as
// the frame binder does, the renderer's side asks for it.
class FrameChannel {
 public:
  explicit FrameChannel(content::FrameHost* frame) {
    ipc::MessagePipe pipe;
    main_ = std::make_unique<ipc::AssociatedInterfaceChannel>(
        std::move(pipe.handle0), ipc::AssociatedInterfaceChannel::Side::kFirst);
    renderer_ = std::make_unique<ipc::AssociatedInterfaceChannel>(
        std::move(pipe.handle1), ipc::AssociatedInterfaceChannel::Side::kSecond);
    main_->registry()->Add<content::PrintManagerHost>(
        base::BindRepeating(&PrintManagerBind, frame));
    renderer_->GetInterface(&print_manager_);
  }
  content::PrintManagerHost* print_manager() { return print_manager_.get(); }
  bool connected() const { return print_manager_.is_connected(); }

 private:
  std::unique_ptr<ipc::AssociatedInterfaceChannel> main_;
  std::unique_ptr<ipc::AssociatedInterfaceChannel> renderer_;
  ipc::AssociatedRemote<content::PrintManagerHost> print_manager_;
};

class PrintManagerTest : public ipc::test::IpcTest {};

// The frames of a page share its one print manager, which knows each print request by the frame
// whose document made it, and forgets a frame that went.
TEST_F(PrintManagerTest, APrintRequestIsKnownByTheFrameThatMadeIt) {
  InMemoryContext context;
  content::PageContents page(&context);
  content::FrameHost main_frame(&page, nullptr, content::GlobalFrameId{51, 1});
  auto subframe =
      std::make_unique<content::FrameHost>(&page, &main_frame, content::GlobalFrameId{51, 2});
  FrameChannel main_channel(&main_frame);
  FrameChannel sub_channel(subframe.get());
  ASSERT_TRUE(RunUntil([&] {
    PrintManager* manager = PrintManager::FromPage(&page);
    return manager && manager->receiver_count() == 2;
  }));
  PrintManager* manager = PrintManager::FromPage(&page);
  EXPECT_EQ(manager->GetLastRequestingFrame(), nullptr);

  sub_channel.print_manager()->ScriptedPrint();
  ASSERT_TRUE(RunUntil([&] { return manager->GetLastRequestingFrame() == subframe.get(); }));
  main_channel.print_manager()->ScriptedPrint();
  ASSERT_TRUE(RunUntil([&] { return manager->GetLastRequestingFrame() == &main_frame; }));
  sub_channel.print_manager()->ScriptedPrint();
  ASSERT_TRUE(RunUntil([&] { return manager->GetLastRequestingFrame() == subframe.get(); }));
  subframe.reset();
  EXPECT_EQ(manager->GetLastRequestingFrame(), nullptr);
}

// A frame of no page has no print manager to reach: its end is let go, and the renderer's
// disconnects instead of waiting.
TEST_F(PrintManagerTest, AFrameOfNoPageGetsNoPrintManager) {
  content::FrameHost frame(nullptr, nullptr, content::GlobalFrameId{52, 1});
  FrameChannel channel(&frame);
  EXPECT_TRUE(RunUntil([&] { return !channel.connected(); }));
}

}  // namespace
}  // namespace brindlex
