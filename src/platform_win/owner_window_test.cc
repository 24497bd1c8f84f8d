/*
 * Follows one window from creation to destruction and checks the owner handle at both ends. In
 * between, a real open-dialog call goes through a test answerer that records its owner, which
 * shows that the dialog code passes on the same handle as OwnerWindowHandle().
 */
#include "src/platform_win/owner_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/ui/testing/screen_test_api.h"
#include "src/platform_win/file_dialog.h"
#include "src/ui/host_window.h"
#include "winsys/com/apartment.h"
#include "winsys/testing/dialog_testing.h"
#include "winsys/testing/window_test_api.h"

namespace brindlex {
namespace {

class OwnerWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The test's answerer captures a local of the test body by reference, so it must not outlive
    // the test.
    winsys::testing::SetFileDialogAnswerer(nullptr);
    display::ScreenTestApi::Reset();
    winsys::testing::ResetWindowSystemForTesting();
  }

  std::unique_ptr<HostWindow> MakeWindow() {
    base::Value::Dict dict;
    dict.Set(kOptionShow, false);
    WindowOptions options(std::move(dict));
    std::unique_ptr<HostWindow> window = CreateHostWindow(options, nullptr);
    HostWindowInitFromOptions(window.get(), options);
    return window;
  }

  // As a fixture member it is built before the test body and destroyed after TearDown(), so COM
  // stays initialized on this thread throughout.
  winsys::ScopedComInitializer main_thread_apartment_;
};

TEST_F(OwnerWindowTest, ADialogIsOwnedByItsWindowWhileTheWindowLives) {
  EXPECT_EQ(OwnerWindowHandle(nullptr), nullptr);

  std::unique_ptr<HostWindow> window = MakeWindow();
  const winsys::HWND hwnd = window->GetWindowHandle();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(OwnerWindowHandle(window.get()), hwnd);

  winsys::HWND dialog_owner = nullptr;
  winsys::testing::SetFileDialogAnswerer([&](const winsys::testing::FileDialogRecord& record) {
    dialog_owner = record.owner;
    // A default answer picks no file, so the call below returns false; only the recorded owner
    // matters.
    return winsys::testing::FileDialogAnswer();
  });
  FileDialogSettings settings;
  settings.parent_window = window.get();
  std::vector<base::FilePath> paths;
  EXPECT_FALSE(ShowOpenDialogSync(settings, &paths));
  EXPECT_EQ(dialog_owner, hwnd);

  // Once its system window is destroyed, a dialog for the window is unowned.
  window->CloseWindowNow();
  EXPECT_EQ(OwnerWindowHandle(window.get()), nullptr);
}

}  // namespace
}  // namespace brindlex
