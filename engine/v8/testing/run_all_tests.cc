// main() of unit-test binaries that run script: the engine's platform once per process, and the
// process's command line from argv (see v8_test_environment.h).
#include <gtest/gtest.h>

#include "engine/base/command_line.h"
#include "engine/v8/testing/v8_test_environment.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The platform's worker threads make fork()-style death tests unsafe; the child re-runs the
  // binary instead.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  base::CommandLine::Init(argc, argv);
  ::testing::AddGlobalTestEnvironment(new v8_helpers::testing::V8TestEnvironment(argv[0]));
  return RUN_ALL_TESTS();
}
