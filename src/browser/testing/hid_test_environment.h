// What the HID registry and chooser tests share: a command line, an in-memory session whose
// storage goes to a temporary folder, a fake HID manager, and device records.
#ifndef SRC_BROWSER_TESTING_HID_TEST_ENVIRONMENT_H_
#define SRC_BROWSER_TESTING_HID_TEST_ENVIRONMENT_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/path_service.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/thread_pool.h"
#include "engine/content/hid_manager.h"
#include "engine/content/testing/fake_hid_manager.h"
#include "src/browser/session_context.h"
#include "src/startup/runtime_path_provider.h"

namespace brindlex {

// Base fixture that gives each test a fresh command line, a running thread pool and one in-memory
// session. A test that needs switches calls SetUpWithSwitches() from its own SetUp() in place of
// the default, since the command line is in place before the session is made.
class HidTestEnvironment : public testing::Test {
 protected:
  void SetUp() override { SetUpWithSwitches({}); }

  void SetUpWithSwitches(const std::vector<std::string>& switches) {
    base::CommandLine::Reset();
    // Holds pointers into `switches`, whose strings must stay alive and unchanged until Init() has
    // read them.
    std::vector<const char*> argv = {"brindlex_browser_unittests"};
    for (const std::string& s : switches)
      argv.push_back(s.c_str());
    base::CommandLine::Init(static_cast<int>(argv.size()), argv.data());
    // Creates the folder only when there is none yet, so a further call would keep using the same
    // one.
    if (!temp_dir_.IsValid()) {
      ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    }
    // The override has to be in place before the session is made, or the session could look up the
    // real data folder.
    ASSERT_TRUE(base::PathService::Override(kPathKeySessionData, temp_dir_.GetPath()));
    base::ThreadPoolInstance::Create("HidTest");
    base::ThreadPoolInstance::Get()->Start();
    session_ = SessionContext::ForPartition("hid", /*in_memory=*/true, {});
  }

  // Undoes the setup in reverse. Sessions go first, while the pool and the path override they may
  // depend on still exist. After that session() must not be used, because its pointer is not
  // cleared.
  void TearDown() override {
    SessionContext::DestroyAll();
    base::ThreadPoolInstance::Set(nullptr);
    base::PathService::RemoveOverrideForTesting(kPathKeySessionData);
    base::CommandLine::Reset();
  }

  // A device that can be recognised again (serial number and product name) or not.
  static content::HidDeviceInfo Device(std::string guid,
                                       std::string physical_id = std::string(),
                                       std::string serial = std::string()) {
    // Vendor, product and name are the same for every record, so two devices differ only by guid,
    // physical id and serial number. Leaving out the serial gives the kind that cannot be
    // recognised again.
    content::HidDeviceInfo device;
    device.guid = std::move(guid);
    device.physical_device_id = std::move(physical_id);
    device.vendor_id = 0x1234;
    device.product_id = 0xabcd;
    device.product_name = "Pad";
    device.serial_number = std::move(serial);
    device.collections.push_back({/*usage_page=*/0x01, /*usage=*/0x05});
    return device;
  }

  SessionContext* session() const { return session_; }
  content::FakeHidManager& manager() { return manager_; }

 private:
  // Declared first so that it is destroyed last, after the fake manager and the temporary folder.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir temp_dir_;
  content::FakeHidManager manager_;
  // Not owned: DestroyAll() in TearDown() ends the session's life.
  SessionContext* session_ = nullptr;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_TESTING_HID_TEST_ENVIRONMENT_H_
