// main() of the renderer folder's unit tests: the engine's platform once per process, and the
// command line of a renderer, so that the role queries answer as they do in one (microtasks run
// when a script call's scope closes, for one).
#include <gtest/gtest.h>

#include "engine/base/command_line.h"
#include "engine/v8/testing/v8_test_environment.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* renderer_argv[] = {argv[0], "--type=renderer"};
  base::CommandLine::Init(2, renderer_argv);
  ::testing::AddGlobalTestEnvironment(new v8_helpers::testing::V8TestEnvironment(argv[0]));
  return RUN_ALL_TESTS();
}
