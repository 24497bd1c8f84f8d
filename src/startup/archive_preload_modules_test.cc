/*
 * Checks which preload options are taken out of the command line and the options variable, what is
 * left for Node, and how the deferral publishes the result. The scanning tests work on plain word
 * lists, with paths that need not exist. The deferral test changes the real environment variable
 * and the process-wide list, so it has to clean up both.
 */
#include "src/startup/archive_preload_modules.h"

#include <string>
#include <vector>

#include "engine/base/environment.h"
#include "gtest/gtest.h"
#include "src/startup/node_options.h"

namespace brindlex {
namespace {

// A path whose archive component does not exist still counts as inside an archive: the failure
// to open it is reported by whoever loads it.
constexpr char kInArchive[] = "/opt/app.vesk/preload.js";
// Differs from the path above only in that no component names an archive, so it is taken only
// after another module has been.
constexpr char kOnDisk[] = "/opt/app/preload.js";

// Each row gives a command line, the words that must remain and the modules that must be taken, in
// order. Rows where nothing is taken expect the command line back unchanged.
TEST(ArchivePreloadModulesTest, CommandLinePreloadsInsideArchivesAreTaken) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> left;
    std::vector<std::string> taken;
  } cases[] = {
      {"no preload", {"brindlex", "app.js"}, {"brindlex", "app.js"}, {}},
      {"a preload on disk stays Node's",
       {"brindlex", "-r", kOnDisk, "app.js"},
       {"brindlex", "-r", kOnDisk, "app.js"},
       {}},
      {"the alias with its value next",
       {"brindlex", "-r", kInArchive, "app.js"},
       {"brindlex", "app.js"},
       {kInArchive}},
      {"the option with its value attached",
       {"brindlex", std::string("--require=") + kInArchive, "--trace-warnings", "app.js"},
       {"brindlex", "--trace-warnings", "app.js"},
       {kInArchive}},
      {"the alias with its value attached",
       {"brindlex", std::string("-r=") + kInArchive},
       {"brindlex"},
       {kInArchive}},
      {"order kept: later preloads follow the first one inside an archive",
       {"brindlex", "-r", kOnDisk, "--require", kInArchive, "-r", "/opt/later.js", "app.js"},
       {"brindlex", "-r", kOnDisk, "app.js"},
       {kInArchive, "/opt/later.js"}},
      {"past another option's value",
       {"brindlex", "-e", "1 + 1", "--title", "-r", "-r", kInArchive},
       {"brindlex", "-e", "1 + 1", "--title", "-r"},
       {kInArchive}},
      {"the script's own arguments are its own",
       {"brindlex", "app.js", "-r", kInArchive},
       {"brindlex", "app.js", "-r", kInArchive},
       {}},
      {"nothing after the end of the options",
       {"brindlex", "--", "-r", kInArchive},
       {"brindlex", "--", "-r", kInArchive},
       {}},
      {"an option not known to take a value ends the scan",
       {"brindlex", "--some-future-option", "value", "-r", kInArchive},
       {"brindlex", "--some-future-option", "value", "-r", kInArchive},
       {}},
      {"a preload option without its value is Node's to refuse",
       {"brindlex", "-r"},
       {"brindlex", "-r"},
       {}},
  };
  // Not const, since the scan edits the row's `arguments` in place.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> taken;
    TakeArchivePreloadModulesFromCommandLine(&c.arguments, &taken);
    EXPECT_EQ(c.arguments, c.left);
    EXPECT_EQ(taken, c.taken);
  }
}

// Mixes a value in the next word with an attached one: "--require" and its path go as two words,
// "-r=/opt/later.js" as one. The latter lies on disk and goes only because an archive module came
// before it.
TEST(ArchivePreloadModulesTest, VariablePreloadsInsideArchivesAreTaken) {
  std::vector<std::string> words = {"--trace-warnings", "--require", kInArchive, "app-word",
                                    "-r=/opt/later.js"};
  std::vector<std::string> taken;
  TakeArchivePreloadModulesFromVariableWords(&words, &taken);
  // Every word of the variable is read as an option: a stray word does not end the scan.
  EXPECT_EQ(words, (std::vector<std::string>{"--trace-warnings", "app-word"}));
  EXPECT_EQ(taken, (std::vector<std::string>{kInArchive, "/opt/later.js"}));
}

// Follows the variable through the deferral's life: shortened while it exists, and back to the
// exact original text afterwards.
TEST(ArchivePreloadModulesTest, TheDeferralPutsTheVariableBack) {
  const std::string value = std::string("--require ") + kInArchive + " --no-deprecation";
  base::ScopedEnvironmentVariableOverride variable(kNodeOptionsVariable, value);
  ASSERT_TRUE(variable.IsOverridden());
  const std::unique_ptr<base::Environment> environment = base::Environment::Create();
  // This preload lies on disk, so the command line alone would leave it to Node. It is taken
  // because the variable's module is already in the shared list.
  std::vector<std::string> arguments = {"brindlex", "-r", "/opt/second.js", "app.js"};
  {
    ArchivePreloadDeferral deferral(environment.get(), &arguments);
    std::string during;
    ASSERT_TRUE(environment->GetVar(kNodeOptionsVariable, &during));
    // Only the option and its path are gone; the remaining word is written back for Node to read.
    EXPECT_EQ(during, "--no-deprecation");
    // The variable's preloads come first, as Node reads them.
    EXPECT_EQ(DeferredPreloadModules(), (std::vector<std::string>{kInArchive, "/opt/second.js"}));
    // The program and the script remain, without the preload option between them.
    EXPECT_EQ(arguments, (std::vector<std::string>{"brindlex", "app.js"}));
  }
  std::string after;
  ASSERT_TRUE(environment->GetVar(kNodeOptionsVariable, &after));
  EXPECT_EQ(after, value);

  // Later tests of this binary load environments: leave no deferred module behind.
  base::ScopedEnvironmentVariableOverride no_variable(kNodeOptionsVariable, std::nullopt);
  // With the variable unset and no command line, the constructor stores an empty list over the one
  // left by the first deferral. Having taken nothing, it does not write the variable when
  // destroyed, so the overrides can unwind in reverse order.
  ArchivePreloadDeferral nothing_taken(environment.get(), /*arguments=*/nullptr);
  EXPECT_TRUE(DeferredPreloadModules().empty());
}

TEST(ArchivePreloadModulesTest, RequestsInsideArchives) {
  EXPECT_TRUE(IsRequestInsideArchive(kInArchive));
  // A relative path is first joined to the working folder; the archive in it need not exist.
  EXPECT_TRUE(IsRequestInsideArchive("./relative/app.vesk/preload.js"));
  EXPECT_FALSE(IsRequestInsideArchive(kOnDisk));
  // Becomes an entry of the working folder, so the answer holds as long as the tests do not run
  // from inside an archive path.
  EXPECT_FALSE(IsRequestInsideArchive("some-package"));
  EXPECT_FALSE(IsRequestInsideArchive(""));
}

}  // namespace
}  // namespace brindlex
