/*
 * Checks the product name against the test binary's own name and an overridden path, and the
 * version against the build macro.
 */
#include "winsys/process/module_info.h"

#include <gtest/gtest.h>

#include "engine/base/base_paths.h"
#include "engine/base/path_service.h"
#include "engine/base/scoped_temp_dir.h"

namespace winsys {
namespace {

TEST(ModuleInfoTest, ProductNameIsTheExecutablesNameWithoutExtension) {
  // The literal is the test binary's file name, so renaming the binary breaks this check.
  EXPECT_EQ(ExecutableProductName(), "winsys_process_unittests");
  EXPECT_EQ(ExecutableNameText(), ExecutableProductName());

  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  base::ScopedPathOverride renamed(base::FILE_EXE, dir.GetPath().Append("My App.exe"),
                                   /*is_absolute=*/true, /*create=*/false);
  // The name follows the override at once because nothing is cached.
  EXPECT_EQ(ExecutableProductName(), "My App");
}

TEST(ModuleInfoTest, VersionIsTheBuildsVersion) {
  EXPECT_EQ(ExecutableVersionText(), WINSYS_EXECUTABLE_VERSION);
}

}  // namespace
}  // namespace winsys
