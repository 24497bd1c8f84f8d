// ServiceProcessHost: starts a utility process that runs one service of the embedder's utility
// client, and watches it until it has ended.
//
//   ipc::Remote<mojom::Echo> echo;
//   content::ServiceProcessHost::Options options;
//   options.display_name = u"Echo";
//   options.process_callback = base::BindOnce(&OnLaunched);
//   content::ServiceProcessHost::Launch(echo.BindNewPipeAndPassReceiver(), std::move(options));
//
// The child is `brindlex --type=utility --utility-sub-type=<interface name>` (the child command
// line of child_process_command_line.h) with the service's pipe inherited as its channel, the
// descriptor whose number kIpcChannelHandle carries: the caller's remote talks to the service
// from the start, and its calls wait in the pipe until the child reads them. The child ends
// when its service's connection is over, when the pipe's other end closes, or when the main
// process ends (its parent-death signal), so no child outlives the main process.
//
// Reports, for each child, to the browser child process observers (process type utility, the
// interface name as metrics name, the display name):
//   launched and connected   once the child runs, right before `process_callback`
//   crashed / killed         the child ended by a fault or a signal, or with a non-zero code
//   disconnected             last, whatever the end
// A child that cannot be started gets no report and no callback; its pipe is closed with
// kExitCodeServiceLaunchFailed as the reason (the remote's disconnect-with-reason handler hears
// it).
//
// Ownership: the engine owns the host of each child until its end has been reported.
// Threading: UI thread (whose pump watches the children); callbacks and reports run there.
#ifndef ENGINE_CONTENT_SERVICE_PROCESS_HOST_H_
#define ENGINE_CONTENT_SERVICE_PROCESS_HOST_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/file_path.h"
#include "engine/base/process.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/pending_endpoints.h"

namespace content {

// The sandbox kinds a child may ask for. kService is the service that runs the application's own
// script with the script runtime's whole API (files, sockets, programs: its job), so on this
// platform it names no confinement; the kind is recorded. Renderers are the confined children
// (sandbox_type.h).
enum class SandboxType : int {
  kNoSandbox = 0,
  kService = 7,
};

class ServiceProcessHost {
 public:
  struct Options {
    Options();
    Options(Options&&) noexcept;
    Options& operator=(Options&&) noexcept;
    ~Options();

    // Shown to users (process lists, the application's metrics).
    std::u16string display_name;
    // Appended to the child's command line, each as written ("--name=value", "--flag"); entries
    // that are not switches are ignored. The engine's own switches stay in force.
    std::vector<std::string> extra_switches;
    // The child's working folder; empty: the main process's.
    base::FilePath current_directory;
    // With `clear_environment`, the child's whole environment; else added to (and replacing) the
    // main process's variables.
    std::map<std::string, std::string> environment;
    bool clear_environment = false;
    // Given to the child as its standard output and standard error (-1: the main process's own).
    // Not owned: the caller closes them once Launch() has returned.
    int stdout_fd = -1;
    int stderr_fd = -1;
    SandboxType sandbox_type = SandboxType::kService;
    // With the child's process once it runs.
    base::OnceCallback<void(const base::Process& process)> process_callback;
  };

  template <typename Interface>
  static void Launch(ipc::PendingReceiver<Interface> receiver, Options options) {
    LaunchService(Interface::Name_, receiver.PassPipe(), std::move(options));
  }

  // Launch() for a receiver's pipe and its interface's name.
  static void LaunchService(std::string_view interface_name,
                            ipc::MessagePipeHandle pipe,
                            Options options);
};

}  // namespace content

#endif  // ENGINE_CONTENT_SERVICE_PROCESS_HOST_H_
