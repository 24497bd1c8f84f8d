/*
 * Checks two sides of TaskDialogIndirect: that a WM_CLOSE from another thread ends a waiting
 * dialog, and that bad configurations are refused with the outputs cleared.
 */
#include "winsys/dialogs/task_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "winsys/testing/dialog_testing.h"

namespace winsys {
namespace {

// WM_CLOSE sent from another thread ends the dialog's modal loop as a dismissal; the dialog's
// window is gone when the call returns.
TEST(TaskDialogTest, CloseFromAnotherThreadDismissesTheDialog) {
  std::atomic<HWND> window{nullptr};
  std::atomic<int> created{0};
  testing::SetTaskDialogAnswerer([&](const testing::TaskDialogRecord& record) {
    // Runs on the dialog's thread and publishes the window to the test's thread, hence the atomic.
    window = record.window;
    return testing::TaskDialogAnswer{testing::TaskDialogAnswer::Action::kWaitForClose};
  });
  TASKDIALOGCONFIG config;
  config.size = kTaskDialogConfigSize;
  config.flags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.callback = [](HWND, UINT notification, WPARAM, LPARAM, LONG_PTR data) -> HRESULT {
    if (notification == TDN_CREATED)
      ++*reinterpret_cast<std::atomic<int>*>(data);
    return S_OK;
  };
  config.callback_data = reinterpret_cast<LONG_PTR>(&created);
  int pressed = 0;
  std::thread dialog(
      [&] { EXPECT_EQ(TaskDialogIndirect(&config, &pressed, nullptr, nullptr), S_OK); });
  while (!window.load())
    std::this_thread::yield();
  EXPECT_TRUE(IsWindow(window.load()));
  // May arrive before the dialog's thread starts waiting; the ending is remembered, so the loop
  // returns either way.
  SendMessage(window.load(), WM_CLOSE, 0, 0);
  dialog.join();
  EXPECT_EQ(pressed, IDCANCEL);
  EXPECT_EQ(created.load(), 1);
  EXPECT_FALSE(IsWindow(window.load()));
  // The answerer captures this test's locals by reference and must not outlive them.
  testing::SetTaskDialogAnswerer(nullptr);
}

TEST(TaskDialogTest, AConfigurationOfTheWrongSizeIsRefused) {
  TASKDIALOGCONFIG config;
  config.size = 12;
  // Starts non-zero to show that a refused call still resets it.
  int pressed = 5;
  EXPECT_EQ(TaskDialogIndirect(&config, &pressed, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(pressed, 0);
  EXPECT_EQ(TaskDialogIndirect(nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
}

}  // namespace
}  // namespace winsys
