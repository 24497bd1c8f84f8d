#include "engine/content/service_process_host.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "engine/base/command_line.h"
#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/browser_child_process_observer.h"
#include "engine/content/child_process_command_line.h"
#include "engine/content/content_switches.h"
#include "engine/content/process_type.h"
#include "engine/content/result_codes.h"
#include "engine/ipc/message_pump_epoll.h"

extern char** environ;

namespace content {

namespace {

// Where the child finds its channel (as a renderer does).
constexpr int kChildChannelFd = 3;

// One running child, from its launch until its end has been reported.
class UtilityChildHost : private ipc::FdWatcher {
 public:
  UtilityChildHost(ChildProcessData data,
                   base::Process process,
                   base::OnceCallback<void(const base::Process&)> process_callback)
      : data_(std::move(data)),
        process_(std::move(process)),
        process_callback_(std::move(process_callback)) {}
  UtilityChildHost(const UtilityChildHost&) = delete;
  UtilityChildHost& operator=(const UtilityChildHost&) = delete;
  ~UtilityChildHost() override = default;

  // Tells the observers and the launcher that the child runs, then waits for its end.
  void OnLaunched() {
    NotifyBrowserChildProcessLaunchedAndConnected(data_);
    if (process_callback_)
      std::move(process_callback_).Run(process_);
    ipc::MessagePumpEpoll* pump = ipc::MessagePumpEpoll::Current();
    CHECK(pump) << "utility processes are launched from a thread that watches descriptors ";
    if (!watch_.Watch(pump, process_.Handle(), ipc::FdWatchController::kRead, this))
      OnFdReadable(process_.Handle());
  }

 private:
  // ipc::FdWatcher: the pidfd is readable once the child has ended.
  void OnFdReadable(int fd) override {
    watch_.Stop();
    int status = 0;
    pid_t reaped = -1;
    do {
      reaped = ::waitpid(data_.pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    ChildProcessTerminationInfo info;
    if (reaped == data_.pid) {
      info = TerminationInfoFromWaitStatus(status);
    } else {
      info.status = TerminationStatus::kAbnormalTermination;
      info.exit_code = -1;
    }
    process_.Close();
    ReportEnd(info);
  }
  void OnFdWritable(int fd) override {}

  void ReportEnd(const ChildProcessTerminationInfo& info);

  ChildProcessData data_;
  base::Process process_;
  base::OnceCallback<void(const base::Process&)> process_callback_;
  ipc::FdWatchController watch_;
};

std::map<int, std::unique_ptr<UtilityChildHost>>& RunningChildren() {
  static auto* const children = new std::map<int, std::unique_ptr<UtilityChildHost>>;
  return *children;
}

void UtilityChildHost::ReportEnd(const ChildProcessTerminationInfo& info) {
  const ChildProcessData data = data_;
  // The host goes first (from a task: this is its own call), so that observers see the child gone.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce([](int id) { RunningChildren().erase(id); }, data.id));
  if (info.status != TerminationStatus::kNormalTermination)
    NotifyBrowserChildProcessExited(data, info);
  NotifyBrowserChildProcessHostDisconnected(data);
}

int NextChildProcessId() {
  static int last_id = 0;
  CHECK_LT(last_id, 0x7fffffff);
  return ++last_id;
}

// Appends the entries of `extra` that are written as switches.
void AppendExtraSwitches(const std::vector<std::string>& extra, base::CommandLine* command_line) {
  for (const std::string& entry : extra) {
    std::string_view text = entry;
    if (text.starts_with(base::kSwitchPrefix))
      text.remove_prefix(base::kSwitchPrefix.size());
    else if (text.starts_with(base::kShortSwitchPrefix))
      text.remove_prefix(base::kShortSwitchPrefix.size());
    else
      continue;
    const size_t separator = text.find(base::kSwitchValueSeparator);
    const std::string_view name = text.substr(0, separator);
    if (!base::CommandLine::IsValidSwitchName(name))
      continue;
    command_line->AppendSwitchNative(name, separator == std::string_view::npos
                                               ? std::string_view()
                                               : text.substr(separator + 1));
  }
}

base::CommandLine ChildCommandLine(std::string_view interface_name,
                                   int child_id,
                                   const std::vector<std::string>& extra_switches) {
  base::CommandLine command_line = BuildChildProcessCommandLine(
      switches::kUtilityProcess, child_id, *base::CommandLine::ForCurrentProcess());
  AppendExtraSwitches(extra_switches, &command_line);
  // Last, so that no extra switch can take their place (a later switch overrides an earlier one).
  command_line.AppendSwitchASCII(switches::kProcessType, switches::kUtilityProcess);
  command_line.AppendSwitchASCII(switches::kUtilitySubType, interface_name);
  command_line.AppendSwitchASCII(switches::kIpcChannelHandle, std::to_string(kChildChannelFd));
  return command_line;
}

// "NAME=VALUE" entries: the main process's environment with `variables` set over it, or
// `variables` alone.
std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& variables,
                                          bool clear_environment) {
  std::vector<std::string> entries;
  if (!clear_environment) {
    for (char** entry = environ; entry && *entry; ++entry) {
      const std::string_view text = *entry;
      const std::string_view name = text.substr(0, text.find('='));
      if (!variables.contains(std::string(name)))
        entries.emplace_back(text);
    }
  }
  for (const auto& [name, value] : variables) {
    if (!name.empty() && name.find('=') == std::string::npos)
      entries.push_back(name + "=" + value);
  }
  return entries;
}

std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The child's process id, or nothing when it could not be started (logged).
std::optional<pid_t> SpawnChild(const base::CommandLine& command_line,
                                int channel_fd,
                                const ServiceProcessHost::Options& options) {
  std::vector<std::string> arguments = command_line.argv();
  std::vector<char*> argv = PointersTo(arguments);
  std::vector<std::string> environment =
      ChildEnvironment(options.environment, options.clear_environment);
  std::vector<char*> envp = PointersTo(environment);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 onto the fixed numbers clears close-on-exec there (also when the numbers are equal).
  if (options.stdout_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, options.stdout_fd, STDOUT_FILENO);
  if (options.stderr_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, options.stderr_fd, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, channel_fd, kChildChannelFd);
  if (!options.current_directory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.current_directory.value().c_str());
  pid_t pid = -1;
  const int error =
      posix_spawn(&pid, argv[0], &actions, /*attrp=*/nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    LOG(ERROR) << "the utility process could not be started: " << std::strerror(error);
    return std::nullopt;
  }
  return pid;
}

}  // namespace

ServiceProcessHost::Options::Options() = default;
ServiceProcessHost::Options::Options(Options&&) noexcept = default;
ServiceProcessHost::Options& ServiceProcessHost::Options::operator=(Options&&) noexcept = default;
ServiceProcessHost::Options::~Options() = default;

// static
void ServiceProcessHost::LaunchService(std::string_view interface_name,
                                       ipc::MessagePipeHandle pipe,
                                       Options options) {
  const int child_id = NextChildProcessId();
  const base::CommandLine command_line =
      ChildCommandLine(interface_name, child_id, options.extra_switches);
  const std::optional<pid_t> pid =
      pipe.is_valid() ? SpawnChild(command_line, pipe.get(), options) : std::nullopt;
  base::Process process = pid ? base::Process::Open(*pid) : base::Process();
  if (!process.IsValid()) {
    if (pid) {
      // Started but not watchable: of no use, and it must not be left behind.
      ::kill(*pid, SIGKILL);
      while (::waitpid(*pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    ipc::ClosePipeWithReason(std::move(pipe), kExitCodeServiceLaunchFailed,
                             "the utility process could not be started");
    return;
  }
  // The child has its own copy of the pipe now.
  pipe.reset();
  ChildProcessData data;
  data.process_type = kProcessTypeUtility;
  data.id = child_id;
  data.pid = *pid;
  data.metrics_name = std::string(interface_name);
  data.name = options.display_name;
  auto host = std::make_unique<UtilityChildHost>(std::move(data), std::move(process),
                                                 std::move(options.process_callback));
  UtilityChildHost* raw = host.get();
  RunningChildren().emplace(child_id, std::move(host));
  // As a real launch answers: after the caller has returned, so that it can listen first.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](int id, UtilityChildHost* host) {
                       const auto it = RunningChildren().find(id);
                       if (it != RunningChildren().end() && it->second.get() == host)
                         host->OnLaunched();
                     },
                     child_id, raw));
}

}  // namespace content
