/*
 * Creates host windows through CreateHostWindow and checks the state all platforms share: observer
 * walks, the two close rounds, options, hit testing, throttling and the owner record. The
 * fixture's Make() runs construction and option setup as one step and keeps the window hidden; one
 * test runs the two steps itself so that an observer can listen in between. Results are read from
 * the window's getters, recording observers, the open-window registry and the system window behind
 * the handle. The fixture resets the screen and window system after each test, so no test inherits
 * another's state.
 */
#include "src/ui/host_window.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/page_contents.h"
#include "engine/ui/compositor.h"
#include "engine/ui/testing/screen_test_api.h"
#include "engine/ui/widget.h"
#include "gtest/gtest.h"
#include "src/browser/open_window_list.h"
#include "src/ui/contents_flag_source.h"
#include "src/ui/hit_test_provider.h"
#include "src/ui/owner_window_record.h"
#include "src/ui/testing/recording_host_window_observer.h"
#include "winsys/testing/window_test_api.h"

namespace brindlex {
namespace {

using testing::RecordingHostWindowObserver;
// Stands for an unbounded side of a maximum size, and lets the saturation test place a window at
// the edge of the coordinate range.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

WindowOptions Options(base::Value::Dict dict) {
  // Set last, so it replaces any show value in the caller's dictionary. A test that needs a shown
  // window has to build its WindowOptions itself.
  dict.Set(kOptionShow, false);
  return WindowOptions(std::move(dict));
}

class HostWindowTest : public ::testing::Test {
 protected:
  // Runs once the test body has returned and its local windows are destroyed, so the resets do not
  // happen under a live window.
  void TearDown() override {
    display::ScreenTestApi::Reset();
    winsys::testing::ResetWindowSystemForTesting();
  }

  // Both steps need the same options: the constructor reads some and the setup applies the rest.
  // An observer added to the returned window has missed the setup, so its log starts with what the
  // test does next.
  std::unique_ptr<HostWindow> Make(base::Value::Dict dict = {}, HostWindow* parent = nullptr) {
    WindowOptions options = Options(std::move(dict));
    std::unique_ptr<HostWindow> window = CreateHostWindow(options, parent);
    HostWindowInitFromOptions(window.get(), options);
    return window;
  }
};

// Adds an observer, or removes another, while it hears OnShown.
class MutatingObserver : public HostWindowObserver {
 public:
  MutatingObserver(HostWindow* window, std::vector<std::string>* log, std::string name)
      : window_(window), log_(log), name_(std::move(name)) {}
  void OnShown() override {
    log_->push_back(name_);
    // Each pointer is cleared after use, so a change happens in one walk only and later walks show
    // its lasting effect.
    if (to_add) {
      window_->AddObserver(to_add);
      to_add = nullptr;
    }
    if (to_remove) {
      window_->RemoveObserver(to_remove);
      to_remove = nullptr;
    }
  }
  HostWindowObserver* to_add = nullptr;
  HostWindowObserver* to_remove = nullptr;

 private:
  HostWindow* window_;
  std::vector<std::string>* log_;
  std::string name_;
};

TEST_F(HostWindowTest, ObserverWalksSeeAdditionsAndSkipRemovals) {
  auto window = Make();
  std::vector<std::string> log;
  MutatingObserver first(window.get(), &log, "first");
  MutatingObserver second(window.get(), &log, "second");
  MutatingObserver added(window.get(), &log, "added");
  window->AddObserver(&first);
  window->AddObserver(&second);
  first.to_add = &added;
  window->NotifyShown();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "added"}));

  log.clear();
  // The removal comes before second's turn: the walk calls first, which unregisters second, and
  // goes straight on to added.
  first.to_remove = &second;
  window->NotifyShown();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
  EXPECT_FALSE(window->HasObserver(&second));

  // An observer destroyed while registered leaves the window.
  {
    MutatingObserver gone(window.get(), &log, "gone");
    window->AddObserver(&gone);
  }
  log.clear();
  window->NotifyShown();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
  window->RemoveObserver(&first);
  window->RemoveObserver(&added);
}

// Counts what the open-window registry reports, which tells a close cancelled in the first round
// from one vetoed in the second.
class CancelRecorder : public OpenWindowObserver {
 public:
  void OnWindowCloseCancelled(OpenWindow* window) override { ++cancelled; }
  void OnWindowRemoved(OpenWindow* window) override { ++removed; }
  int cancelled = 0;
  int removed = 0;
};

// Each row sends one system close request. A first-round veto stops after close-query and the
// registry counts 1 cancellation; a second-round veto lets close-requested through and leaves the
// count at 0; without a veto closed follows at once.
TEST_F(HostWindowTest, TwoRoundClose) {
  struct Case {
    bool veto_query;
    bool veto_requested;
    std::vector<std::string> events;
    int cancelled;
    bool closed;
  } cases[] = {
      {true, false, {"close-query"}, 1, false},
      {false, true, {"close-query", "close-requested"}, 0, false},
      {false, false, {"close-query", "close-requested", "closed"}, 0, true},
  };
  for (const Case& c : cases) {
    auto window = Make();
    RecordingHostWindowObserver observer;
    observer.veto_close_query = c.veto_query;
    observer.veto_close_requested = c.veto_requested;
    window->AddObserver(&observer);
    CancelRecorder registry;
    AddOpenWindowObserver(&registry);
    // The system's close button reaches the widget's client view.
    winsys::testing::InjectClose(window->GetWindowHandle());
    EXPECT_EQ(observer.Significant(), c.events);
    EXPECT_EQ(registry.cancelled, c.cancelled);
    EXPECT_EQ(window->IsClosed(), c.closed);
    // After a veto the system window must still exist. For the closed row the condition holds
    // whatever became of the handle.
    EXPECT_EQ(winsys::IsWindow(window->GetWindowHandle()) || c.closed, true);
    // The observer is still registered here. In the vetoed rows this destruction delivers the
    // single closed event; in the last row it must not add a second.
    window.reset();
    RemoveOpenWindowObserver(&registry);
    // Closed once, whatever closed it.
    int closed = 0;
    for (const std::string& event : observer.events)
      closed += event == "closed";
    EXPECT_EQ(closed, 1);
  }
}

// Two direct calls and the destruction each could report the close, yet the observer hears one
// event and the registry one removal.
TEST_F(HostWindowTest, ClosedIsToldOnceAndLeavesTheRegistryOnce) {
  auto window = Make();
  RecordingHostWindowObserver observer;
  window->AddObserver(&observer);
  CancelRecorder registry;
  AddOpenWindowObserver(&registry);
  window->NotifyClosed();
  window->NotifyClosed();
  window.reset();
  EXPECT_EQ(observer.Significant(), (std::vector<std::string>{"closed"}));
  EXPECT_EQ(registry.removed, 1);
  RemoveOpenWindowObserver(&registry);
}

// A negative minimum becomes 0 for its own side only: -5 by 10 gives 0 by 10. A maximum exists as
// soon as one side is given, and a side that is 0 or left out is unbounded, so a maximum width of
// 0 gives kMax by kMax.
TEST_F(HostWindowTest, SizeLimitsFromOptions) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string_view, int>> options;
    gfx::Size minimum;
    std::optional<gfx::Size> maximum;
  } cases[] = {
      {"none", {}, {0, 0}, std::nullopt},
      {"negative minimum", {{kOptionMinWidth, -5}, {kOptionMinHeight, 10}}, {0, 10}, std::nullopt},
      {"zero maximum width", {{kOptionMaxWidth, 0}}, {0, 0}, gfx::Size(kMax, kMax)},
      {"both maxima",
       {{kOptionMaxWidth, 900}, {kOptionMaxHeight, 700}},
       {0, 0},
       gfx::Size(900, 700)},
  };
  for (const Case& c : cases) {
    base::Value::Dict dict;
    for (const auto& [key, value] : c.options)
      dict.Set(key, value);
    auto window = Make(std::move(dict));
    gfx::SizeLimits limits = window->GetWindowSizeLimits();
    EXPECT_EQ(limits.GetMinimumSize(), c.minimum) << c.name;
    EXPECT_EQ(limits.HasMaximumSize(), c.maximum.has_value()) << c.name;
    if (c.maximum) {
      EXPECT_EQ(limits.GetMaximumSize(), *c.maximum) << c.name;
    }
  }
}

TEST_F(HostWindowTest, PositionNeedsBothCoordinates) {
  base::Value::Dict only_x;
  only_x.Set(kOptionX, 5);
  only_x.Set(kOptionCenter, true);
  auto centred = Make(std::move(only_x));
  // Centred on the default 1920 x 1040 work area.
  EXPECT_EQ(centred->GetWindowBounds(), gfx::Rect(560, 220, 800, 600));

  base::Value::Dict both;
  both.Set(kOptionX, 5);
  both.Set(kOptionY, 7);
  both.Set(kOptionCenter, true);
  auto placed = Make(std::move(both));
  // With both coordinates present the position wins over the centre option.
  EXPECT_EQ(placed->GetWindowPosition(), gfx::Point(5, 7));
}

// Without a colour option, a transparent window or one with a real material starts fully
// transparent, and others start opaque white. The material "none" counts as no material; a null
// entry leaves the option out.
TEST_F(HostWindowTest, BackgroundColourFollowsTranslucency) {
  struct Case {
    bool transparent;
    const char* material;
    uint32_t color;
  } cases[] = {
      {true, nullptr, 0x00000000},
      {false, "none", 0xFFFFFFFF},
      {false, "mica", 0x00000000},
      {false, nullptr, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    base::Value::Dict dict;
    dict.Set(kOptionTransparent, c.transparent);
    if (c.material)
      dict.Set(kOptionBackgroundMaterial, c.material);
    auto window = Make(std::move(dict));
    EXPECT_EQ(window->GetWindowBackgroundColor(), c.color) << c.material;
  }
}

TEST_F(HostWindowTest, ShowOptionAndTitle) {
  auto hidden = Make();
  EXPECT_FALSE(hidden->IsHostWindowVisible());
  base::Value::Dict dict;
  dict.Set(kOptionTitle, "Hello");
  auto titled = Make(std::move(dict));
  EXPECT_EQ(titled->GetWindowTitle(), "Hello");
  EXPECT_EQ(winsys::GetWindowText(titled->GetWindowHandle()), u"Hello");

  WindowOptions shown{base::Value::Dict()};
  auto window = CreateHostWindow(shown, nullptr);
  RecordingHostWindowObserver observer;
  // Registered between the two steps, because the setup itself shows the window when the options
  // do not forbid it.
  window->AddObserver(&observer);
  HostWindowInitFromOptions(window.get(), shown);
  EXPECT_TRUE(window->IsHostWindowVisible());
  EXPECT_EQ(observer.Significant().back(), "show");
}

class FixedProvider : public HitTestProvider {
 public:
  explicit FixedProvider(int code) : code_(code) {}
  int NonClientHitTest(const gfx::Point& point) override {
    ++asked;
    return code_;
  }
  int asked = 0;

 private:
  int code_;
};

// Code 0 passes the question on and the first other code is the answer, so nowhere is asked and
// caption decides with 2. Adding nowhere twice still gets it asked once. With no provider left the
// result is 0.
TEST_F(HostWindowTest, HitTestProvidersAreAskedInOrderAndListedOnce) {
  auto window = Make();
  FixedProvider nowhere(0);
  FixedProvider caption(2);
  window->AddHitTestProvider(&nowhere);
  window->AddHitTestProvider(&nowhere);
  window->AddHitTestProvider(&caption);
  EXPECT_EQ(window->NonClientHitTest(gfx::Point(50, 50)), 2);
  EXPECT_EQ(nowhere.asked, 1);
  window->RemoveHitTestProvider(&nowhere);
  window->RemoveHitTestProvider(&caption);
  EXPECT_EQ(window->NonClientHitTest(gfx::Point(50, 50)), 0);
}

class FlagSource : public ContentsFlagSource {
 public:
  explicit FlagSource(bool flag) : flag(flag) {}
  bool ContentsFlagGet() const override { return flag; }
  bool flag;
};

// The compositor throttles only if every source says true, and an empty set counts as true. One
// false source, busy, is enough to switch it off until it is removed.
TEST_F(HostWindowTest, BackgroundThrottlingCombinesItsSources) {
  auto window = Make();
  ui::Compositor* compositor = window->widget()->GetCompositor();
  FlagSource throttled(true);
  FlagSource busy(false);
  window->AddContentsFlagSource(&throttled);
  EXPECT_TRUE(compositor->throttle_when_hidden());
  window->AddContentsFlagSource(&busy);
  EXPECT_FALSE(compositor->throttle_when_hidden());
  window->RemoveContentsFlagSource(&busy);
  EXPECT_TRUE(compositor->throttle_when_hidden());
  // Removing a source never added still recomputes.
  throttled.flag = false;
  FlagSource stranger(true);
  window->RemoveContentsFlagSource(&stranger);
  EXPECT_FALSE(compositor->throttle_when_hidden());
  window->RemoveContentsFlagSource(&throttled);
  EXPECT_TRUE(compositor->throttle_when_hidden());
}

// The second attach changes nothing, since the page keeps its first record. Once that window is
// gone the lookup gives null, although other is still alive.
TEST_F(HostWindowTest, OwnerRecordFindsTheWindowWhileItLives) {
  content::PageContents page(nullptr);
  auto window = Make();
  auto other = Make();
  HostWindow::AttachWindowUserData(&page, window->GetWeakPtr());
  HostWindow::AttachWindowUserData(&page, other->GetWeakPtr());
  EXPECT_EQ(OwnerWindowRecord::FindOwnerWindow(&page), window.get());
  window.reset();
  EXPECT_EQ(OwnerWindowRecord::FindOwnerWindow(&page), nullptr);
}

// The event just before resized must be caption-area, so an observer handling the resize already
// has the new area. A default window reports an empty one.
TEST_F(HostWindowTest, ResizeAnnouncesTheCaptionAreaFirst) {
  auto window = Make();
  RecordingHostWindowObserver observer;
  window->AddObserver(&observer);
  window->SetWindowSize(gfx::Size(640, 480), false);
  ASSERT_GE(observer.events.size(), 2u);
  auto resized = std::find(observer.events.begin(), observer.events.end(), "resized");
  ASSERT_NE(resized, observer.events.end());
  EXPECT_EQ(*(resized - 1), "caption-area");
  EXPECT_EQ(observer.last_caption_area, gfx::Rect());
}

TEST_F(HostWindowTest, SizeFromAPointSaturates) {
  auto window = Make();
  window->SetWindowPosition(gfx::Point(kMax - 10, 0), false);
  gfx::Rect bounds = window->GetWindowBounds();
  // Added in 64 bits so the check cannot overflow itself. With x at kMax - 10 the right edge fits
  // only if the width is at most 10.
  EXPECT_LE(int64_t{bounds.x()} + bounds.width(), kMax);
}

// Compares with a starting value because the count covers the whole process, including windows of
// earlier tests.
TEST_F(HostWindowTest, CountRisesWithEveryWindow) {
  int32_t before = HostWindowCount();
  auto a = Make();
  auto b = Make();
  EXPECT_EQ(HostWindowCount(), before + 2);
}

// The rejected texts fail on a non-numeric id, an unknown kind and a missing third part.
TEST(CaptureSourceIdText, RoundTrips) {
  CaptureSourceId id{CaptureSourceId::kKindWindow, 4660, 3};
  EXPECT_EQ(id.ToText(), "window:4660:3");
  EXPECT_EQ(CaptureSourceId::FromText("window:4660:3"), id);
  EXPECT_FALSE(CaptureSourceId::FromText("window:x:3"));
  EXPECT_FALSE(CaptureSourceId::FromText("tab:1:2"));
  EXPECT_FALSE(CaptureSourceId::FromText("window:1"));
}

}  // namespace
}  // namespace brindlex
