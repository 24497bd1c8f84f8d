/*
 * Checks the about panel's settings directly, then shows real panels through a scripted task
 * dialog. Each test stores options first and reads the settings or the dialog record afterwards;
 * the fixture empties the options again because they outlive a test.
 */
#include "src/platform_win/about_panel.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/base/utf_string_conversions.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/platform_win/testing/dialog_test_support.h"
#include "winsys/com/apartment.h"
#include "winsys/dialogs/task_dialog.h"
#include "winsys/process/module_info.h"
#include "winsys/testing/dialog_testing.h"

namespace brindlex {
namespace {

class AboutPanelTest : public v8_helpers::testing::V8Test {
 protected:
  // The stored options are process-wide, so without this reset the next test would start with the
  // icon path or the credits of this one.
  void TearDown() override {
    SetAboutPanelOptions({});
    V8Test::TearDown();
  }
  // Reads the same version information as the panel, so the expectations hold whatever the test
  // executable is called.
  std::string Defaults() {
    return winsys::ExecutableNameText() + "\r\n" + winsys::ExecutableVersionText() + "\r\n";
  }
};

TEST_F(AboutPanelTest, MessageFromTheDefaultsAndTheStoredOptions) {
  struct Case {
    const char* description;
    std::function<void(base::Value::Dict&)> fill;
    std::function<std::string(const std::string& defaults)> message;
  } const cases[] = {
      {"nothing stored", [](base::Value::Dict&) {}, [](const std::string& d) { return d; }},
      {"credits only", [](base::Value::Dict& o) { o.Set(kAboutCreditsKey, "Thanks"); },
       [](const std::string& d) { return d + "Thanks\r\n"; }},
      {"a number as copyright is skipped",
       [](base::Value::Dict& o) {
         o.Set(kAboutCopyrightKey, 2026);
         o.Set(kAboutCreditsKey, "C");
       },
       [](const std::string& d) { return d + "C\r\n"; }},
      {"everything, in its order",
       [](base::Value::Dict& o) {
         // Set in the reverse of the display order, to show that the order comes from the panel
         // and not from the dictionary's filling.
         o.Set(kAboutCreditsKey, "Credits");
         o.Set(kAboutCopyrightKey, "(c) Us");
         o.Set(kAboutApplicationVersionKey, "2.0");
         o.Set(kAboutApplicationNameKey, "Editor");
       },
       [](const std::string&) { return std::string("Editor\r\n2.0\r\n(c) Us\r\nCredits\r\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    base::Value::Dict options;
    c.fill(options);
    // Replaces the whole dictionary, so no key of the previous case leaks into this one.
    SetAboutPanelOptions(std::move(options));
    const MessageBoxSettings settings = AboutPanelSettings();
    EXPECT_EQ(settings.message, c.message(Defaults()));
    EXPECT_EQ(settings.type, 1);
    EXPECT_TRUE(settings.buttons.empty());
    EXPECT_TRUE(settings.title.empty());
    EXPECT_FALSE(settings.id);
  }
}

TEST_F(AboutPanelTest, AMissingIconFileShowsNoIconAndTwoPanelsAreTwoBoxes) {
  base::Value::Dict options;
  options.Set(kAboutIconPathKey, "/nonexistent/icon.png");
  SetAboutPanelOptions(std::move(options));
  EXPECT_TRUE(AboutPanelSettings().icon.IsEmpty());

  winsys::ScopedComInitializer apartment;
  // Atomic because the answerer runs on the dialogs' threads while the test's thread polls the
  // count.
  std::atomic<int> shown{0};
  winsys::testing::SetTaskDialogAnswerer([&](const winsys::testing::TaskDialogRecord& record) {
    EXPECT_EQ(record.main_icon_id, winsys::TD_INFORMATION_ICON);
    // The only stored option is the icon path, which adds no text, so the content is just the two
    // default lines.
    EXPECT_EQ(record.content, base::UTF8ToUTF16(Defaults()));
    ++shown;
    return winsys::testing::TaskDialogAnswer{winsys::testing::TaskDialogAnswer::Action::kPress,
                                             winsys::IDOK};
  });
  ShowAboutPanel();
  ShowAboutPanel();
  EXPECT_TRUE(testing::RunUntil([this] { RunUntilIdle(); }, [&] { return shown.load() == 2; }));
  RunUntilIdle();
  // The answerer holds a reference to the local counter, so it must be removed before the test
  // returns.
  winsys::testing::SetTaskDialogAnswerer(nullptr);
}

}  // namespace
}  // namespace brindlex
