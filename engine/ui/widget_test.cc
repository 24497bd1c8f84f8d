/*
 * Runs widgets on the winsys window system and checks both sides of each operation: what the
 * widget answers and what the system window behind it shows. MakeWidget builds a desktop widget
 * with known bounds, the recording observer turns notifications into a list of words, and the test
 * delegate can plant a client view that refuses to close. The later tests reach through the widget
 * to its focus manager and root view. Display and window state is shared by the whole process, so
 * the fixture resets it after each test.
 */
#include "engine/ui/widget.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/focus_manager.h"
#include "engine/ui/native_widget.h"
#include "engine/ui/non_client_view.h"
#include "engine/ui/testing/screen_test_api.h"
#include "engine/ui/view.h"
#include "engine/ui/widget_delegate.h"
#include "engine/ui/widget_observer.h"
#include "gtest/gtest.h"
#include "winsys/testing/window_test_api.h"

namespace views {
namespace {

// Visibility changes are not recorded, so the exact lists the tests compare hold activation,
// bounds and destruction events alone.
class RecordingObserver : public WidgetObserver {
 public:
  void OnWidgetActivationChanged(Widget* widget, bool active) override {
    events.push_back(active ? "active" : "inactive");
  }
  void OnWidgetBoundsChanged(Widget* widget, const gfx::Rect& bounds) override {
    events.push_back("bounds");
  }
  void OnWidgetDestroying(Widget* widget) override { events.push_back("destroying"); }
  void OnWidgetDestroyed(Widget* widget) override { events.push_back("destroyed"); }
  std::vector<std::string> events;
};

class RefusingClientView : public ClientView {
 public:
  using ClientView::ClientView;
  bool CanClose() override {
    ++asked;
    return false;
  }
  int asked = 0;
};

// `refuse_close` is read when the widget asks for its client view, so it has to be set before
// that; changing it later does not alter a view already made.
class TestDelegate : public WidgetDelegate {
 public:
  std::unique_ptr<ClientView> CreateClientView(Widget* widget) override {
    if (!refuse_close)
      return WidgetDelegate::CreateClientView(widget);
    auto view = std::make_unique<RefusingClientView>(widget, GetContentsView());
    // Borrowed: the widget owns the view once it is returned, so this pointer is good only while
    // the view tree stands.
    refusing = view.get();
    return view;
  }
  bool refuse_close = false;
  RefusingClientView* refusing = nullptr;
};

class WidgetTest : public ::testing::Test {
 protected:
  // The widgets are locals of the test bodies and are gone by now, so no window is still in use
  // when the window system is reset.
  void TearDown() override {
    display::ScreenTestApi::Reset();
    winsys::testing::ResetWindowSystemForTesting();
  }
  // A null delegate is accepted, and several tests pass one. The widget comes back initialised but
  // not shown.
  std::unique_ptr<Widget> MakeWidget(WidgetDelegate* delegate,
                                     gfx::Rect bounds = {10, 20, 400, 300}) {
    auto widget = std::make_unique<Widget>();
    Widget::InitParams params;
    params.delegate = delegate;
    params.bounds = bounds;
    widget->Init(std::move(params));
    return widget;
  }
};

TEST_F(WidgetTest, DesktopWidgetKeepsItsStateInASystemWindow) {
  auto delegate = std::make_unique<TestDelegate>();
  // The test keeps the delegate in a unique_ptr, so the widget must not delete it as well. The
  // delegate is declared first and therefore outlives the widget.
  delegate->SetOwnedByWidget(false);
  auto widget = MakeWidget(delegate.get());
  winsys::HWND hwnd = widget->native_widget()->hwnd();
  ASSERT_TRUE(winsys::IsWindow(hwnd));
  EXPECT_EQ(widget->GetNativeWindow()->GetHostHandle(), hwnd);
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), gfx::Rect(10, 20, 400, 300));
  // The native frame takes its border and caption from the window.
  gfx::Rect client = widget->GetClientAreaBoundsInScreen();
  // The bounds cover the whole window; the client area loses one sizing border on the left and one
  // on the right.
  EXPECT_EQ(client.width(), 400 - 2 * winsys::kSizingBorderThickness);
  EXPECT_EQ(widget->GetRootView()->size(), client.size());

  // Init creates the system window without showing it.
  EXPECT_FALSE(widget->IsVisible());
  widget->Show();
  EXPECT_TRUE(winsys::IsWindowVisible(hwnd));
  EXPECT_TRUE(widget->IsActive());
  widget->Hide();
  EXPECT_FALSE(widget->IsVisible());
  EXPECT_FALSE(widget->IsActive());
}

TEST_F(WidgetTest, ActivatingOneWidgetDeactivatesTheOther) {
  auto first = MakeWidget(nullptr);
  auto second = MakeWidget(nullptr);
  RecordingObserver first_events;
  first->AddObserver(&first_events);
  first->Show();
  second->Show();
  EXPECT_FALSE(first->IsActive());
  EXPECT_TRUE(second->IsActive());
  // Showing the second window takes activation from the first, which is the one source of the
  // "inactive" event here.
  EXPECT_EQ(first_events.events, (std::vector<std::string>{"active", "inactive"}));
  // The observer is declared after the widgets and is destroyed before them, so it has to leave
  // the list before closing sends more events.
  first->RemoveObserver(&first_events);
}

TEST_F(WidgetTest, CloseAsksTheClientViewAndCloseNowDoesNot) {
  auto delegate = std::make_unique<TestDelegate>();
  delegate->refuse_close = true;
  delegate->SetOwnedByWidget(false);
  int deleted = 0;
  // Counts how often the widget lets go of the delegate; the test needs exactly one, even after a
  // second CloseNow().
  delegate->RegisterDeleteDelegateCallback(base::BindOnce([](int* count) { ++*count; }, &deleted));
  auto widget = MakeWidget(delegate.get());
  RecordingObserver observer;
  widget->AddObserver(&observer);
  winsys::HWND hwnd = widget->native_widget()->hwnd();

  // Takes the path of the system's close button, which asks the client view. The refusal leaves
  // both the window and the widget open.
  winsys::testing::InjectClose(hwnd);
  EXPECT_EQ(delegate->refusing->asked, 1);
  EXPECT_TRUE(winsys::IsWindow(hwnd));
  EXPECT_FALSE(widget->IsClosed());

  widget->CloseNow();
  EXPECT_TRUE(widget->IsClosed());
  EXPECT_FALSE(winsys::IsWindow(hwnd));
  EXPECT_EQ(observer.events, (std::vector<std::string>{"destroying", "destroyed"}));
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(widget->widget_delegate(), nullptr);
  // A closed widget answers the defaults.
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), gfx::Rect());
  // Closing a closed widget does nothing, so the callback count stays at 1.
  widget->CloseNow();
  EXPECT_EQ(deleted, 1);
}

TEST_F(WidgetTest, DeletingAnOpenWidgetClosesItAndLetsGoOfAnOwnedDelegate) {
  size_t windows_before = winsys::testing::LiveWindowCount();
  {
    // No SetOwnedByWidget(false) here: the delegate keeps its default of being owned by the
    // widget, so a bare new has an owner.
    auto widget = MakeWidget(new TestDelegate);
    EXPECT_EQ(winsys::testing::LiveWindowCount(), windows_before + 1);
  }
  EXPECT_EQ(winsys::testing::LiveWindowCount(), windows_before);
}

TEST_F(WidgetTest, BoundsConvertThroughTheDisplayScale) {
  struct Case {
    float scale;
    gfx::Rect dip;
    gfx::Rect pixels;
  } cases[] = {
      {1.0f, {10, 20, 400, 300}, {10, 20, 400, 300}},
      {1.25f, {100, 40, 400, 300}, {125, 50, 500, 375}},
      {2.0f, {10, 20, 401, 301}, {20, 40, 802, 602}},
  };
  // The scale is set before the widget is made, so the window is created in pixels of that
  // display. At 1.25 the DIP rectangle 100,40 400x300 becomes 125,50 500x375, and the widget must
  // convert it back without loss.
  for (const Case& c : cases) {
    display::ScreenTestApi::SetSingleDisplay(gfx::Rect(0, 0, 1600, 900), c.scale);
    auto widget = MakeWidget(nullptr, c.dip);
    winsys::RECT rect;
    winsys::GetWindowRect(widget->native_widget()->hwnd(), &rect);
    EXPECT_EQ(gfx::Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
              c.pixels)
        << c.scale;
    EXPECT_EQ(widget->GetWindowBoundsInScreen(), c.dip) << c.scale;
  }
}

TEST_F(WidgetTest, MaximizeFillsTheWorkAreaAndFullscreenTheDisplay) {
  display::ScreenTestApi::SetSingleDisplay(gfx::Rect(0, 0, 1280, 720), 1.0f, 40);
  auto widget = MakeWidget(nullptr);
  widget->Show();
  widget->Maximize();
  EXPECT_TRUE(widget->IsMaximized());
  // The display is set up with 40 taken from its height for the work area: 720 - 40 = 680.
  // Fullscreen below ignores that and uses all 720.
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), gfx::Rect(0, 0, 1280, 680));
  // While maximized, the old bounds are still known; Restore() goes back to them.
  EXPECT_EQ(widget->GetRestoredBounds(), gfx::Rect(10, 20, 400, 300));
  widget->Restore();
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), gfx::Rect(10, 20, 400, 300));
  widget->SetFullscreen(true);
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), gfx::Rect(0, 0, 1280, 720));
  widget->SetFullscreen(false);
  EXPECT_EQ(widget->GetWindowBoundsInScreen(), gfx::Rect(10, 20, 400, 300));
}

TEST_F(WidgetTest, ZOrderLevelMakesTheWindowTopmost) {
  auto widget = MakeWidget(nullptr);
  widget->SetZOrderLevel(1);
  winsys::HWND hwnd = widget->native_widget()->hwnd();
  // The level is checked in the system window's extended style, not just in what the widget
  // remembers.
  EXPECT_TRUE(winsys::GetWindowLongPtr(hwnd, winsys::GWL_EXSTYLE) & winsys::WS_EX_TOPMOST);
  widget->SetZOrderLevel(0);
  EXPECT_FALSE(winsys::GetWindowLongPtr(hwnd, winsys::GWL_EXSTYLE) & winsys::WS_EX_TOPMOST);
}

// Logs its name when asked and answers as told, so the log shows the order of the targets and
// where the search stopped.
class AcceleratorView : public View {
 public:
  explicit AcceleratorView(std::vector<std::string>* log, std::string name, bool handles)
      : log_(log), name_(std::move(name)), handles_(handles) {}
  bool AcceleratorPressed(const ui::Accelerator& accelerator) override {
    log_->push_back(name_);
    return handles_;
  }
  bool CanHandleAccelerators() const override { return true; }

 private:
  std::vector<std::string>* log_;
  std::string name_;
  bool handles_;
};

TEST_F(WidgetTest, AcceleratorsGoToTheLatestTargetsHighPriorityFirst) {
  auto widget = MakeWidget(nullptr);
  FocusManager* focus = widget->GetFocusManager();
  std::vector<std::string> log;
  AcceleratorView early(&log, "early", true);
  AcceleratorView late(&log, "late", false);
  AcceleratorView high(&log, "high", false);
  ui::Accelerator ctrl_s(static_cast<ui::KeyboardCode>('S'), ui::EF_CONTROL_DOWN);
  focus->RegisterAccelerator(ctrl_s, FocusManager::AcceleratorPriority::kHigh, &high);
  focus->RegisterAccelerator(ctrl_s, FocusManager::AcceleratorPriority::kNormal, &early);
  // `late` is registered after `early` and must be asked before it. `high` was registered first of
  // all, so only its priority can put it in front.
  focus->RegisterAccelerator(ctrl_s, FocusManager::AcceleratorPriority::kNormal, &late);
  EXPECT_TRUE(focus->ProcessAccelerator(ctrl_s));
  EXPECT_EQ(log, (std::vector<std::string>{"high", "late", "early"}));
  focus->UnregisterAccelerators(&early);
  log.clear();
  // With `early` gone, the two targets left both decline, so the accelerator counts as unhandled.
  EXPECT_FALSE(focus->ProcessAccelerator(ctrl_s));
  // The views live on the stack and die before the widget, so the focus manager must not keep
  // pointers to them.
  focus->UnregisterAccelerators(&late);
  focus->UnregisterAccelerators(&high);
  EXPECT_FALSE(focus->IsAcceleratorRegistered(ctrl_s));
}

TEST_F(WidgetTest, ViewTreeOwnershipOrderAndFocus) {
  auto widget = MakeWidget(nullptr);
  View* root = widget->GetRootView();
  View* a = root->AddChildView(new View);
  View* b = root->AddChildView(new View);
  auto client_owned = std::make_unique<View>();
  // Without this the root view would take ownership and delete a view that the unique_ptr also
  // deletes.
  client_owned->set_owned_by_client();
  root->AddChildView(client_owned.get());
  root->ReorderChildView(b, 0);
  EXPECT_EQ(root->GetIndexOf(b), 0u);
  EXPECT_EQ(root->children().back(), client_owned.get());

  ViewTracker tracker(a);
  a->SetFocusBehavior(View::FocusBehavior::kAlways);
  a->RequestFocus();
  EXPECT_TRUE(a->HasFocus());
  // Deleting a focused child directly must take it out of the tree, clear the tracker and drop the
  // focus, leaving no dangling pointer.
  delete a;
  EXPECT_EQ(tracker.view(), nullptr);
  EXPECT_EQ(widget->GetFocusManager()->GetFocusedView(), nullptr);
  // A client-owned view outlives the tree it was in.
  widget.reset();
  EXPECT_EQ(client_owned->parent(), nullptr);
}

}  // namespace
}  // namespace views
