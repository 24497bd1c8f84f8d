// The script engine for the tests of this folder that run script.
//
// The folder's test binary keeps GoogleTest's own main, so most of its tests run without an
// engine. Fixtures that need one derive from ScriptEngineTest: the first of them in a process
// installs the shared engine environment (v8_helpers::testing::V8TestEnvironment), which then
// stays until the process ends. Each test gets the V8Test isolate and context. Node initialises
// once per process, so no other test of the same process may initialise it as well; CTest runs
// every test in a process of its own.
//
//   class ThingTest : public ScriptEngineTest {};
//   TEST_F(ThingTest, Works) { EXPECT_TRUE(RunScript("1 + 1")->IsNumber()); }
//
// Test-only; nothing in the library uses it.
#ifndef SRC_BINDINGS_TESTING_SCRIPT_ENGINE_TEST_H_
#define SRC_BINDINGS_TESTING_SCRIPT_ENGINE_TEST_H_

#include <gtest/gtest.h>

#include "engine/base/command_line.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/common/process_role.h"

namespace brindlex::testing {

inline void EnsureScriptEngineEnvironment() {
  // A binary whose main installs the environment (engine_v8_test_main) needs nothing more.
  if (v8_helpers::testing::V8TestEnvironment::platform())
    return;
  static const bool ready = [] {
    // The platform's worker threads make fork()-style death tests unsafe from here on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The binding layer asks for the process role, which is read once from the command line:
    // answer it as a main process, and leave the command line as the other tests expect it.
    if (!base::CommandLine::InitializedForCurrentProcess()) {
      const char* argv[] = {"startup_unittests"};
      base::CommandLine::Init(1, argv);
      IsMainProcess();
      base::CommandLine::Reset();
    }
    // Lives as long as the process.
    auto* environment = new v8_helpers::testing::V8TestEnvironment("startup_unittests");
    environment->SetUp();
    return true;
  }();
  static_cast<void>(ready);
}

class ScriptEngineTest : public v8_helpers::testing::V8Test {
 public:
  static void SetUpTestSuite() { EnsureScriptEngineEnvironment(); }
};

}  // namespace brindlex::testing

#endif  // SRC_BINDINGS_TESTING_SCRIPT_ENGINE_TEST_H_
