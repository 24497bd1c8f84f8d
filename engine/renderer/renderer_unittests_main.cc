// The renderer tests' main: run with --type=renderer (as the page model launches its renderers,
// this binary being the running executable) it is a renderer process; otherwise the tests.
#include <string>

#include "engine/base/command_line.h"
#include "engine/content/child_process_main.h"
#include "engine/content/content_switches.h"
#include "gtest/gtest.h"

int main(int argc, char** argv) {
  base::CommandLine::Init(argc, argv);
  const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
  if (command_line.GetSwitchValueASCII(content::switches::kProcessType) ==
      content::switches::kRendererProcess) {
    return content::RendererMain(content::MainFunctionParams(command_line));
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
