// The utility main of `brindlex --type=utility`: runs the one service that the main process
// started the process for (service_process_host.h) on the inherited channel, until that service's
// connection is over.
#include <poll.h>

#include <cstdio>
#include <string>

#include "engine/base/command_line.h"
#include "engine/base/logging.h"
#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/string_number_conversions.h"
#include "engine/content/child_process_main.h"
#include "engine/content/content_client.h"
#include "engine/content/content_switches.h"
#include "engine/content/content_utility_client.h"
#include "engine/content/parent_process_watch.h"
#include "engine/content/result_codes.h"
#include "engine/content/utility_service_factory.h"
#include "engine/ipc/ipc_support.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/message_pump_epoll.h"

namespace content {

namespace {

int RefuseToStart(const std::string& reason) {
  const std::string line = "brindlex: the utility process cannot start: " + reason;
  LOG(ERROR) << line;
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  return kExitCodeUtilityCannotStart;
}

// Whether the main process's end of `fd` has closed: a script busy from the start would never
// read the close, and the system's end-with-parent request covers only a parent that is there.
bool ChannelPeerHasGone(int fd) {
  pollfd entry{.fd = fd, .events = POLLRDHUP, .revents = 0};
  return ::poll(&entry, 1, 0) == 1 && (entry.revents & (POLLHUP | POLLRDHUP)) != 0;
}

}  // namespace

int UtilityMain(MainFunctionParams params) {
  const base::CommandLine& command_line = *params.command_line;
  int fd = -1;
  if (!base::StringToInt(command_line.GetSwitchValueASCII(switches::kIpcChannelHandle), &fd) ||
      fd < 0) {
    return RefuseToStart(std::string("no --") + switches::kIpcChannelHandle + " descriptor");
  }
  // A busy or hung child would not notice its channel closing: the system ends it with its parent.
  content::EndWithParentProcess();
  if (ChannelPeerHasGone(fd))
    return 0;
  ipc::MessagePipeHandle pipe = ipc::MessagePipeHandle::FromInheritedDescriptor(fd);
  if (!pipe.is_valid())
    return RefuseToStart(std::string("--") + switches::kIpcChannelHandle + " is not a channel");
  const std::string service_name = command_line.GetSwitchValueASCII(switches::kUtilitySubType);

  ipc::ScopedIpcSupport ipc_support;
  base::SingleThreadTaskExecutor executor(ipc::MessagePumpEpoll::Create());
  base::RunLoop run_loop;
  {
    UtilityServiceFactory services(run_loop.QuitClosure());
    if (ContentClient* client = GetContentClient(); client && client->utility())
      client->utility()->RegisterMainThreadServices(services);
    if (!services.RunService(service_name, std::move(pipe)))
      return RefuseToStart(std::string("no service for its --") + switches::kUtilitySubType);
    run_loop.Run();
  }
  return 0;
}

}  // namespace content
