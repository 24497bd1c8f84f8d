// The renderer tests' main: run with --type=renderer (as the page model launches its renderers,
// this binary being the running executable) it is a renderer process; otherwise the tests.
#include <v8.h>

#include <string>

#include "engine/base/command_line.h"
#include "engine/content/child_process_main.h"
#include "engine/content/content_client.h"
#include "engine/content/content_switches.h"
#include "engine/renderer/testing/echo_frame_client.h"
#include "gtest/gtest.h"

int main(int argc, char** argv) {
  base::CommandLine::Init(argc, argv);
  const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
  if (command_line.GetSwitchValueASCII(content::switches::kProcessType) ==
      content::switches::kRendererProcess) {
    // Every frame of the tests' renderers serves and uses the frames' associated interfaces.
    static content::ContentClient client;
    static content::EchoFrameClient renderer_client;
    client.set_renderer(&renderer_client);
    content::SetContentClient(&client);
    // Pages of the tests collect garbage (gc()) to see what the engine does after a collection.
    v8::V8::SetFlagsFromString("--expose-gc");
    return content::RendererMain(content::MainFunctionParams(command_line));
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
