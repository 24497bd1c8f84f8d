/*
 * Runs test roles in a second process made from the same executable. SpawnChild creates a pipe,
 * forks and executes itself with the role and the descriptor number as switches; in the new
 * process IsChildProcess turns those back into a role and a pipe handle. The parent then uses Wait
 * to collect the exit code.
 */
#include "engine/ipc/testing/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/base/eintr_wrapper.h"
#include "engine/base/logging.h"
#include "engine/base/string_number_conversions.h"

namespace ipc::test {

int ChildProcess::Wait() {
  if (pid < 0)
    return -1;
  int status = 0;
  pid_t waited = HANDLE_EINTR(waitpid(pid, &status, 0));
  // Once waited for, the number may be reused by another process, so forgetting it keeps a later
  // Kill from hitting a stranger.
  pid = -1;
  // A child ended by a signal, as after Kill, has no exit code and gives -1.
  if (waited < 0 || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

void ChildProcess::Kill() {
  // Zero or a negative number would make kill() address a whole group of processes. The killed
  // child still needs Wait to be reaped.
  if (pid > 0)
    kill(pid, SIGKILL);
}

bool SpawnChild(const std::string& role, ChildProcess* child) {
  char executable[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
  if (length <= 0)
    return false;
  // readlink adds no terminator, which is why one byte was held back.
  executable[length] = '\0';
  MessagePipe pipe;
  if (!pipe.handle0.is_valid())
    return false;
  int child_fd = pipe.handle1.get();
  // Everything the child needs is made before fork.
  std::string role_argument = kChildRoleSwitch + role;
  std::string pipe_argument = kChildPipeSwitch + std::to_string(child_fd);
  std::vector<char*> argv = {executable, role_argument.data(), pipe_argument.data(), nullptr};
  pid_t pid = fork();
  if (pid < 0)
    return false;
  if (pid == 0) {
    // The pipe's end survives exec; every other descriptor of ours is close-on-exec.
    fcntl(child_fd, F_SETFD, 0);
    execv(executable, argv.data());
    // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent, and Wait reports 127.
    _exit(127);
  }
  child->pid = pid;
  child->pipe = std::move(pipe.handle0);
  return true;
}

bool IsChildProcess(int argc, char** argv, std::string* role, MessagePipeHandle* pipe) {
  std::string_view role_switch = kChildRoleSwitch;
  std::string_view pipe_switch = kChildPipeSwitch;
  bool has_role = false;
  int fd = -1;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument.substr(0, role_switch.size()) == role_switch) {
      *role = std::string(argument.substr(role_switch.size()));
      has_role = true;
    } else if (argument.substr(0, pipe_switch.size()) == pipe_switch) {
      if (!base::StringToInt(argument.substr(pipe_switch.size()), &fd))
        fd = -1;
    }
  }
  // The role alone decides the result; a missing or malformed pipe number is passed on as -1.
  if (!has_role)
    return false;
  *pipe = MessagePipeHandle::FromInheritedDescriptor(fd);
  return true;
}

}  // namespace ipc::test
