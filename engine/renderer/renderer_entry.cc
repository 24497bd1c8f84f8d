// The renderer main of `brindlex --type=renderer`: the render thread on a loop that watches its
// channel, until the main process closes the channel.
#include <cstdio>
#include <string>

#include "engine/base/command_line.h"
#include "engine/base/logging.h"
#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/string_number_conversions.h"
#include "engine/content/child_process_main.h"
#include "engine/content/content_switches.h"
#include "engine/content/parent_process_watch.h"
#include "engine/content/result_codes.h"
#include "engine/ipc/ipc_support.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/message_pump_epoll.h"
#include "engine/renderer/render_thread.h"

namespace content {

namespace {

int RefuseToStart(const std::string& reason) {
  const std::string line = "brindlex: the renderer cannot start: " + reason;
  LOG(ERROR) << line;
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  return kExitCodeRendererCannotStart;
}

}  // namespace

int RendererMain(MainFunctionParams params) {
  // A page that never yields (an endless loop) never reads the channel's close either.
  EndWithParentProcess();
  const base::CommandLine& command_line = *params.command_line;
  int fd = -1;
  if (!base::StringToInt(command_line.GetSwitchValueASCII(switches::kIpcChannelHandle), &fd) ||
      fd < 0) {
    return RefuseToStart(std::string("no --") + switches::kIpcChannelHandle + " descriptor");
  }
  ipc::MessagePipeHandle pipe = ipc::MessagePipeHandle::FromInheritedDescriptor(fd);
  if (!pipe.is_valid())
    return RefuseToStart(std::string("--") + switches::kIpcChannelHandle + " is not a channel");

  ipc::ScopedIpcSupport ipc_support;
  base::SingleThreadTaskExecutor executor(ipc::MessagePumpEpoll::Create());
  base::RunLoop run_loop;
  {
    RenderThread render_thread(std::move(pipe), run_loop.QuitClosure());
    run_loop.Run();
  }
  return 0;
}

}  // namespace content
