/*
 * Checks ToolkitHostWindow from the outside: windows are built from option dictionaries, driven
 * through their public methods or injected system messages, and judged by the style words,
 * rectangles, attributes and notifications that result. The fixture builds them hidden unless a
 * test asks otherwise, and resets the screen and the window system after a test. Recording
 * observers keep events in order, so several tests compare whole event lists, while table-driven
 * tests hold inputs and expected values side by side. Settings outside the window, such as display
 * scale, build number and theme, are set before the window that depends on them is made.
 */
#include "src/ui/toolkit_host_window_win.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/testing/native_theme_test_api.h"
#include "engine/ui/testing/screen_test_api.h"
#include "engine/ui/widget.h"
#include "gtest/gtest.h"
#include "src/ui/testing/recording_host_window_observer.h"
#include "src/ui/toolkit_native_widget_win.h"
#include "winsys/testing/window_test_api.h"
#include "winsys/window/dwm.h"
#include "winsys/window/taskbar_list.h"

namespace brindlex {
namespace {

using testing::RecordingHostWindowObserver;

// The fixture holds no window of its own: Make hands ownership to the test body, and the style
// helpers read the words back from the system rather than from the window object.
class ToolkitHostWindowTest : public ::testing::Test {
 protected:
  // Windows are locals of the test body, so they are already destroyed when the screen and the
  // window system are reset here.
  void TearDown() override {
    display::ScreenTestApi::Reset();
    winsys::testing::ResetWindowSystemForTesting();
  }

  // Builds a window in two steps from one set of options: the constructor, then
  // HostWindowInitFromOptions. The dictionary is taken by value and used up, so a caller that
  // needs it again must pass a clone. The parent is a raw pointer and has to outlive the child.
  std::unique_ptr<ToolkitHostWindow> Make(base::Value::Dict dict = {},
                                          HostWindow* parent = nullptr) {
    // A test that sets kOptionShow itself keeps its value. The default must go in before the
    // dictionary is moved into the options.
    if (!dict.contains(kOptionShow))
      dict.Set(kOptionShow, false);
    WindowOptions options(std::move(dict));
    auto window = std::make_unique<ToolkitHostWindow>(options, parent);
    HostWindowInitFromOptions(window.get(), options);
    return window;
  }

  // The system returns a signed, pointer-sized value; the cast keeps the 32 bits that hold the
  // style flags.
  static winsys::DWORD Style(HostWindow* window) {
    return static_cast<winsys::DWORD>(
        winsys::GetWindowLongPtr(window->GetWindowHandle(), winsys::GWL_STYLE));
  }
  static winsys::DWORD ExStyle(HostWindow* window) {
    return static_cast<winsys::DWORD>(
        winsys::GetWindowLongPtr(window->GetWindowHandle(), winsys::GWL_EXSTYLE));
  }
};

// The style bits that the frame options can change. Tests mask with this and compare for equality,
// so a bit too many fails just like a missing one, and unrelated bits are ignored.
constexpr winsys::DWORD kFrameBits =
    winsys::WS_CAPTION | winsys::WS_THICKFRAME | winsys::WS_MINIMIZEBOX | winsys::WS_MAXIMIZEBOX;

// Builds an options dictionary from (key, value) pairs.
template <typename... Pairs>
base::Value::Dict Dict(Pairs... pairs) {
  // The fold sets the pairs from left to right, so a repeated key keeps its last value. Without
  // pairs it expands to nothing and the dictionary stays empty, which gives a window with default
  // options.
  base::Value::Dict dict;
  (dict.Set(pairs.first, pairs.second), ...);
  return dict;
}

// Deduces the value type from the argument, so false stays a bool, -3 an int and a literal a C
// string when they reach Dict::Set. The key is only a view; the option constants used here outlive
// it.
template <typename T>
std::pair<std::string_view, T> P(std::string_view key, T value) {
  return {key, value};
}

// Runs option combinations through Make and checks three results for each: the masked frame bits,
// the tool window bit and the outer size.
TEST_F(ToolkitHostWindowTest, OptionsGiveStyleWordsAndInitialBounds) {
  struct Case {
    const char* name;
    // Moved out when the case runs, so a case can be used once and the loop needs a non-const
    // reference.
    base::Value::Dict options;
    winsys::DWORD frame_bits;
    bool tool_window;
    // The outer size of the window, not the content size, also where the options ask for a content
    // size.
    gfx::Size size;
  };
  // The minimize and maximize boxes stay in all the cases below, even where the caption and the
  // thick frame are gone.
  constexpr winsys::DWORD kBoxes = winsys::WS_MINIMIZEBOX | winsys::WS_MAXIMIZEBOX;
  // A frameless window still carries the caption and thick frame bits. Making it not resizable
  // drops the thick frame alone; turning the thick frame off, or making the window transparent,
  // drops the caption too. A framed window without thick frame keeps its caption. Window types
  // match by exact case, widths and heights below 1 become 0, and a 400 by 300 content size grows
  // by two sizing borders each way plus the caption height.
  Case cases[] = {
      {"default", Dict(), kFrameBits, false, {800, 600}},
      {"frameless", Dict(P(kOptionFrame, false)), kFrameBits, false, {800, 600}},
      {"frameless not resizable",
       Dict(P(kOptionFrame, false), P(kOptionResizable, false)),
       winsys::WS_CAPTION | kBoxes,
       false,
       {800, 600}},
      {"frameless without thick frame",
       Dict(P(kOptionFrame, false), P(kOptionThickFrame, false)),
       kBoxes,
       false,
       {800, 600}},
      {"framed without thick frame",
       Dict(P(kOptionThickFrame, false)),
       winsys::WS_CAPTION | kBoxes,
       false,
       {800, 600}},
      {"transparent ignores thick frame",
       Dict(P(kOptionFrame, false), P(kOptionTransparent, true), P(kOptionThickFrame, true)),
       kBoxes,
       false,
       {800, 600}},
      {"caption-less is frameless",
       Dict(P(kOptionFrame, true), P(kOptionCaptionStyle, "hidden")),
       kFrameBits,
       false,
       {800, 600}},
      {"toolbar", Dict(P(kOptionWindowType, "toolbar")), kFrameBits, true, {800, 600}},
      {"Toolbar is no toolbar",
       Dict(P(kOptionWindowType, "Toolbar")),
       kFrameBits,
       false,
       {800, 600}},
      {"sizes below 1", Dict(P(kOptionWidth, -3), P(kOptionHeight, 0)), kFrameBits, false, {0, 0}},
      {"use content size",
       Dict(P(kOptionWidth, 400), P(kOptionHeight, 300), P(kOptionUseContentSize, true)),
       kFrameBits,
       false,
       {400 + 2 * winsys::kSizingBorderThickness,
        300 + 2 * winsys::kSizingBorderThickness + winsys::kCaptionHeight}},
  };
  for (Case& c : cases) {
    auto window = Make(std::move(c.options));
    // The case name is streamed because the line number is the same for all cases and would not
    // tell which one failed.
    EXPECT_EQ(Style(window.get()) & kFrameBits, c.frame_bits) << c.name;
    EXPECT_EQ((ExStyle(window.get()) & winsys::WS_EX_TOOLWINDOW) != 0, c.tool_window) << c.name;
    EXPECT_EQ(window->GetWindowBounds().size(), c.size) << c.name;
  }
}

// The hidden caption style makes a window frameless even though the frame option is not given.
TEST_F(ToolkitHostWindowTest, CaptionLessWindowHasNoFrame) {
  base::Value::Dict dict;
  dict.Set(kOptionCaptionStyle, "hidden");
  auto window = Make(std::move(dict));
  EXPECT_FALSE(window->has_frame());
  base::Value::Dict other;
  // A value that merely starts with the known word must not match: the style name is compared
  // whole, and an unknown one leaves the frame in place.
  other.Set(kOptionCaptionStyle, "hiddenX");
  EXPECT_TRUE(Make(std::move(other))->has_frame());
}

// Window limits are given in DIPs while the frame is measured in pixels, so the content limits
// depend on the scale. The test converts in both directions at three scales.
TEST_F(ToolkitHostWindowTest, SizeLimitConversionsFollowTheScale) {
  // 1.25 is the case that produces fractions; 1 and 2 alone would hide a wrong rounding order in
  // many sizes.
  for (float scale : {1.0f, 1.25f, 2.0f}) {
    // The scale is set first, so the window is created on a display that already has it.
    display::ScreenTestApi::SetSingleDisplay(gfx::Rect(0, 0, 1600, 1000), scale);
    auto window = Make();
    window->SetWindowSizeLimits(gfx::SizeLimits(gfx::Size(400, 300), gfx::Size(1000, 800)));
    gfx::SizeLimits content = window->GetContentAreaLimits();
    // The frame is a fixed number of pixels, so fewer DIPs at higher scales.
    int32_t frame_width = 2 * winsys::kSizingBorderThickness;
    // Only the height loses the caption; the sizing border counts on both sides in both
    // directions.
    int32_t frame_height = 2 * winsys::kSizingBorderThickness + winsys::kCaptionHeight;
    // Goes to whole pixels, takes off the frame, then returns to DIPs and rounds again. With a
    // frame of 16 pixels, 400 DIPs at 1.25 would be 500 pixels, 484 without the frame, and 387.2
    // or 387 DIPs. Subtracting the frame in DIPs first would round differently.
    auto expected = [&](int32_t dip, int32_t frame) {
      double pixels = std::round(dip * scale) - frame;
      return static_cast<int32_t>(std::round(pixels / scale));
    };
    EXPECT_EQ(content.GetMinimumSize(),
              gfx::Size(expected(400, frame_width), expected(300, frame_height)))
        << scale;
    EXPECT_EQ(content.GetMaximumSize(),
              gfx::Size(expected(1000, frame_width), expected(800, frame_height)))
        << scale;
    // Content limits set directly come back as they are and drop the window limits.
    window->SetContentAreaLimits(gfx::SizeLimits(gfx::Size(10, 10), gfx::Size(500, 400)));
    EXPECT_EQ(window->GetContentAreaLimits().GetMaximumSize(), gfx::Size(500, 400));
    // The window limits are now derived from the content limits, so they must agree with the
    // conversion that is used for bounds.
    EXPECT_EQ(window->GetWindowSizeLimits().GetMaximumSize(),
              window->ContentAreaToWindowBounds(gfx::Rect(0, 0, 500, 400)).size())
        << scale;
  }
}

// Only certain level names put a window behind the taskbar; the test looks for the placement call
// that names the taskbar as the window to go after.
TEST_F(ToolkitHostWindowTest, LevelNamesKeepTheWindowBehindTheTaskbar) {
  // Stands in for the system's taskbar: it has the class name the window code looks for and lies
  // as a strip 40 high at y 1040. It must exist before a level is set.
  winsys::HWND taskbar = winsys::CreateWindowEx(0, kTaskbarWindowClass, u"", winsys::WS_POPUP, 0,
                                                1040, 1920, 40, nullptr, nullptr, nullptr);
  // Names match by exact case, so "Floating" is no known level. Level 0 is not on top at all, and
  // there even a known name has no effect on the placement.
  struct Case {
    int32_t level;
    const char* name;
    bool behind_taskbar;
  } cases[] = {
      {1, "floating", true},      {1, "torn-off-menu", true}, {1, "modal-panel", true},
      {1, "main-menu", true},     {1, "status", true},        {1, "Floating", false},
      {1, "screen-saver", false}, {0, "floating", false},
  };
  for (const Case& c : cases) {
    auto window = Make();
    RecordingHostWindowObserver observer;
    window->AddObserver(&observer);
    // Discards the placement calls made while the window was created, so that the loop below sees
    // those of SetAlwaysOnTopLevel.
    winsys::testing::TakeSetWindowPosCalls(window->GetWindowHandle());
    window->SetAlwaysOnTopLevel(c.level, c.name, 0);
    // Setting a level may take several placement calls; one of them with the taskbar as its
    // predecessor is enough.
    bool placed_after_taskbar = false;
    for (const auto& call : winsys::testing::TakeSetWindowPosCalls(window->GetWindowHandle()))
      placed_after_taskbar |= call.insert_after == taskbar && call.flags == 0x13;
    EXPECT_EQ(placed_after_taskbar, c.behind_taskbar) << c.name << " " << c.level;
    EXPECT_EQ(window->GetAlwaysOnTopLevel(), c.level);
    // An on-top level reports one event, whether or not its name is known. Level 0 on a fresh
    // window changes nothing and reports none.
    EXPECT_EQ(observer.Significant().size(), c.level != 0 ? 1u : 0u) << c.name;
  }
}

// Without a thick frame the window must still fill the display exactly and come back to its old
// rectangle.
TEST_F(ToolkitHostWindowTest, FullscreenWithoutThickFrameCoversTheDisplay) {
  display::ScreenTestApi::SetSingleDisplay(gfx::Rect(0, 0, 1280, 720), 1.0f);
  base::Value::Dict dict;
  dict.Set(kOptionThickFrame, false);
  // A position away from the origin makes a lost x or y visible when the bounds are restored.
  dict.Set(kOptionX, 10);
  dict.Set(kOptionY, 20);
  auto window = Make(std::move(dict));
  // Read back from the window instead of computed, so the check holds for whatever size the
  // default options give.
  gfx::Rect before = window->GetWindowBounds();
  RecordingHostWindowObserver observer;
  window->AddObserver(&observer);
  window->SetWindowFullscreen(true);
  EXPECT_EQ(window->GetWindowBounds(), gfx::Rect(0, 0, 1280, 720));
  window->SetWindowFullscreen(false);
  EXPECT_EQ(window->GetWindowBounds(), before);
  // In both directions the fullscreen event comes before the move and the resize, so an observer
  // hears of the new mode while the bounds events are still to come.
  EXPECT_EQ(observer.Significant(),
            (std::vector<std::string>{"enter-fullscreen", "moved", "resized", "leave-fullscreen",
                                      "moved", "resized"}));
}

// What a window observer sees of the switch while it hears of it.
class TransitionObserver : public HostWindowObserver {
 public:
  // Registers itself at construction, so declaring the observer is enough to start recording. The
  // window is not owned.
  explicit TransitionObserver(HostWindow* window) : window_(window) { window->AddObserver(this); }
  // One entry for each notification, in the order they arrive.
  std::vector<std::pair<FullscreenTransitionState, FullscreenTransitionType>> seen;
  void OnFullscreenEntered() override { Record(); }
  void OnFullscreenLeft() override { Record(); }

 private:
  // Reads the window during the callback, because state and type are back at kNone once the switch
  // is over and could not be read afterwards.
  void Record() {
    seen.emplace_back(window_->fullscreen_transition_state(),
                      window_->fullscreen_transition_type());
  }
  HostWindow* const window_;
};

TEST_F(ToolkitHostWindowTest, AFullscreenSwitchIsATransitionUntilTheWidgetHasSwitched) {
  using State = FullscreenTransitionState;
  using Type = FullscreenTransitionType;
  auto window = Make();
  TransitionObserver observer(window.get());
  EXPECT_EQ(window->fullscreen_transition_state(), State::kNone);
  EXPECT_EQ(window->fullscreen_transition_type(), Type::kNone);
  // The mark is set before the switch it describes. Entering uses it up, which is why leaving
  // right after it is seen as kNative.
  window->SetFullscreenTransitionType(Type::kHtml);
  window->SetWindowFullscreen(true);
  window->SetWindowFullscreen(false);
  EXPECT_EQ(observer.seen, (std::vector<std::pair<State, Type>>{{State::kEntering, Type::kHtml},
                                                                {State::kExiting, Type::kNative}}))
      << "the mark is for one switch only";
  // Both values return to kNone by the time SetWindowFullscreen has returned, with no message loop
  // run in between.
  EXPECT_EQ(window->fullscreen_transition_state(), State::kNone);
  EXPECT_EQ(window->fullscreen_transition_type(), Type::kNone);

  // A window that may not enter full screen drops the mark with the refused switch.
  window->SetWindowFullscreenable(false);
  // If a refused switch left this mark behind, the next allowed one would wrongly be reported as
  // kHtml.
  window->SetFullscreenTransitionType(Type::kHtml);
  window->SetWindowFullscreen(true);
  EXPECT_FALSE(window->IsWindowFullscreen());
  EXPECT_EQ(window->fullscreen_transition_type(), Type::kNone);
  // Still the two entries from before: a refused switch notifies nobody.
  EXPECT_EQ(observer.seen.size(), 2u);
}

// Make creates the window hidden and nothing here shows it, so its visibility at the end comes
// from the fullscreen round trip.
TEST_F(ToolkitHostWindowTest, LeavingFullscreenOnANeverShownWindowShowsIt) {
  auto window = Make();
  window->SetWindowFullscreen(true);
  window->SetWindowFullscreen(false);
  EXPECT_TRUE(window->IsHostWindowVisible());
}

TEST_F(ToolkitHostWindowTest, OpacityIsCheckedAndClamped) {
  auto window = Make();
  struct Case {
    double given;
    double stored;
    // The byte the system holds. The fraction is cut off, not rounded: 0.5 * 255 is 127.5 and
    // gives 127.
    uint8_t alpha;
  } cases[] = {
      {0.5, 0.5, 127},
      {1.5, 1.0, 255},
      {-0.2, 0.0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0.0, 0},  // keeps the value before
      {std::numeric_limits<double>::infinity(), 1.0, 255},
  };
  for (const Case& c : cases) {
    window->SetWindowOpacity(c.given);
    EXPECT_EQ(window->GetWindowOpacity(), c.stored) << c.given;
    uint8_t alpha = 0;
    // An assertion rather than an expectation: if the call fails, alpha keeps its 0 and the
    // comparison below would mean nothing.
    ASSERT_TRUE(
        winsys::GetLayeredWindowAttributes(window->GetWindowHandle(), nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, c.alpha) << c.given;
  }
}

// Pass-through and capture exclusion both touch the layered style, so ending one must not take it
// from the other.
TEST_F(ToolkitHostWindowTest, LayeredStyleSurvivesPassThroughAndCaptureExclusion) {
  auto window = Make();
  // Even switching the exclusion off leaves the window layered, which gives it a reason for the
  // style that is independent of pass-through.
  window->SetCaptureExclusion(false);
  EXPECT_TRUE(ExStyle(window.get()) & winsys::WS_EX_LAYERED);
  window->SetMousePassThrough(true, true);
  EXPECT_TRUE(ExStyle(window.get()) & winsys::WS_EX_TRANSPARENT);
  // The second argument asks for forwarded mouse moves; the flag is the one SetMouseForwarding
  // keeps.
  EXPECT_TRUE(window->system_state().forwarding_mouse);
  window->SetMousePassThrough(false, false);
  EXPECT_FALSE(ExStyle(window.get()) & winsys::WS_EX_TRANSPARENT);
  EXPECT_TRUE(ExStyle(window.get()) & winsys::WS_EX_LAYERED);

  // The counterpart: with pass-through as the only reason, the layered style must be gone when
  // pass-through ends.
  auto plain = Make();
  plain->SetMousePassThrough(true, false);
  plain->SetMousePassThrough(false, false);
  EXPECT_FALSE(ExStyle(plain.get()) & winsys::WS_EX_LAYERED);
}

// Checks which window attributes a material sets on which system build. An empty expectation means
// that the attribute must not have been set at all, which is not the same as a value of 0.
TEST_F(ToolkitHostWindowTest, BackgroundMaterials) {
  struct Case {
    uint32_t build;
    bool frame;
    const char* material;
    std::optional<winsys::DWORD> backdrop;
    // The caption colour is taken away only for the frameless window with a real material; a
    // frameless one with "none" keeps the default. An unknown name such as "Mica" gives backdrop
    // 0, apart from the 1 of "none", and build 22000 gets neither attribute.
    std::optional<winsys::DWORD> caption;
  } cases[] = {
      {22621, true, "mica", 2, winsys::DWMWA_COLOR_DEFAULT},
      {22621, false, "acrylic", 3, winsys::DWMWA_COLOR_NONE},
      {22621, false, "none", 1, winsys::DWMWA_COLOR_DEFAULT},
      {22621, true, "Mica", 0, winsys::DWMWA_COLOR_DEFAULT},
      {22000, true, "mica", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    winsys::testing::SetSystemBuildNumberForTesting(c.build);
    base::Value::Dict dict;
    dict.Set(kOptionFrame, c.frame);
    auto window = Make(std::move(dict));
    window->ApplyBackgroundMaterial(c.material);
    // The name is kept as given, even if it is unknown or the build cannot show it.
    EXPECT_EQ(window->background_material(), c.material);
    // A start value that no case expects, so a read that succeeds without writing would be
    // noticed.
    winsys::DWORD value = 99;
    bool has_backdrop = winsys::SUCCEEDED(winsys::DwmGetWindowAttribute(
        window->GetWindowHandle(), winsys::DWMWA_SYSTEMBACKDROP_TYPE, &value, sizeof(value)));
    EXPECT_EQ(has_backdrop ? std::optional(value) : std::nullopt, c.backdrop) << c.material;
    // The variable is reused, which is harmless because it is read only after a successful call.
    bool has_caption = winsys::SUCCEEDED(winsys::DwmGetWindowAttribute(
        window->GetWindowHandle(), winsys::DWMWA_CAPTION_COLOR, &value, sizeof(value)));
    EXPECT_EQ(has_caption ? std::optional(value) : std::nullopt, c.caption) << c.material;
  }
}

// Open modal children block their parent together; it comes back when the last one closes,
// provided nobody disabled it directly.
TEST_F(ToolkitHostWindowTest, ModalChildrenDisableTheirParent) {
  // Declared before the children, so it is destroyed after them.
  auto parent = Make();
  base::Value::Dict modal;
  modal.Set(kOptionModal, true);
  // Cloned because Make consumes its dictionary and three children need the same one.
  auto first = Make(modal.Clone(), parent.get());
  auto second = Make(modal.Clone(), parent.get());
  first->ShowWindow();
  second->ShowWindow();
  EXPECT_FALSE(parent->IsWindowEnabled());
  first->CloseWindowNow();
  // The second child is still open. A plain on/off flag instead of a count of blockers would
  // enable the parent too early.
  EXPECT_FALSE(parent->IsWindowEnabled());
  second->CloseWindowNow();
  EXPECT_TRUE(parent->IsWindowEnabled());
  // The parent's own wish still counts.
  auto third = Make(modal.Clone(), parent.get());
  // Set before the child appears, so closing the child could wrongly undo it if the two reasons
  // were kept as one.
  parent->SetWindowEnabled(false);
  third->ShowWindow();
  third->CloseWindowNow();
  EXPECT_FALSE(parent->IsWindowEnabled());
}

// Sends window state changes and injected messages through the widget's message handling and
// checks the names and the order of what observers hear.
TEST_F(ToolkitHostWindowTest, SystemMessagesBecomeNotifications) {
  auto window = Make();
  window->ShowWindow();
  RecordingHostWindowObserver observer;
  window->AddObserver(&observer);
  winsys::HWND hwnd = window->GetWindowHandle();

  window->MaximizeWindow();
  EXPECT_EQ(observer.Significant(), (std::vector<std::string>{"maximize", "moved", "resized"}));
  // A maximized window that was minimized comes back maximized: restored, then maximized.
  observer.events.clear();
  window->MinimizeWindow();
  window->RestoreWindow();
  // Move and resize events may lie between the state events, so the list is reduced to the four
  // state names before it is compared.
  std::vector<std::string> states;
  for (const std::string& event : observer.events) {
    if (event == "minimize" || event == "restore" || event == "maximize" || event == "unmaximize")
      states.push_back(event);
  }
  EXPECT_EQ(states, (std::vector<std::string>{"minimize", "restore", "maximize"}));
  EXPECT_TRUE(window->IsWindowMaximized());
  observer.events.clear();
  // The restored size arrives while the last state is maximized, which is reported as "unmaximize"
  // and not as "restore".
  window->UnmaximizeWindow();
  EXPECT_NE(std::find(observer.events.begin(), observer.events.end(), "unmaximize"),
            observer.events.end());
  EXPECT_FALSE(window->IsWindowMaximized());

  observer.events.clear();
  // A negative x checks that the packed coordinate is read as signed; read as unsigned 16 bits, -3
  // would arrive as 65533.
  winsys::testing::InjectContextMenu(hwnd, -3, 40);
  EXPECT_EQ(observer.last_bounds.origin(), gfx::Point(-3, 40));
  // Command 46 is the 46th entry of the name table. 99 lies past its 53 entries and must give the
  // fallback name instead of reading beyond the end.
  winsys::testing::InjectAppCommand(hwnd, 46);
  EXPECT_EQ(observer.last_app_command, "media-play");
  winsys::testing::InjectAppCommand(hwnd, 99);
  EXPECT_EQ(observer.last_app_command, kUnknownAppCommand);
  // A false argument means the session does not end after all, so the list below holds a single
  // "system-shutdown".
  winsys::testing::InjectEndSession(hwnd, false);
  winsys::testing::InjectEndSession(hwnd, true);
  EXPECT_EQ(observer.Significant(), (std::vector<std::string>{"system-menu", "app-command",
                                                              "app-command", "system-shutdown"}));
}

// Walks through several drags on one window: a vetoed resize with bounds set meanwhile, bounds
// dropped by a later veto, a refused move and an allowed one. The steps build on each other, so
// their order matters.
TEST_F(ToolkitHostWindowTest, UserResizeAndMoveWithVetoesAndPendingBounds) {
  auto window = Make();
  RecordingHostWindowObserver observer;
  window->AddObserver(&observer);
  winsys::HWND hwnd = window->GetWindowHandle();
  winsys::RECT current;
  winsys::GetWindowRect(hwnd, &current);

  observer.veto_resizing = true;
  winsys::RECT proposed{current.left, current.top, current.right + 50, current.bottom};
  winsys::testing::InjectSizing(hwnd, winsys::WMSZ_RIGHT, &proposed);
  // The veto works by writing the present rectangle over the proposal.
  EXPECT_EQ(proposed, current);
  // The observer was still told the width that was asked for. Comparing it with pixels works
  // because the scale is 1 here.
  EXPECT_EQ(observer.last_bounds.width(), current.right - current.left + 50);

  // Bounds set during the loop are kept and applied again when it ends.
  window->SetWindowBounds(gfx::Rect(1, 2, 300, 200), false);
  // The sizing message marked the window as being resized, even though the step was vetoed, and
  // that makes new bounds wait.
  EXPECT_EQ(window->system_state().pending_bounds, gfx::Rect(1, 2, 300, 200));
  winsys::testing::InjectExitSizeMove(hwnd);
  EXPECT_FALSE(window->system_state().pending_bounds);
  EXPECT_EQ(window->GetWindowBounds(), gfx::Rect(1, 2, 300, 200));

  // A vetoed step drops the bounds asked for before it: the end of the drag applies nothing.
  winsys::testing::InjectSizing(hwnd, winsys::WMSZ_RIGHT, &proposed);
  window->SetWindowBounds(gfx::Rect(5, 6, 320, 240), false);
  winsys::testing::InjectSizing(hwnd, winsys::WMSZ_RIGHT, &proposed);
  EXPECT_FALSE(window->system_state().pending_bounds);
  // Empties the call record, so that the check below covers only the end of the drag.
  winsys::testing::TakeSetWindowPosCalls(hwnd);
  winsys::testing::InjectExitSizeMove(hwnd);
  EXPECT_TRUE(winsys::testing::TakeSetWindowPosCalls(hwnd).empty());

  // A window that cannot move stays, and its observers still hear of the move.
  window->SetWindowMovable(false);
  observer.events.clear();
  // Read again, since the window has moved since the first reading.
  winsys::GetWindowRect(hwnd, &current);
  proposed = winsys::RECT{current.left + 5, current.top, current.right + 5, current.bottom};
  // 1 tells the system that the proposal was changed here; the 0 further down leaves the step to
  // others.
  EXPECT_EQ(winsys::testing::InjectMoving(hwnd, &proposed), 1);
  EXPECT_EQ(proposed, current);
  winsys::testing::InjectExitSizeMove(hwnd);
  // The end is reported although nothing moved, because the moving mark is set before the
  // decision. There is no "moved", as the position stayed.
  EXPECT_EQ(observer.Significant(), (std::vector<std::string>{"moving", "move-finished"}));

  // An allowed step is not handled here: the toolkit and the system take it.
  window->SetWindowMovable(true);
  observer.veto_resizing = false;
  EXPECT_EQ(winsys::testing::InjectMoving(hwnd, &proposed), 0);
  // Ends the loop, so that the window does not stay marked as moving.
  winsys::testing::InjectExitSizeMove(hwnd);
}

// Resizing by code still works on such a window: the new size becomes both the minimum and the
// maximum, so the limits follow it.
TEST_F(ToolkitHostWindowTest, NonResizableWindowPinsItsSize) {
  base::Value::Dict dict;
  dict.Set(kOptionResizable, false);
  auto window = Make(std::move(dict));
  window->SetWindowBounds(gfx::Rect(0, 0, 500, 400), false);
  EXPECT_EQ(window->GetMinWindowSize(), gfx::Size(500, 400));
  EXPECT_EQ(window->GetMaxWindowSize(), gfx::Size(500, 400));
  EXPECT_FALSE(window->IsWindowResizable());
}

TEST_F(ToolkitHostWindowTest, DisabledCloseItemCancelsTheClose) {
  auto window = Make();
  RecordingHostWindowObserver observer;
  window->AddObserver(&observer);
  window->SetWindowClosable(false);
  EXPECT_FALSE(window->IsWindowClosable());
  window->CloseWindow();
  EXPECT_FALSE(window->IsClosed());
  // The close is dropped before any observer hears of it, not offered to them and then cancelled.
  EXPECT_TRUE(observer.events.empty());
  window->SetWindowClosable(true);
  window->CloseWindow();
  // The second attempt shows that the first left nothing behind that blocks closing.
  EXPECT_TRUE(window->IsClosed());
}

TEST_F(ToolkitHostWindowTest, FocusableAndTaskbar) {
  auto window = Make();
  // A hidden window cannot hold the focus, so it is shown before the focus is checked.
  window->ShowWindow();
  EXPECT_TRUE(window->IsWindowFocused());
  window->SetWindowFocusable(false);
  EXPECT_FALSE(window->IsWindowFocusable());
  // Losing the ability takes the focus away at once, and the taskbar tab goes with it.
  EXPECT_FALSE(window->IsWindowFocused());
  EXPECT_FALSE(winsys::testing::HasTaskbarTab(window->GetWindowHandle()));
  window->SetWindowFocusable(true);
  EXPECT_TRUE(winsys::testing::HasTaskbarTab(window->GetWindowHandle()));
  window->SetTaskbarProgress(0.5, ProgressMode::kPaused);
  auto progress = winsys::testing::GetTaskbarProgress(window->GetWindowHandle());
  EXPECT_EQ(progress.state, winsys::TBPF_PAUSED);
  // Compares the ratio, so the test does not depend on the total the window chooses.
  EXPECT_EQ(progress.completed * 2, progress.total);
  // NaN is no usable fraction; the completed amount must stay at the half set before.
  window->SetTaskbarProgress(std::numeric_limits<double>::quiet_NaN(), ProgressMode::kNormal);
  EXPECT_EQ(winsys::testing::GetTaskbarProgress(window->GetWindowHandle()).completed,
            progress.completed);
}

// The title bar is drawn dark with a dark theme, from the first system build that can; before
// it, the window is not given the attribute at all.
TEST_F(ToolkitHostWindowTest, TheTitleBarFollowsTheTheme) {
  // The attribute has three outcomes: 1 for dark, 0 for light, and not set on a build that is too
  // old.
  struct Case {
    uint32_t build;
    bool dark_theme;
    std::optional<uint32_t> attribute;
  };
  // The last row has a dark theme on an old build, so the missing attribute is due to the build
  // and not to a light theme.
  for (const Case& c : {Case{22631, true, 1}, Case{19041, false, 0}, Case{18363, true, {}}}) {
    winsys::testing::SetSystemBuildNumberForTesting(c.build);
    ui::testing::SetDarkColorsForTesting(c.dark_theme);
    auto window = Make();
    uint32_t value = 0;
    const bool set = winsys::SUCCEEDED(winsys::DwmGetWindowAttribute(
        window->GetWindowHandle(), winsys::DWMWA_USE_IMMERSIVE_DARK_MODE, &value, sizeof(value)));
    EXPECT_EQ(set ? std::optional(value) : std::nullopt, c.attribute) << c.build;
  }
  // TearDown has no call for the theme, so it is put back here before other tests run.
  ui::testing::SetDarkColorsForTesting(false);
}

// The desktop's mouse hook exists exactly while some window forwards its mouse moves, and each
// window leaves the forwarding when it goes.
TEST_F(ToolkitHostWindowTest, TheMouseHookLivesWhileAWindowForwards) {
  // Counted from a baseline, so hooks that exist already do not disturb the test.
  const size_t hooks = winsys::testing::MouseHookCount();
  auto first = Make();
  {
    auto second = Make();
    first->SetMousePassThrough(true, true);
    second->SetMousePassThrough(true, true);
    // Two forwarding windows share one hook.
    EXPECT_EQ(winsys::testing::MouseHookCount(), hooks + 1);
    // The first window keeps ignoring the mouse but stops forwarding; the second still needs the
    // hook.
    first->SetMousePassThrough(true, false);
    EXPECT_EQ(winsys::testing::MouseHookCount(), hooks + 1);
  }
  // The second window was destroyed while it still forwarded. As the last one, it has to take the
  // hook with it although the first window lives on.
  EXPECT_EQ(winsys::testing::MouseHookCount(), hooks);
}

// The window must work on its own copies: the caller's icons stay the caller's, and the copies go
// with the window or with their replacement.
TEST_F(ToolkitHostWindowTest, IconsAreCopiedAndFreed) {
  size_t icons_before = winsys::testing::LiveIconCount();
  winsys::HICON small = winsys::CreateIcon(16, 16);
  winsys::HICON large = winsys::CreateIcon(32, 32);
  {
    auto window = Make();
    window->SetWindowIcons(small, large);
    // Setting them twice checks that the first pair of copies is freed when it is replaced.
    window->SetWindowIcons(small, large);
    winsys::HICON shown =
        winsys::testing::GetWindowIcon(window->GetWindowHandle(), winsys::ICON_SMALL);
    EXPECT_NE(shown, small);
    EXPECT_TRUE(winsys::IsIcon(shown));
  }
  // The two left are those made by this test. More would mean leaked copies, fewer that the window
  // freed icons it does not own.
  EXPECT_EQ(winsys::testing::LiveIconCount(), icons_before + 2);
}

TEST_F(ToolkitHostWindowTest, SetMenuKeepsTheContentSize) {
  // The smallest menu that gives a bar: one command without a submenu. It is declared before the
  // windows, so it outlives them.
  struct SimpleMenu : ui::MenuModel {
    size_t GetItemCount() const override { return 1; }
    ItemType GetTypeAt(size_t) const override { return TYPE_COMMAND; }
    int GetCommandIdAt(size_t) const override { return 1; }
    std::u16string GetLabelAt(size_t) const override { return u"&File"; }
    ui::MenuModel* GetSubmenuModelAt(size_t) const override { return nullptr; }
    void ActivatedAt(size_t, int) override {}
  } menu;
  base::Value::Dict dict;
  dict.Set(kOptionUseContentSize, true);
  dict.Set(kOptionWidth, 400);
  dict.Set(kOptionHeight, 300);
  auto window = Make(std::move(dict));
  gfx::Size content = window->GetContentAreaSize();
  gfx::Size outer = window->GetWindowSize();
  // With a fixed content size, the bar's height must be added outside the content, so the outer
  // height grows by exactly that much.
  window->SetWindowMenu(&menu);
  EXPECT_TRUE(window->IsMenuBarShown());
  EXPECT_EQ(window->GetContentAreaSize(), content);
  EXPECT_EQ(window->GetWindowSize().height(), outer.height() + WindowRootView::kMenuBarHeight);

  base::Value::Dict auto_hide;
  auto_hide.Set(kOptionUseContentSize, true);
  auto_hide.Set(kOptionAutoHideMenuBar, true);
  auto hiding = Make(std::move(auto_hide));
  gfx::Size hiding_outer = hiding->GetWindowSize();
  hiding->SetWindowMenu(&menu);
  // A bar that hides itself takes no room until it is shown, so the outer size must not change.
  EXPECT_FALSE(hiding->IsMenuBarShown());
  EXPECT_EQ(hiding->GetWindowSize(), hiding_outer);
}

// At 1.25, 101 / 1.25 is 80.8 and becomes 81, and 51 / 1.25 is 40.8 and becomes 41. Back again,
// 101.25 and 51.25 become 101 and 51, so this rectangle survives the round trip.
TEST_F(ToolkitHostWindowTest, ScreenRectConversionsRoundEdges) {
  display::ScreenTestApi::SetSingleDisplay(gfx::Rect(0, 0, 1600, 1000), 1.25f);
  auto window = Make();
  winsys::HWND hwnd = window->GetWindowHandle();
  EXPECT_EQ(ScreenRectToDip(hwnd, gfx::Rect(0, 0, 101, 51)), gfx::Rect(0, 0, 81, 41));
  EXPECT_EQ(DipRectToScreen(hwnd, gfx::Rect(0, 0, 81, 41)), gfx::Rect(0, 0, 101, 51));
  // 2147483647 / 1.25 is 1717986917.6, rounded up. Single precision could not hold a number this
  // large exactly, so the last digits show that the conversion works in double.
  EXPECT_EQ(ScreenRectToDip(hwnd, gfx::Rect(0, 0, 2147483647, 10)).width(), 1717986918);
}

}  // namespace
}  // namespace brindlex
