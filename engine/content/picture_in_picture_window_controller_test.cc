/*
 * Tests the controller against a browser client that counts requests and can refuse them. The
 * fixture installs that client globally for each test, and the tests then check the controller's
 * own state as well as whether the system window behind it still exists.
 */
#include "engine/content/picture_in_picture_window_controller.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/page_contents.h"
#include "engine/ui/toolkit_window.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_delegate.h"
#include "winsys/testing/window_test_api.h"

namespace content {
namespace {

// Counts the windows it is asked for, and answers none when told to.
class CountingClient : public ContentBrowserClient {
 public:
  std::unique_ptr<PictureInPictureWindow> CreateWindowForPictureInPicture(
      PictureInPictureWindowController* controller) override {
    ++asked;
    if (refuse)
      return nullptr;
    // The base class makes the window, so the tests run on a real one and not on a mock.
    return ContentBrowserClient::CreateWindowForPictureInPicture(controller);
  }
  int asked = 0;
  bool refuse = false;
};

class PictureInPictureWindowControllerTest : public testing::Test {
 protected:
  void SetUp() override {
    content_client_.set_browser(&client_);
    SetContentClient(&content_client_);
  }
  void TearDown() override {
    // The global pointer refers to a member of this fixture, so it is cleared before the fixture
    // is destroyed.
    SetContentClient(nullptr);
    winsys::testing::ResetWindowSystemForTesting();
  }

  CountingClient client_;
  ContentClient content_client_;
  PageContents page_{nullptr};
};

TEST_F(PictureInPictureWindowControllerTest, TheWindowIsAskedForOnceAndFloatsAboveTheRest) {
  PictureInPictureWindowController controller(&page_);
  EXPECT_EQ(controller.window(), nullptr);
  ASSERT_TRUE(controller.Show());
  // The second call finds the window already there and only shows it again, which is why the count
  // below stays at 1.
  ASSERT_TRUE(controller.Show());
  EXPECT_EQ(client_.asked, 1);

  PictureInPictureWindow* window = controller.window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->controller(), &controller);
  EXPECT_EQ(controller.GetPageContents(), &page_);
  EXPECT_TRUE(window->IsVisible());
  EXPECT_NE(window->widget()->GetZOrderLevel(), 0);
  EXPECT_FALSE(window->widget()->widget_delegate()->CanMaximize());
  EXPECT_EQ(window->GetBounds().size(), kPictureInPictureWindowSize);
  // Taken while the window is open: after Close() the controller has no window left to ask, and
  // the handle is the only way to check that the system window went too.
  winsys::HWND hwnd = window->GetNativeWindow()->GetHostHandle();
  EXPECT_TRUE(winsys::IsWindow(hwnd));

  // Closing lets the window go with its system window; the next show asks for a new one.
  controller.Close();
  EXPECT_EQ(controller.window(), nullptr);
  EXPECT_FALSE(winsys::IsWindow(hwnd));
  ASSERT_TRUE(controller.Show());
  EXPECT_EQ(client_.asked, 2);
}

TEST_F(PictureInPictureWindowControllerTest, AnEmbedderThatMakesNoWindowLeavesThePageWithout) {
  // Set before the first Show(), so the client counts each request but returns null.
  client_.refuse = true;
  PictureInPictureWindowController controller(&page_);
  EXPECT_FALSE(controller.Show());
  EXPECT_EQ(controller.window(), nullptr);
  // Asked again on the next try: the refusal is the embedder's to repeat.
  EXPECT_FALSE(controller.Show());
  EXPECT_EQ(client_.asked, 2);
}

TEST_F(PictureInPictureWindowControllerTest, DestroyingTheControllerClosesItsWindow) {
  winsys::HWND hwnd = nullptr;
  {
    PictureInPictureWindowController controller(&page_);
    ASSERT_TRUE(controller.Show());
    hwnd = controller.window()->GetNativeWindow()->GetHostHandle();
    ASSERT_TRUE(winsys::IsWindow(hwnd));
  }
  EXPECT_FALSE(winsys::IsWindow(hwnd));
}

}  // namespace
}  // namespace content
