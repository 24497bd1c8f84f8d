// Black-box tests of what the plain script runtime adds for scripts: the build-features module,
// the crash-key object and the crash method on the process object.
#include <signal.h>

#include <string>
#include <vector>

#include "engine/content/content_switches.h"
#include "gtest/gtest.h"
#include "src/common/process_switches.h"
#include "src/startup/build_features.h"
#include "src/startup/crash_key_names.h"
#include "src/startup/process_binding_names.h"
#include "tests/blackbox_test.h"

namespace brindlex {
namespace {

using blackbox::Contains;
using blackbox::Describe;
using blackbox::ProcessResult;

// Each test hands a short inline script to the plain script runtime and judges it from outside, by
// exit code, standard output and standard error. The scripts are assembled from the same name
// constants that the sources declare, so renaming a binding there changes the scripts with it.
class PlainRuntimeAdditionsTest : public blackbox::BlackboxTest {
 protected:
  ProcessResult RunScript(const std::string& source) {
    return RunScriptRuntime({"-e", source}, OptionsInTempFolder());
  }
};

TEST_F(PlainRuntimeAdditionsTest, BuildFeaturesModule) {
  // Each export is called, f(), since the module offers functions and not plain booleans.
  const ProcessResult result = RunScript(
      "const features = process._linkedBinding('" + std::string(kBuildFeaturesModuleName) +
      "');"
      "console.log(Object.entries(features).map(([name, f]) => name + '=' + f()).join(' '));");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  std::string expected;
  // The expected line follows the table's order, so the module must define its exports in that
  // order too. With a enabled and b disabled it reads "a=true b=false".
  for (const BuildFeature& feature : kBuildFeatures) {
    expected += (expected.empty() ? "" : " ") + std::string(feature.name) + "=" +
                (feature.enabled ? "true" : "false");
  }
  EXPECT_EQ(result.out, expected + "\n");
}

TEST_F(PlainRuntimeAdditionsTest, CrashKeyObject) {
  const std::string keys = "process." + std::string(kCrashReporterObjectName);
  // Two keys are set, the second is cleared, and a 40-character name is tried last, which leaves
  // only build in the listing.
  const ProcessResult result =
      RunScript("const keys = " + keys +
                ";"
                "keys." +
                std::string(kSetCrashKeyMethod) +
                "('build', 'nightly');"
                "keys." +
                std::string(kSetCrashKeyMethod) +
                "('step', 'two');"
                "keys." +
                std::string(kClearCrashKeyMethod) +
                "('step');"
                "keys." +
                std::string(kSetCrashKeyMethod) + "('" + std::string(40, 'k') +
                "', 'refused');"
                "console.log(JSON.stringify(keys." +
                std::string(kListCrashKeysMethod) + "()));");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out, "{\"build\":\"nightly\"}\n");
  // Refusing the long name is a warning and not an exception: the script still reaches its
  // console.log and exits with 0.
  EXPECT_TRUE(Contains(result.err,
                       "brindlex: The crash key name \"" + std::string(40, 'k') + "\" is too long"))
      << Describe(result);
}

TEST_F(PlainRuntimeAdditionsTest, CrashMethodEndsTheProcessByAnInvalidWrite) {
  const ProcessResult result =
      RunScript("process." + std::string(kCrashMethod) + "(); console.log('still here');");
  // Empty output shows that the crash call never returned to the script.
  EXPECT_EQ(result.out, "");
  // A plain build dies of the signal; a sanitizer build reports the write and exits non-zero.
  EXPECT_TRUE(result.exit_code == 128 + SIGSEGV ||
              (result.exit_code != 0 && Contains(result.err, "SEGV")))
      << Describe(result);
}

}  // namespace
}  // namespace brindlex
