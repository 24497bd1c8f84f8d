/*
 * Checks the registry model purely through its functions: a test makes keys in empty hives, acts
 * on them through handles and compares the status codes, sizes and texts that come back. The hives
 * belong to the whole process, so the fixture empties them around each test and locks the
 * machine's hive again. WriteText and ReadText carry most of the traffic; ReadText opens its own
 * handle by path, so it also proves that a key can be found again apart from the handle that wrote
 * it.
 */
#include "winsys/registry/registry.h"

#include <string>

#include "gtest/gtest.h"
#include "winsys/testing/registry_testing.h"

namespace winsys {
namespace {

// No test writes this text, so a failed read cannot be mistaken for a stored value, not even an
// empty one.
constexpr char16_t kMissing[] = u"<missing>";

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::ResetRegistry(); }
  // Runs even when a failed ASSERT has left a test early, so a hive left writable does not leak
  // into the next test.
  void TearDown() override {
    testing::SetMachineHiveWritable(false);
    testing::ResetRegistry();
  }

  // The size includes the terminating NUL: "2" is written as 4 bytes.
  static LSTATUS WriteText(HKEY key, std::u16string_view name, std::u16string_view text) {
    const std::vector<uint8_t> data = RegStringData(text);
    return RegSetValueExW(key, name, REG_SZ, data.data(), static_cast<DWORD>(data.size()));
  }

  // The text under `name` of the key at `path`, or kMissing.
  static std::u16string ReadText(HKEY root, std::u16string_view path, std::u16string_view name) {
    // Starts null so that the close below never gets an uninitialised handle when the open fails.
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(root, path, KEY_QUERY_VALUE, &key);
    // Room for 255 characters and the NUL; a longer value gives ERROR_MORE_DATA and so reads as
    // kMissing.
    uint8_t data[512];
    DWORD size = sizeof(data);
    DWORD type = REG_NONE;
    if (status == ERROR_SUCCESS)
      status = RegQueryValueExW(key, name, &type, data, &size);
    // Closed before the status is looked at, so a failed query does not leak the handle.
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
      return kMissing;
    return RegStringFromData(data, size);
  }
};

TEST_F(RegistryTest, KeysAreMadeOnTheWayAndFoundWithoutRegardToCase) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Brindlex Test\\Deep", KEY_ALL_ACCESS,
                            &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  ASSERT_EQ(WriteText(key, u"", u"default text"), ERROR_SUCCESS);
  ASSERT_EQ(WriteText(key, u"Second", u"two"), ERROR_SUCCESS);
  ASSERT_EQ(WriteText(key, u"second", u"2"), ERROR_SUCCESS);

  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, u"SOFTWARE\\brindlex test\\deep", u""), u"default text");
  // The second write replaced the value and kept the name it was made with.
  std::u16string name;
  DWORD size = 0;
  // The unnamed value was written first and holds index 0, so "Second" is at index 1. With no data
  // buffer the call gives just the size.
  ASSERT_EQ(RegEnumValueW(key, 1, &name, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(name, u"Second");
  EXPECT_EQ(size, RegStringData(u"2").size());
  // Index 2 would exist only if "second" had been stored as a value of its own.
  EXPECT_EQ(RegEnumValueW(key, 2, &name, nullptr, nullptr, &size), ERROR_NO_MORE_ITEMS);

  // A buffer too small is told the size; no value of that name is not found.
  uint8_t small[2];
  // The size goes in and out, so it must be set to the buffer's size again after the calls above.
  // The text needs 26 bytes (12 characters and the NUL) and only 2 are offered.
  size = sizeof(small);
  EXPECT_EQ(RegQueryValueExW(key, u"", nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, RegStringData(u"default text").size());
  EXPECT_EQ(RegQueryValueExW(key, u"third", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

  HKEY again = nullptr;
  // KEY_READ includes the right to list sub-keys but not KEY_SET_VALUE; both checks below depend
  // on that.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"software\\BRINDLEX TEST", KEY_READ, &again,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  std::u16string sub_key;
  ASSERT_EQ(RegEnumKeyExW(again, 0, &sub_key), ERROR_SUCCESS);
  EXPECT_EQ(sub_key, u"Deep");
  // Opened for reading only.
  EXPECT_EQ(WriteText(again, u"x", u"y"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(again), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, PathsWithEmptyNamesAreRefusedAndDotsAreNames) {
  HKEY key = nullptr;
  // One path each for a leading, a trailing and a doubled separator.
  for (std::u16string_view path : {u"\\Software", u"Software\\", u"Software\\\\Classes"}) {
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS, &key), ERROR_BAD_PATHNAME);
    EXPECT_EQ(key, nullptr);
  }
  // One character over kMaxKeyNameLength.
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, std::u16string(256, u'k'), KEY_ALL_ACCESS, &key),
            ERROR_BAD_PATHNAME);
  // ".." names a key of that name below, never the key above.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"A\\..", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  ASSERT_EQ(WriteText(key, u"v", u"below"), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, u"A\\..", u"v"), u"below");
  // The value would be here, in the hive's root key, if ".." had led up from A.
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, u"", u"v"), kMissing);
}

TEST_F(RegistryTest, TheClassesRootShowsTheUsersClassesOverTheMachinesAndIsReadOnly) {
  HKEY key = nullptr;
  // A standard user cannot write the machine's hive.
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Classes\\both", KEY_ALL_ACCESS, &key),
            ERROR_ACCESS_DENIED);
  testing::SetMachineHiveWritable(true);
  for (std::u16string_view scheme : {u"both", u"machine-only"}) {
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Classes\\" + std::u16string(scheme),
                              KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    WriteText(key, u"", u"machine");
    RegCloseKey(key);
  }
  testing::SetMachineHiveWritable(false);
  // Spelled in other letters than the machine's "both", so the merged view has to match the two
  // without regard to case.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Classes\\BOTH", KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  WriteText(key, u"", u"user");
  RegCloseKey(key);

  EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, u"both", u""), u"user");
  // The user's hive has no such key, so the lookup goes on to the machine's.
  EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, u"machine-only", u""), u"machine");
  EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, u"neither", u""), kMissing);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"both", KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
  // Only read access is asked for, so it is the making of a key that is refused here.
  EXPECT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"new", KEY_READ, &key), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, DeletingKeysLeavesTheirHandlesAnsweringThatTheKeyIsGone) {
  HKEY scheme = nullptr;
  HKEY command = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"S", KEY_ALL_ACCESS, &scheme), ERROR_SUCCESS);
  // The path is relative to `scheme`, so this makes three keys below S.
  ASSERT_EQ(RegCreateKeyExW(scheme, u"shell\\open\\command", KEY_ALL_ACCESS, &command),
            ERROR_SUCCESS);
  WriteText(command, u"", u"run");
  WriteText(scheme, u"marker", u"");

  // "shell" still has the sub-key "open", which only the tree deletion below may take along.
  EXPECT_EQ(RegDeleteKeyW(scheme, u"shell"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(scheme, u"missing"), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegDeleteTreeW(scheme, u"shell"), ERROR_SUCCESS);
  // The handle is still open, but its key went with "shell", two levels above it.
  EXPECT_EQ(WriteText(command, u"", u"again"), ERROR_KEY_DELETED);
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, u"S\\shell", u""), kMissing);

  // Starting from 9 shows that the call really writes both counts.
  DWORD sub_keys = 9;
  DWORD values = 9;
  ASSERT_EQ(RegQueryInfoKeyW(scheme, &sub_keys, &values), ERROR_SUCCESS);
  EXPECT_EQ(sub_keys, 0u);
  // The marker survives: deleting a named sub-tree leaves the values of the key above it alone.
  EXPECT_EQ(values, 1u);
  EXPECT_EQ(RegDeleteValueW(scheme, u"MARKER"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(scheme, u"marker"), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"S"), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryInfoKeyW(scheme, &sub_keys, &values), ERROR_KEY_DELETED);
  RegCloseKey(command);
  RegCloseKey(scheme);
  // Closing changes the answer from a deleted key to an unknown handle.
  EXPECT_EQ(RegQueryInfoKeyW(scheme, &sub_keys, &values), ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace winsys
