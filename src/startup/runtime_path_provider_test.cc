/*
 * Runs the provider through the real path service, with a temporary folder in place of the roaming
 * application data. SetUp() registers the engine's provider and this one, then overrides the
 * roaming key, so that user data resolves to config/PathTestApp under the temporary folder. The
 * application's name and the path overrides would outlive a single test, so the fixture puts them
 * back. The tests change the name, the roaming folder or the user-data folder and look at which
 * answers move, which fail and which leave a folder behind.
 */
#include "src/startup/runtime_path_provider.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/base/base_paths.h"
#include "engine/base/environment.h"
#include "engine/base/files.h"
#include "engine/base/path_service.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/content/embedder_paths.h"
#include "src/startup/application_info.h"
#include "src/startup/crash_reporter_client.h"

namespace brindlex {
namespace {

constexpr char kAppName[] = "PathTestApp";

class RuntimePathProviderTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    roaming_ = temp_dir_.GetPath().Append("config");
    ASSERT_TRUE(base::CreateDirectory(roaming_));
    saved_name_ = ApplicationNameOverride();
    ApplicationNameOverride() = kAppName;
    content::RegisterEmbedderPathProvider();
    RegisterRuntimePathProvider();
    // Overriding also forgets every cached answer, among them those of earlier tests.
    roaming_override_.emplace(base::DIR_ROAMING_APP_DATA, roaming_);
  }
  void TearDown() override {
    // The override goes while the temporary folder it points into still exists; that folder is
    // removed later, with the fixture's members.
    roaming_override_.reset();
    ApplicationNameOverride() = saved_name_;
  }

  static std::optional<base::FilePath> Get(int key) {
    base::FilePath path;
    if (!base::PathService::Get(key, &path))
      return std::nullopt;
    return path;
  }

  base::FilePath AppFolder() const { return roaming_.Append(kAppName); }

  base::ScopedTempDir temp_dir_;
  base::FilePath roaming_;
  std::optional<base::ScopedPathOverride> roaming_override_;
  std::string saved_name_;
};

TEST_F(RuntimePathProviderTest, KeysAndTheFoldersTheyMake) {
  struct Case {
    int key;
    std::string relative;  // to the application's folder
  } cases[] = {
      {kPathKeyLogs, "logs"},           {kPathKeyRecentDocuments, "Recent"},
      {kPathKeyCrashDumps, "Minidump"}, {content::DIR_APP_DICTIONARIES, "Dictionaries"},
      {kPathKeyApplicationCache, ""},   {content::DIR_USER_DATA, ""},
      {kPathKeySessionData, ""},        {content::DIR_LOGS, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const base::FilePath expected =
        c.relative.empty() ? AppFolder() : AppFolder().Append(c.relative);
    // The rows with an empty relative path share the application's folder, which the earlier rows
    // have already made, so a check that it is missing would fail for them.
    if (!c.relative.empty()) {
      EXPECT_FALSE(base::PathExists(expected)) << "made before it was asked for";
    }
    EXPECT_EQ(Get(c.key), expected);
    EXPECT_TRUE(base::DirectoryExists(expected));
  }
  // The range's end and the keys between the engine's are not the provider's.
  base::FilePath unused;
  // These calls go past the path service, where another provider could answer: DIR_LOGS resolves
  // in the table above, yet is refused here.
  EXPECT_FALSE(RuntimePathProvider(kRuntimePathEnd, &unused));
  EXPECT_FALSE(RuntimePathProvider(1002, &unused));
  EXPECT_FALSE(RuntimePathProvider(content::DIR_LOGS, &unused)) << "the engine's answer";
}

TEST_F(RuntimePathProviderTest, SessionDataIsNotMadeByItsOwnKey) {
  const base::FilePath user_data = temp_dir_.GetPath().Append("not-made");
  // With creation off, the folder stays missing, so a path that comes back while nothing exists on
  // disk proves that this key skips the provider's create step.
  base::ScopedPathOverride override(content::DIR_USER_DATA, user_data, /*is_absolute=*/true,
                                    /*create=*/false);
  ASSERT_TRUE(override.IsOverridden());
  EXPECT_EQ(Get(kPathKeySessionData), user_data);
  EXPECT_FALSE(base::PathExists(user_data));
}

TEST_F(RuntimePathProviderTest, UserDataOverrideMovesEverythingButTheCache) {
  const base::FilePath user_data = temp_dir_.GetPath().Append("moved");
  base::ScopedPathOverride override(content::DIR_USER_DATA, user_data);
  ASSERT_TRUE(override.IsOverridden());
  EXPECT_EQ(Get(kPathKeyLogs), user_data.Append("logs"));
  EXPECT_EQ(Get(kPathKeySessionData), user_data);
  EXPECT_EQ(Get(kPathKeyCrashDumps), user_data.Append("Minidump"));
  EXPECT_EQ(Get(content::DIR_APP_DICTIONARIES), user_data.Append("Dictionaries"));
  EXPECT_EQ(Get(kPathKeyRecentDocuments), user_data.Append("Recent"));
  EXPECT_EQ(Get(kPathKeyApplicationCache), AppFolder());
}

TEST_F(RuntimePathProviderTest, NamesThatLeaveTheRoamingFolderNameNothing) {
  // The name a/./b would stay inside the roaming folder, but it is refused as well, because a
  // single . or .. component is enough.
  for (const char* name : {"", ".", "..", "../elsewhere", "a/../../b", "/absolute", "a/./b"}) {
    SCOPED_TRACE(name);
    ApplicationNameOverride() = name;
    // ApplicationNameGet() falls back to the executable's name for an empty override.
    if (std::string_view(name).empty())
      continue;
    roaming_override_.emplace(base::DIR_ROAMING_APP_DATA, roaming_);  // forgets cached answers
    EXPECT_EQ(Get(kPathKeyApplicationCache), std::nullopt);
    EXPECT_EQ(Get(content::DIR_USER_DATA), std::nullopt);
    EXPECT_EQ(Get(kPathKeySessionData), std::nullopt);
    EXPECT_EQ(Get(kPathKeyLogs), std::nullopt);
  }
  ApplicationNameOverride() = "@scope/app";
  roaming_override_.emplace(base::DIR_ROAMING_APP_DATA, roaming_);
  EXPECT_EQ(Get(content::DIR_USER_DATA), roaming_.Append("@scope/app"));
}

TEST_F(RuntimePathProviderTest, FolderThatCannotBeMadeGetsNoAnswer) {
  const base::FilePath file = temp_dir_.GetPath().Append("a-file");
  ASSERT_TRUE(base::WriteFile(file, "x"));
  // Creation is off because a regular file already has this path. The provider then cannot make
  // PathTestApp below a file, and the crash-dumps key fails with it, since its base is the user
  // data.
  roaming_override_.emplace(base::DIR_ROAMING_APP_DATA, file, /*is_absolute=*/true,
                            /*create=*/false);
  EXPECT_EQ(Get(content::DIR_USER_DATA), std::nullopt);
  EXPECT_EQ(Get(kPathKeyCrashDumps), std::nullopt);
}

TEST_F(RuntimePathProviderTest, CrashDumpsVariableTakesPrecedence) {
  const base::FilePath dumps = temp_dir_.GetPath().Append("dumps");
  base::ScopedEnvironmentVariableOverride variable(kCrashDumpsDirectoryVariable, dumps.value());
  CrashClientInit();
  EXPECT_EQ(Get(kPathKeyCrashDumps), dumps);
  // The variable is still set here, so the next answer shows that it is not read at query time.
  // Removing the override also keeps it from reaching later tests.
  base::PathService::RemoveOverrideForTesting(kPathKeyCrashDumps);
  EXPECT_EQ(Get(kPathKeyCrashDumps), AppFolder().Append("Minidump"));
}

}  // namespace
}  // namespace brindlex
