#include "src/platform_win/login_items.h"

#include <gtest/gtest.h>

#include "engine/base/base_paths.h"
#include "engine/base/path_service.h"
#include "engine/base/utf_string_conversions.h"
#include "src/platform_win/application_identity.h"
#include "src/platform_win/registry_key.h"
#include "winsys/testing/registry_testing.h"

namespace brindlex {
namespace {

class LoginItemsTest : public testing::Test {
 protected:
  void SetUp() override { winsys::testing::ResetRegistry(); }
  void TearDown() override {
    // Runs even after a failed ASSERT, so a test that made the machine hive writable cannot leave
    // it so for the next one.
    winsys::testing::SetMachineHiveWritable(false);
    winsys::testing::ResetRegistry();
  }

  // Uses the same lookup as the code under test, so the expected path fits whatever the test
  // binary is called. The check is an EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  static std::u16string Executable() {
    base::FilePath path;
    EXPECT_TRUE(base::PathService::Get(base::FILE_EXE, &path));
    return base::UTF8ToUTF16(path.value());
  }

  // False when the key is missing as well as when only the value is. Opening for query creates
  // nothing, so the check does not alter what it looks at.
  static bool HasValue(std::u16string_view path, std::u16string_view name) {
    RegistryKey key;
    return key.Open(winsys::HKEY_CURRENT_USER, path, winsys::KEY_QUERY_VALUE) ==
               winsys::ERROR_SUCCESS &&
           key.HasValue(name);
  }

  // Name, path and arguments stay empty, which selects the application user model id as value name
  // and the running executable as program.
  static LoginItemSettings AtLogin(bool open, bool enabled = true) {
    LoginItemSettings settings;
    settings.open_at_login = open;
    settings.enabled = enabled;
    return settings;
  }
};

// Takes one entry through disabled, enabled and removed. Each step starts from the registry the
// previous one left, so their order matters.
TEST_F(LoginItemsTest, ALoginItemIsWrittenDisabledEnabledAndRemoved) {
  const std::u16string name = GetApplicationUserModelId();
  ApplyStartupRegistration(AtLogin(true, /*enabled=*/false));
  EXPECT_TRUE(HasValue(kRunKey, name));
  RegistryKey approval;
  ASSERT_EQ(approval.Open(winsys::HKEY_CURRENT_USER, kStartupApprovedKey, winsys::KEY_QUERY_VALUE),
            winsys::ERROR_SUCCESS);
  winsys::DWORD type = 0;
  std::vector<uint8_t> marker;
  // The limit of 64 bytes leaves room beyond the 12-byte marker, so extra bytes would show up in
  // the comparison below.
  ASSERT_TRUE(approval.ReadBytes(name, 64, &type, &marker));
  EXPECT_EQ(type, winsys::REG_BINARY);
  EXPECT_EQ(marker, std::vector<uint8_t>(std::begin(kDisabledApprovalMarker),
                                         std::end(kDisabledApprovalMarker)));

  LoginItemSettings read = ReadStartupRegistration(LoginItemSettings());
  // The entry is registered but disabled, so open_at_login is true while the program will not
  // launch.
  EXPECT_TRUE(read.open_at_login);
  EXPECT_FALSE(read.executable_will_launch_at_login);
  ASSERT_EQ(read.launch_items.size(), 1u);
  EXPECT_EQ(read.launch_items[0],
            (LaunchEntry{name, Executable(), std::u16string(kUserHiveScope), {}, false}));

  ApplyStartupRegistration(AtLogin(true));
  // Enabling removes the marker written before, and the missing value then reads as enabled.
  EXPECT_FALSE(HasValue(kStartupApprovedKey, name));
  read = ReadStartupRegistration(LoginItemSettings());
  EXPECT_TRUE(read.executable_will_launch_at_login);

  ApplyStartupRegistration(AtLogin(false));
  EXPECT_FALSE(HasValue(kRunKey, name));
  EXPECT_FALSE(HasValue(kStartupApprovedKey, name));
  read = ReadStartupRegistration(LoginItemSettings());
  EXPECT_FALSE(read.open_at_login);
  EXPECT_TRUE(read.launch_items.empty());
}

// Uses a path and an argument with spaces, so the round trip fails if quoting and splitting do not
// match.
TEST_F(LoginItemsTest, ANamedItemWithArgumentsReadsBackUnderItsName) {
  LoginItemSettings settings = AtLogin(true);
  settings.name = u"Editor helper";
  settings.path = u"/opt/My Editor/editor";
  settings.args = {u"--hidden", u"two words"};
  ApplyStartupRegistration(settings);
  RegistryKey run;
  ASSERT_EQ(run.Open(winsys::HKEY_CURRENT_USER, kRunKey, winsys::KEY_QUERY_VALUE),
            winsys::ERROR_SUCCESS);
  std::u16string command;
  ASSERT_TRUE(run.ReadText(u"Editor helper", &command));
  // Quoted where needed, so the system starts the program the path names.
  EXPECT_EQ(command, u"\"/opt/My Editor/editor\" --hidden \"two words\"");

  const LoginItemSettings read = ReadStartupRegistration(settings);
  EXPECT_TRUE(read.open_at_login);
  ASSERT_EQ(read.launch_items.size(), 1u);
  // The path comes back without quotes, since launch entries are made from the split command.
  EXPECT_EQ(read.launch_items[0].path, u"/opt/My Editor/editor");
  EXPECT_EQ(read.launch_items[0].args, (std::vector<std::u16string>{u"--hidden", u"two words"}));
  // Other arguments are another command.
  settings.args = {u"--hidden"};
  // The stored command still ends in "two words", so the shorter one built from the new arguments
  // is not equal to it.
  EXPECT_FALSE(ReadStartupRegistration(settings).open_at_login);
}

// Three entries exist across the hives. Two start this program and are listed, although their
// names differ.
TEST_F(LoginItemsTest, EntriesOfBothHivesAreListedForThisProgramOnly) {
  const std::u16string name = GetApplicationUserModelId();
  // Lets the test plant machine entries. It is switched off again before the code under test runs,
  // which therefore has to manage with a machine hive it can only read.
  winsys::testing::SetMachineHiveWritable(true);
  RegistryKey machine_run;
  ASSERT_EQ(machine_run.Create(winsys::HKEY_LOCAL_MACHINE, kRunKey, winsys::KEY_ALL_ACCESS),
            winsys::ERROR_SUCCESS);
  machine_run.WriteText(u"For everyone", Executable() + u" --all");
  // Names another program, so the path comparison has to leave it out.
  machine_run.WriteText(u"Someone else", u"/usr/bin/other --all");
  RegistryKey approval;
  ASSERT_EQ(
      approval.Create(winsys::HKEY_LOCAL_MACHINE, kStartupApprovedKey, winsys::KEY_ALL_ACCESS),
      winsys::ERROR_SUCCESS);
  // The enabled pattern, then bytes after its zero that do not count.
  approval.WriteBytes(u"For everyone", winsys::REG_BINARY, {2, 0, 9, 9});
  winsys::testing::SetMachineHiveWritable(false);
  // The user's own entry is disabled while the machine's is enabled, so a mix-up of the two
  // approval keys would show.
  ApplyStartupRegistration(AtLogin(true, /*enabled=*/false));

  const LoginItemSettings read = ReadStartupRegistration(LoginItemSettings());
  ASSERT_EQ(read.launch_items.size(), 2u);
  EXPECT_EQ(read.launch_items[0].name, name);
  EXPECT_FALSE(read.launch_items[0].enabled);
  EXPECT_EQ(
      read.launch_items[1],
      (LaunchEntry{
          u"For everyone", Executable(), std::u16string(kMachineHiveScope), {u"--all"}, true}));
  // One enabled entry is enough, even though the user's own is disabled.
  EXPECT_TRUE(read.executable_will_launch_at_login);
}

}  // namespace
}  // namespace brindlex
