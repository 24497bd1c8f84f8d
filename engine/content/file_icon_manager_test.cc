/*
 * Runs icon loads against a temporary folder that serves as the only data folder and holds a
 * single theme icon. The loads are tasks of the test's own thread, so nothing is answered until
 * the run loop is pumped.
 */
#include "engine/content/file_icon_manager.h"

#include <gtest/gtest.h>

#include "engine/base/files.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"

namespace content {
namespace {

class FileIconManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    // This must match the path ReadIcon builds for a normal icon at scale 1: 32 pixels, a
    // "mimetypes" name, the hicolor theme.
    const base::FilePath folder = temp_dir_.GetPath().Append("icons/hicolor/32x32/mimetypes");
    ASSERT_TRUE(base::CreateDirectory(folder));
    ASSERT_TRUE(base::WriteFile(folder.Append("text-plain.png"), "not decoded here"));
  }

  // The icon a load answers, after the loop ran its tasks.
  gfx::MultiScaleImage Load(FileIconManager* manager, const char* name) {
    gfx::MultiScaleImage answer;
    manager->LoadIcon(temp_dir_.GetPath().Append(name), IconSize::kNormal, 1.0f,
                      base::BindOnce([](gfx::MultiScaleImage* out,
                                        gfx::MultiScaleImage icon) { *out = std::move(icon); },
                                     &answer));
    // The callback writes to the local `answer`, so it has to run before this function returns.
    base::RunLoop().RunUntilIdle();
    return answer;
  }

  // Declared first so that LoadIcon finds a current task runner in every test.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir temp_dir_;
};

TEST_F(FileIconManagerTest, ALoadedIconIsCachedForItsTypeAndAMissingOneIsNot) {
  FileIconManager manager({temp_dir_.GetPath()});
  EXPECT_FALSE(manager.LookupIcon(temp_dir_.GetPath().Append("a.txt"), IconSize::kNormal, 1.0f));
  EXPECT_FALSE(Load(&manager, "a.txt").IsEmpty());
  // Another file of the type, not yet on disk, finds the cached icon; another size does not.
  EXPECT_TRUE(manager.LookupIcon(temp_dir_.GetPath().Append("b.TXT"), IconSize::kNormal, 1.0f));
  EXPECT_FALSE(manager.LookupIcon(temp_dir_.GetPath().Append("b.txt"), IconSize::kSmall, 1.0f));

  // The theme folder has no "application-x-generic" icon either, so the last resort fails too.
  EXPECT_TRUE(Load(&manager, "c.zzz").IsEmpty());
  EXPECT_FALSE(manager.LookupIcon(temp_dir_.GetPath().Append("c.zzz"), IconSize::kNormal, 1.0f));
}

TEST_F(FileIconManagerTest, ALoadWhoseManagerWentIsDropped) {
  bool answered = false;
  {
    FileIconManager manager({temp_dir_.GetPath()});
    manager.LoadIcon(
        temp_dir_.GetPath().Append("a.txt"), IconSize::kNormal, 1.0f,
        base::BindOnce([](bool* answered, gfx::MultiScaleImage) { *answered = true; }, &answered));
  }
  // The task was posted before the manager went and still runs here, but finds its weak pointer
  // null.
  base::RunLoop().RunUntilIdle();
  EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace content
