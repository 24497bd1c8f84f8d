/*
 * Checks the lookup order, the caching, the overrides and the base provider's answers. Two fake
 * providers with overlapping keys show by their paths which of them answered, and a counter shows
 * whether the older one was asked at all. The service is process-wide, so the fixture resets it
 * before and after each test. The tests of the base folders build on the same fixture but turn the
 * cache off, because they change environment variables between lookups of the same key.
 */
#include "engine/base/path_service.h"

#include <string>

#include "engine/base/base_paths.h"
#include "engine/base/environment.h"
#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/xdg_util.h"
#include "gtest/gtest.h"

namespace base {
namespace {

constexpr int kTestKeyStart = 50000;
constexpr int kOwnKey = 50000;
constexpr int kSharedKey = 50001;
constexpr int kDerivedKey = 50002;
constexpr int kTestKeyEnd = 50003;

int g_older_calls = 0;

bool OlderProvider(int key, FilePath* result) {
  // Counted before the key is looked at, so a request that is declined counts too.
  ++g_older_calls;
  if (key == kOwnKey || key == kSharedKey) {
    *result = FilePath("/older").Append(std::to_string(key));
    return true;
  }
  return false;
}

// Declines kOwnKey, so that key falls through to the older provider although this one is asked
// first.
bool NewerProvider(int key, FilePath* result) {
  if (key == kSharedKey) {
    *result = FilePath("/newer");
    return true;
  }
  // Builds on another key, as embedder providers do: the lock must allow it.
  if (key == kDerivedKey) {
    FilePath base;
    if (!PathService::Get(kOwnKey, &base))
      return false;
    *result = base.Append("derived");
    return true;
  }
  // Answers a key of the layer below, outside its own range.
  if (key == DIR_USER_MUSIC) {
    *result = FilePath("/newer-music");
    return true;
  }
  return false;
}

class PathServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    PathService::ResetForTesting();
    g_older_calls = 0;
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
  }
  void TearDown() override { PathService::ResetForTesting(); }

  ScopedTempDir temp_dir_;
};

TEST_F(PathServiceTest, OverrideThenProvidersNewestFirstThenBase) {
  PathService::RegisterProvider(OlderProvider, kTestKeyStart, kTestKeyEnd);
  PathService::RegisterProvider(NewerProvider, kTestKeyStart, kTestKeyEnd);

  FilePath path;
  ASSERT_TRUE(PathService::Get(kOwnKey, &path));
  EXPECT_EQ(path.value(), "/older/50000");
  ASSERT_TRUE(PathService::Get(kSharedKey, &path));
  EXPECT_EQ(path.value(), "/newer");
  // The newer provider answers this by asking the service for kOwnKey under the same lock. It
  // declines that key itself, the older one gives "/older/50000", and "derived" is appended.
  ASSERT_TRUE(PathService::Get(kDerivedKey, &path));
  EXPECT_EQ(path.value(), "/older/50000/derived");
  ASSERT_TRUE(PathService::Get(DIR_USER_MUSIC, &path));
  EXPECT_EQ(path.value(), "/newer-music");
  EXPECT_FALSE(PathService::Get(kTestKeyEnd, &path));

  ASSERT_TRUE(PathService::Override(kSharedKey, temp_dir_.GetPath()));
  ASSERT_TRUE(PathService::Get(kSharedKey, &path));
  EXPECT_EQ(path, MakeAbsoluteFilePath(temp_dir_.GetPath()));
  EXPECT_TRUE(PathService::IsOverriddenForTesting(kSharedKey));
  EXPECT_TRUE(PathService::RemoveOverrideForTesting(kSharedKey));
  ASSERT_TRUE(PathService::Get(kSharedKey, &path));
  EXPECT_EQ(path.value(), "/newer");
}

TEST_F(PathServiceTest, AnswersAreCachedUntilAnOverride) {
  PathService::RegisterProvider(OlderProvider, kTestKeyStart, kTestKeyEnd);
  FilePath path;
  ASSERT_TRUE(PathService::Get(kOwnKey, &path));
  ASSERT_TRUE(PathService::Get(kOwnKey, &path));
  // Two lookups, one request: the second answer came from the cache.
  EXPECT_EQ(g_older_calls, 1);

  // A derived key must follow an override of the key it was built from.
  PathService::RegisterProvider(NewerProvider, kTestKeyStart, kTestKeyEnd);
  // Puts the derived path in the cache; the override of kOwnKey below must drop it although it is
  // stored under another key.
  ASSERT_TRUE(PathService::Get(kDerivedKey, &path));
  EXPECT_EQ(path.value(), "/older/50000/derived");
  ASSERT_TRUE(PathService::Override(kOwnKey, temp_dir_.GetPath()));
  ASSERT_TRUE(PathService::Get(kDerivedKey, &path));
  EXPECT_EQ(path, MakeAbsoluteFilePath(temp_dir_.GetPath()).Append("derived"));

  PathService::DisableCache();
  // The lookups above have raised the counter. With the cache off, both of the next ones reach the
  // providers, and the newer one answers before the older is asked.
  g_older_calls = 0;
  ASSERT_TRUE(PathService::Get(kSharedKey, &path));
  ASSERT_TRUE(PathService::Get(kSharedKey, &path));
  EXPECT_EQ(g_older_calls, 0) << "the newer provider answers first";
}

TEST_F(PathServiceTest, OverrideCreatesAndResolves) {
  const FilePath wanted = temp_dir_.GetPath().Append("made/here");
  ASSERT_TRUE(PathService::Override(kOwnKey, wanted));
  EXPECT_TRUE(DirectoryExists(wanted));
  FilePath path;
  ASSERT_TRUE(PathService::Get(kOwnKey, &path));
  EXPECT_TRUE(path.IsAbsolute());
  EXPECT_EQ(path, MakeAbsoluteFilePath(wanted));

  // A relative override is resolved against the current directory at the time of the call.
  FilePath current;
  ASSERT_TRUE(GetCurrentDirectory(&current));
  ASSERT_TRUE(SetCurrentDirectory(temp_dir_.GetPath()));
  // EXPECT rather than ASSERT, since an early return here would leave the process in the temporary
  // folder for the tests that follow.
  EXPECT_TRUE(PathService::OverrideAndCreateIfNeeded(kSharedKey, FilePath("relative/dir"),
                                                     /*is_absolute=*/false, /*create=*/true));
  // Going back before the lookup shows that the path was resolved when it was set, not when it was
  // read.
  ASSERT_TRUE(SetCurrentDirectory(current));
  ASSERT_TRUE(PathService::Get(kSharedKey, &path));
  EXPECT_EQ(path, MakeAbsoluteFilePath(temp_dir_.GetPath()).Append("relative/dir"));

  const FilePath missing = temp_dir_.GetPath().Append("missing");
  // With no folder and no creation the path cannot be resolved, and the key must stay without an
  // override.
  EXPECT_FALSE(PathService::OverrideAndCreateIfNeeded(kDerivedKey, missing, false, false));
  EXPECT_FALSE(PathService::IsOverriddenForTesting(kDerivedKey));
  // A plain file stands where a parent folder is needed, so creating "file/below" fails.
  ASSERT_TRUE(WriteFile(temp_dir_.GetPath().Append("file"), ""));
  EXPECT_FALSE(PathService::Override(kDerivedKey, temp_dir_.GetPath().Append("file/below")));
  EXPECT_FALSE(PathService::Override(kDerivedKey, FilePath()));
  EXPECT_FALSE(PathService::Override(DIR_CURRENT, temp_dir_.GetPath()));
}

TEST_F(PathServiceTest, ScopedOverrideRestores) {
  FilePath path;
  {
    ScopedPathOverride scoped(kOwnKey);
    ASSERT_TRUE(scoped.IsOverridden());
    ASSERT_TRUE(PathService::Get(kOwnKey, &path));
    EXPECT_TRUE(DirectoryExists(path));
    {
      // Remembers the outer scope's folder as the earlier override. Its own path was given by the
      // caller, so the end of this scope restores the outer folder and deletes nothing.
      ScopedPathOverride inner(kOwnKey, temp_dir_.GetPath());
      FilePath inner_path;
      ASSERT_TRUE(PathService::Get(kOwnKey, &inner_path));
      EXPECT_EQ(inner_path, MakeAbsoluteFilePath(temp_dir_.GetPath()));
    }
    FilePath restored;
    ASSERT_TRUE(PathService::Get(kOwnKey, &restored));
    EXPECT_EQ(restored, path);
  }
  EXPECT_FALSE(DirectoryExists(path)) << "the scoped temporary folder is deleted";
  EXPECT_FALSE(PathService::IsOverriddenForTesting(kOwnKey));
}

// The base provider, with the XDG variables pointing into a temporary folder.
class BasePathsTest : public PathServiceTest {
 protected:
  void SetUp() override {
    PathServiceTest::SetUp();
    // Has to follow the base SetUp(), whose reset turns the cache back on.
    PathService::DisableCache();
    home_ = temp_dir_.GetPath().Append("home");
    ASSERT_TRUE(CreateDirectory(home_));
  }

  FilePath Get(int key) {
    FilePath path;
    // ASSERT_TRUE needs a function that returns void, so a failed lookup is only reported here,
    // with its key, and the test goes on.
    EXPECT_TRUE(PathService::Get(key, &path)) << key;
    return path;
  }

  FilePath home_;
};

TEST_F(BasePathsTest, XdgBaseDirectories) {
  ScopedEnvironmentVariableOverride home("HOME", home_.value());
  {
    ScopedEnvironmentVariableOverride config(kXdgConfigHomeVariable, std::nullopt);
    ScopedEnvironmentVariableOverride cache(kXdgCacheHomeVariable, "");
    // A relative value is passed over, so the data folder falls back to ".local/share" under HOME.
    ScopedEnvironmentVariableOverride data(kXdgDataHomeVariable, "relative/is/ignored");
    EXPECT_EQ(Get(DIR_HOME), home_);
    EXPECT_EQ(Get(DIR_ROAMING_APP_DATA), home_.Append(".config"));
    EXPECT_EQ(Get(DIR_CACHE), home_.Append(".cache"));
    EXPECT_EQ(Get(DIR_LOCAL_APP_DATA), home_.Append(".cache"));
    EXPECT_EQ(Get(DIR_XDG_DATA_HOME), home_.Append(".local/share"));
  }
  const FilePath config = temp_dir_.GetPath().Append("config");
  const FilePath cache = temp_dir_.GetPath().Append("cache");
  ScopedEnvironmentVariableOverride config_var(kXdgConfigHomeVariable, config.value());
  ScopedEnvironmentVariableOverride cache_var(kXdgCacheHomeVariable, cache.value());
  EXPECT_EQ(Get(DIR_ROAMING_APP_DATA), config);
  EXPECT_EQ(Get(DIR_CACHE), cache);
  EXPECT_EQ(Get(DIR_LOCAL_APP_DATA), cache);
}

TEST_F(BasePathsTest, XdgUserDirectories) {
  const FilePath config = temp_dir_.GetPath().Append("config");
  ASSERT_TRUE(CreateDirectory(config));
  ScopedEnvironmentVariableOverride home("HOME", home_.value());
  ScopedEnvironmentVariableOverride config_var(kXdgConfigHomeVariable, config.value());

  // There is no user-dirs.dirs yet, so the answers are the default names under HOME.
  EXPECT_EQ(Get(DIR_USER_DESKTOP), home_.Append("Desktop"));
  EXPECT_EQ(Get(DIR_USER_VIDEOS), home_.Append("Videos"));

  // The next lookup sees this file because nothing is cached. Its download line reads
  // "/data/T\"l\\" on disk, and dropping the file's own backslash escapes leaves one quote and one
  // backslash in the path. The music value "$HOME/" loses its slash and becomes the home folder
  // itself. Documents has no line and keeps its default.
  ASSERT_TRUE(WriteFile(config.Append("user-dirs.dirs"),
                        "# written by the user's desktop\n"
                        "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                        "XDG_DOWNLOAD_DIR=\"/data/T\\\"l\\\\\"\n"
                        "XDG_MUSIC_DIR=\"$HOME/\"\n"
                        "XDG_PICTURES_DIR=\"relative\"\n"));
  EXPECT_EQ(Get(DIR_USER_DESKTOP), home_.Append("Bureau"));
  EXPECT_EQ(Get(DIR_USER_DOWNLOADS).value(), "/data/T\"l\\");
  EXPECT_EQ(Get(DIR_USER_MUSIC), home_);
  EXPECT_EQ(Get(DIR_USER_PICTURES), home_.Append("Pictures")) << "relative values are ignored";
  EXPECT_EQ(Get(DIR_USER_DOCUMENTS), home_.Append("Documents"));
}

TEST_F(BasePathsTest, ExecutableAndTemporaryFolders) {
  const FilePath exe = Get(FILE_EXE);
  EXPECT_TRUE(exe.IsAbsolute());
  EXPECT_TRUE(PathExists(exe));
  EXPECT_EQ(Get(DIR_EXE), exe.DirName());
  EXPECT_EQ(Get(DIR_MODULE), exe.DirName());
  EXPECT_EQ(Get(DIR_ASSETS), exe.DirName());

  ScopedEnvironmentVariableOverride tmpdir("TMPDIR", temp_dir_.GetPath().value());
  EXPECT_EQ(Get(DIR_TEMP), temp_dir_.GetPath());

  FilePath current;
  ASSERT_TRUE(GetCurrentDirectory(&current));
  EXPECT_EQ(Get(DIR_CURRENT), current);
  FilePath unused;
  // After the reset only the base provider is asked, and it has no answer for this key.
  EXPECT_FALSE(PathService::Get(PATH_END, &unused));
}

}  // namespace
}  // namespace base
