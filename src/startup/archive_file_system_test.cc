/*
 * Packs a small archive into a temporary folder and starts Node environments over it, to check
 * that they treat the archive as a folder. The fixture writes the archive anew for each test. One
 * test starts and destroys an environment for each of four roles; another gives a utility
 * environment an entry script inside the archive. Both judge by strings that scripts in the
 * environment return.
 */
#include "src/startup/archive_file_system.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/file_path.h"
#include "engine/base/scoped_temp_dir.h"
#include "src/archive/archive_writer.h"
#include "src/startup/builtin_scripts.h"
#include "src/startup/testing/node_environment_test.h"

namespace brindlex {
namespace {

class ArchiveFileSystemInstallTest : public testing::NodeEnvironmentTest {
 protected:
  void SetUp() override {
    NodeEnvironmentTest::SetUp();
    ASSERT_TRUE(archive_dir_.CreateUniqueTempDir());
    archive_ = archive_dir_.GetPath().Append("app.vesk").value();
    ArchiveWriter writer;
    // Needs both ways into an archive: the module loader for the relative require, and the file
    // system for the path built from __dirname.
    ASSERT_TRUE(writer.AddFile("main.js",
                               "globalThis.seen = require('./lib/value').value + ' ' +"
                               "  require('fs').readFileSync(__dirname + '/data.txt', 'utf8');"));
    ASSERT_TRUE(writer.AddFile("lib/value.js", "exports.value = 'module';"));
    ASSERT_TRUE(writer.AddFile("data.txt", "data"));
    // Not a loadable module: what the system says when loading it shows which file it opened.
    ASSERT_TRUE(writer.AddFile("addon.node", "not a shared object"));
    std::string error;
    ASSERT_TRUE(writer.WriteToFile(base::FilePath(archive_), &error)) << error;
  }

  base::ScopedTempDir archive_dir_;
  std::string archive_;
};

TEST_F(ArchiveFileSystemInstallTest, TheScriptIsBuiltIn) {
  EXPECT_TRUE(FindBuiltinScript(kArchiveFileSystemScriptId).has_value());
}

TEST_F(ArchiveFileSystemInstallTest, EveryKindOfEnvironmentLoadsNativeModulesFromCopies) {
  for (const NodeIntegrationKind kind :
       {NodeIntegrationKind::kMain, NodeIntegrationKind::kRenderer, NodeIntegrationKind::kUtility,
        NodeIntegrationKind::kWebWorker}) {
    SCOPED_TRACE(static_cast<int>(kind));
    StartEnvironment(NodeIntegration::Create(kind), {"brindlex"}, /*start_polling=*/false);
    // Without the archive file system the system would be asked for a path through a file.
    const std::string message =
        RunScriptToString("try { process.dlopen({exports: {}}, '" + archive_ +
                          "/addon.node'); 'loaded' } catch (error) { error.message }");
    // The message names a temporary file and not the archive, which shows that the native module
    // was copied out before the system was asked to load it.
    EXPECT_NE(message.find("brindlex-temp-"), std::string::npos) << message;
    EXPECT_EQ(message.find(archive_), std::string::npos) << message;
    // The environment goes before its integration, and both go before the next role starts.
    DestroyEnvironment();
    integration_.reset();
  }
}

TEST_F(ArchiveFileSystemInstallTest, TheRolesEntryMayLieInsideAnArchive) {
  StartEnvironment(NodeIntegration::Create(NodeIntegrationKind::kUtility),
                   {"brindlex", archive_ + "/main.js"}, /*start_polling=*/false);
  // "module" comes from lib/value.js and "data" from data.txt, joined by the space in main.js.
  EXPECT_EQ(RunScriptToString("seen"), "module data");
}

}  // namespace
}  // namespace brindlex
