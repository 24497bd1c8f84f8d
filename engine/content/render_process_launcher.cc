/*
 * Starts a renderer child with posix_spawn, hands it one end of a message pipe and wraps the other
 * end in a connection object that reports the child's loss. The launch function makes the pipe,
 * spawns, drops its copy of the child's end and builds the connection, which sets up one interface
 * in each direction over the channel. From then on the closing of the channel drives the rest: it
 * starts a polling loop on waitpid, and the loop ends by running the lost callback with the exit
 * information.
 */
#include "engine/content/render_process_launcher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/content/child_process_command_line.h"
#include "engine/content/content_switches.h"
#include "engine/ipc/associated_interface_channel.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"

extern char** environ;

namespace content {

namespace {

// Where the child finds its end of the channel.
constexpr int kChildChannelFd = 3;
// How long a child that closed its channel may take to become reapable before it is ended.
constexpr base::TimeDelta kReapPollInterval = base::Milliseconds(2);
// 1000 polls 2 ms apart give the child at least 2 seconds after its channel closed.
constexpr int kReapPolls = 1000;

class ChildRendererConnection : public RendererConnection {
 public:
  ChildRendererConnection(RenderProcessHost* host,
                          pid_t pid,
                          ipc::MessagePipeHandle pipe,
                          RendererConnection::LostCallback lost)
      : pid_(pid),
        lost_(std::move(lost)),
        channel_(std::move(pipe), ipc::AssociatedInterfaceChannel::Side::kFirst),
        host_receiver_(host) {
    channel_.registry()->Add(
        mojom::RendererHost::Name_,
        base::BindRepeating(
            [](ChildRendererConnection* self, ipc::EndpointHandle handle) {
              // One receiver serves the whole connection, so a second request for the interface
              // has its handle dropped and leaves the first binding as it was.
              if (self->host_receiver_.is_bound()) {
                handle.reset();
                return;
              }
              self->host_receiver_.Bind(
                  ipc::PendingAssociatedReceiver<mojom::RendererHost>(std::move(handle)));
            },
            this));
    channel_.GetInterface(&renderer_);
    channel_.set_disconnect_handler(
        base::BindOnce([](ChildRendererConnection* self) { self->OnChannelClosed(); },
                       weak_factory_.GetWeakPtr()));
  }

  ~ChildRendererConnection() override {
    weak_factory_.InvalidateWeakPtrs();
    if (reaped_)
      return;
    // The host goes while its child runs: the child is ended, not left behind.
    ::kill(pid_, SIGKILL);
    int status = 0;
    // The wait collects the exit status, without which the dead child would stay a zombie. A
    // signal that interrupts the wait starts it again.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }

  // RendererConnection:
  mojom::Renderer* renderer() override { return renderer_.get(); }
  int GetProcessId() const override { return reaped_ ? 0 : pid_; }
  bool Terminate(int exit_code) override {
    if (reaped_)
      return false;
    // Only noted here: TryReap collects the exit once the dying child's channel closes and then
    // reports this code in place of the signal's. A negative code counts as none given.
    killed_with_code_ = exit_code;
    return ::kill(pid_, SIGKILL) == 0;
  }

 private:
  void OnChannelClosed() { TryReap(kReapPolls); }

  void TryReap(int polls_left) {
    int status = 0;
    const pid_t result = ::waitpid(pid_, &status, WNOHANG);
    if (result == 0) {
      if (polls_left == 0) {
        // A child that closed its channel but lives on is of no use: end it.
        ::kill(pid_, SIGKILL);
      }
      // Once the count has run down it stays at 0, so the kill is repeated at each poll until
      // waitpid returns the child; the pid cannot be reused before that. The weak pointer ends the
      // loop if the connection is destroyed meanwhile.
      base::SequencedTaskRunner::GetCurrentDefault()->PostDelayedTask(
          FROM_HERE,
          base::BindOnce([](ChildRendererConnection* self, int polls) { self->TryReap(polls); },
                         weak_factory_.GetWeakPtr(), polls_left > 0 ? polls_left - 1 : 0),
          kReapPollInterval);
      return;
    }
    // Set before the callback runs, so that a callback that destroys the connection meets a
    // destructor that neither kills nor waits.
    reaped_ = true;
    ChildProcessTerminationInfo info;
    if (result < 0) {
      info.status = TerminationStatus::kAbnormalTermination;
      info.exit_code = -1;
    } else {
      info = TerminationInfoFromWaitStatus(status);
    }
    if (killed_with_code_ >= 0 && info.status == TerminationStatus::kProcessWasKilled)
      info.exit_code = killed_with_code_;
    if (lost_)
      std::move(lost_).Run(info);
  }

  const pid_t pid_;
  RendererConnection::LostCallback lost_;
  ipc::AssociatedInterfaceChannel channel_;
  ipc::AssociatedRemote<mojom::Renderer> renderer_;
  ipc::AssociatedReceiver<mojom::RendererHost> host_receiver_;
  bool reaped_ = false;
  int killed_with_code_ = -1;
  base::WeakPtrFactory<ChildRendererConnection> weak_factory_{this};
};

}  // namespace

std::unique_ptr<RendererConnection> LaunchRendererProcess(RenderProcessHost* host,
                                                          RendererConnection::LostCallback lost) {
  ipc::MessagePipe pipe;
  if (!pipe.handle0.is_valid())
    return nullptr;
  base::CommandLine command_line = BuildChildProcessCommandLine(
      switches::kRendererProcess, host->GetID(), *base::CommandLine::ForCurrentProcess());
  command_line.AppendSwitchASCII(switches::kIpcChannelHandle, std::to_string(kChildChannelFd));
  command_line.AppendSwitchASCII(switches::kRendererClientId, std::to_string(host->GetID()));
  const std::vector<std::string> arguments = command_line.argv();
  std::vector<char*> argv;
  // The pointers lead into the strings of `arguments`, which must stay alive and unchanged until
  // posix_spawn returns.
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 onto the fixed number clears close-on-exec there (also when the numbers are equal).
  posix_spawn_file_actions_adddup2(&actions, pipe.handle1.get(), kChildChannelFd);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, /*attrp=*/nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the child's end has to go: while it is open, the child's death would not
  // close the channel and the loss would go unnoticed.
  pipe.handle1.reset();
  if (error != 0) {
    LOG(ERROR) << "the renderer process could not be started: " << strerror(error);
    return nullptr;
  }
  return std::make_unique<ChildRendererConnection>(host, pid, std::move(pipe.handle0),
                                                   std::move(lost));
}

}  // namespace content
