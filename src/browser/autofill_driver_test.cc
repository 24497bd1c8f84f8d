/*
 * Checks the driver factory and the popup path against a real page and frame, with a stub contents
 * object that decides where popups go. The first test covers when a driver is made, reused and
 * dropped; the second walks one driver from no contents object, to one without a window, to an
 * open popup, then closes it in two ways. The fixture attaches the factory and marks its frame
 * live, but leaves attaching the contents object to the test.
 */
#include "src/browser/autofill_driver.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "gtest/gtest.h"
#include "src/browser/contents_object.h"

namespace brindlex {
namespace {

// Places popups 100 to the right of the element in its window, unless it has none.
class PlacingContentsObject : public ContentsObject {
 public:
  void EmitFirstLayout(content::FrameHost* frame) override {}
  void UpdateDraggableRegions(content::FrameHost* frame,
                              std::vector<DraggableRegion> regions) override {}
  void SetTemporaryZoom(double level) override {}
  void GetZoomLevel(ZoomLevelReply reply) override {}
  std::optional<SuggestionPopupPlacement> PlaceSuggestionPopup(
      const gfx::RectF& element_bounds) const override {
    if (!window)
      return std::nullopt;
    return SuggestionPopupPlacement{gfx::RectF(element_bounds.x() + 100, element_bounds.y(),
                                               element_bounds.width(), element_bounds.height()),
                                    offscreen, window};
  }

  HostWindow* window = nullptr;
  bool offscreen = false;
};

// A made-up non-null address, used as an identity to compare and not dereferenced in this test.
HostWindow* const kWindow = reinterpret_cast<HostWindow*>(0x1000);

class AutofillDriverTest : public testing::Test {
 protected:
  AutofillDriverTest() {
    AutofillDriverFactory::AutofillDriverFactoryInit(page_.get());
    frame_->set_render_frame_live(true);
  }
  // Members are destroyed in reverse order, so `contents_` goes before `page_`. Detaching in the
  // body keeps the page from holding a pointer to a destroyed object; it also runs for a test that
  // attached nothing.
  ~AutofillDriverTest() override { ContentsObjectDetach(page_.get(), &contents_); }

  AutofillDriverFactory* factory() { return AutofillDriverFactory::FromPage(page_.get()); }

  std::unique_ptr<content::PageContents> page_ =
      content::PageContents::Create(content::PageContents::CreateParams(nullptr));
  std::unique_ptr<content::FrameHost> frame_ =
      std::make_unique<content::FrameHost>(page_.get(), nullptr, content::GlobalFrameId{3, 7});
  PlacingContentsObject contents_;
};

TEST_F(AutofillDriverTest, DriversAreMadeForLiveFramesOnlyAndKeptPerFrame) {
  ASSERT_NE(factory(), nullptr);
  AutofillDriverFactory::AutofillDriverFactoryInit(page_.get());  // keeps the first
  content::FrameHost not_live(page_.get(), nullptr, content::GlobalFrameId{3, 8});
  EXPECT_EQ(factory()->AutofillDriverForFrame(&not_live), nullptr);
  // A bind for a frame that is not live has to be dropped without creating a driver.
  AutofillDriverBind(ipc::PendingAssociatedReceiver<SuggestionPopupIpc>(), &not_live);
  // Now live, this frame can get a driver of its own, which shows below that drivers are not
  // shared between frames.
  not_live.set_render_frame_live(true);
  AutofillDriver* driver = factory()->AutofillDriverForFrame(frame_.get());
  ASSERT_NE(driver, nullptr);
  // Rebinding must leave the driver in place, so the next lookup has to return the same pointer.
  AutofillDriverBind(ipc::PendingAssociatedReceiver<SuggestionPopupIpc>(), frame_.get());
  EXPECT_EQ(factory()->AutofillDriverForFrame(frame_.get()), driver);
  EXPECT_NE(factory()->AutofillDriverForFrame(&not_live), driver);
  factory()->RenderFrameDeleted(&not_live);
  // The driver is dropped before the frame is marked not live, because a kept driver would be
  // returned without a liveness check and the last expectation would fail.
  factory()->RenderFrameDeleted(frame_.get());
  frame_->set_render_frame_live(false);
  EXPECT_EQ(factory()->AutofillDriverForFrame(frame_.get()), nullptr);
}

TEST_F(AutofillDriverTest, ShowNeedsAContentsObjectWithAWindow) {
  AutofillDriver* driver = factory()->AutofillDriverForFrame(frame_.get());
  const gfx::RectF element(10, 20, 30, 40);
  const std::vector<std::u16string> values = {u"ann@example.com", u"bob@example.com"};
  const std::vector<std::u16string> labels = {u"Ann", u"Bob"};

  // The page has no contents object yet, so the show must return before it opens anything.
  driver->ShowSuggestionPopup(element, values, labels);
  EXPECT_FALSE(driver->popup().is_open()) << "no contents object";
  ContentsObjectAttach(page_.get(), &contents_);
  driver->ShowSuggestionPopup(element, values, labels);
  EXPECT_FALSE(driver->popup().is_open()) << "no owner window";

  contents_.window = kWindow;
  contents_.offscreen = true;
  driver->ShowSuggestionPopup(element, values, labels);
  const SuggestionPopup& popup = driver->popup();
  ASSERT_TRUE(popup.is_open());
  EXPECT_EQ(popup.owner(), kWindow);
  EXPECT_TRUE(popup.offscreen());
  EXPECT_EQ(popup.frame(), (content::GlobalFrameId{3, 7}));
  // The element starts at x 10 and the stub adds 100, giving 110; y stays 20.
  EXPECT_EQ(popup.bounds().x(), 110);
  EXPECT_EQ(popup.bounds().y(), 20);
  EXPECT_EQ(popup.values(), values);
  EXPECT_EQ(popup.labels(), labels);

  factory()->AutofillDriversHidePopups();
  EXPECT_FALSE(popup.is_open());
  // Reopened so that the driver's own hide is tested on an open popup, not on one the factory
  // already closed.
  driver->ShowSuggestionPopup(element, values, labels);
  driver->HideSuggestionPopup();
  EXPECT_FALSE(popup.is_open());
}

}  // namespace
}  // namespace brindlex
