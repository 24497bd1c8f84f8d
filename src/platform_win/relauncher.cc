/*
 * Both ends of the handover between the old instance and the new one. LaunchRelauncherHelper runs
 * in the old process and RelaunchHelperMain in the process it starts; they share only the command
 * line and a named event. Each side calls CreateEventW with the same name, so whichever comes
 * first makes the event and the other gets the same one. The element order built on one side is
 * what the other side parses, so the two must change together.
 */
#include "src/platform_win/relauncher.h"

#include <string>

#include "engine/base/logging.h"
#include "engine/base/path_service.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/child_process_command_line.h"
#include "engine/content/content_switches.h"
#include "src/common/process_switches.h"
#include "src/startup/command_line_arguments.h"
#include "winsys/kernel/event.h"
#include "winsys/kernel/process.h"
#include "winsys/kernel/wait.h"

namespace brindlex {

namespace {

// Waits until the parent process has ended. False when the parent cannot be found or opened.
bool SynchronizeWithParent() {
  auto query = reinterpret_cast<winsys::NtQueryInformationProcessFunction>(
      winsys::GetNativeProcAddress("NtQueryInformationProcess"));
  if (!query) {
    LOG(ERROR) << "Cannot find NtQueryInformationProcess";
    return false;
  }
  winsys::PROCESS_BASIC_INFORMATION info;
  // A negative status means failure; zero and above is success.
  if (query(winsys::GetCurrentProcess(), winsys::ProcessBasicInformation, &info, sizeof(info),
            nullptr) < 0) {
    LOG(ERROR) << "Cannot read the parent process id";
    return false;
  }
  // The right to wait for the parent is all the relauncher needs of it.
  winsys::HANDLE parent =
      winsys::OpenProcess(winsys::SYNCHRONIZE, false,
                          static_cast<winsys::DWORD>(info.inherited_from_unique_process_id));
  // A parent that has already ended may end up here too. Giving up is deliberate, as there is then
  // no handle that could show when the old instance ended.
  if (!parent) {
    LOG(ERROR) << "Cannot open the parent process " << info.inherited_from_unique_process_id << ": "
               << winsys::SystemErrorText(winsys::GetLastError());
    return false;
  }
  // From here on the parent's end cannot go unseen: let it go on.
  winsys::HANDLE event = winsys::CreateEventW(
      nullptr, true, false, RelauncherWaitEventName(winsys::GetCurrentProcessId()));
  // Without an event the relauncher still goes on: the old process then merely waits out its
  // handshake timeout.
  if (event)
    winsys::SetEvent(event);
  // The event stays open during this wait. It is a manual-reset event, so an old process that gets
  // to its own CreateEventW only now still finds it signalled.
  winsys::WaitForSingleObject(parent, winsys::INFINITE);
  if (event)
    winsys::CloseHandle(event);
  winsys::CloseHandle(parent);
  return true;
}

// 0 when the new instance started.
int LaunchRelaunchTarget(const std::vector<std::u16string>& relauncher_arguments,
                         const std::vector<std::u16string>& argv) {
  winsys::PROCESS_INFORMATION started;
  if (!winsys::CreateProcessW(BuildQuotedCommandLine(argv), &started))
    return 1;
  // Closing the handle does not end the new instance; it runs on after the relauncher has exited.
  winsys::CloseHandle(started.process);
  return 0;
}

}  // namespace

std::u16string RelauncherTypeSwitch() {
  return u"--" + base::ASCIIToUTF16(content::switches::kProcessType) + u"=" +
         base::ASCIIToUTF16(switches::kRelauncherProcess);
}

std::u16string RelauncherSandboxSwitch() {
  return u"--" + base::ASCIIToUTF16(content::switches::kNoSandbox);
}

// The id is printed as a signed number, so 0xFFFFFFFF gives the suffix "_-1". Both processes build
// the name here and therefore agree on it.
std::u16string RelauncherWaitEventName(winsys::DWORD process_id) {
  return std::u16string(kRelauncherWaitEventPrefix) +
         std::u16string(kRelauncherWaitEventSeparator) +
         base::ASCIIToUTF16(std::to_string(static_cast<int32_t>(process_id)));
}

bool LaunchRelauncherHelper(const base::FilePath& executable,
                            const std::vector<std::u16string>& relauncher_arguments,
                            const std::vector<std::u16string>& argv) {
  std::vector<std::u16string> command = {base::UTF8ToUTF16(executable.value()),
                                         RelauncherTypeSwitch(), RelauncherSandboxSwitch()};
  // These go before the separator and must not contain "--" themselves: the relauncher splits at
  // the first one it meets, and the rest would become part of the new instance's arguments.
  command.insert(command.end(), relauncher_arguments.begin(), relauncher_arguments.end());
  command.emplace_back(kRelauncherArgumentSeparator);
  command.insert(command.end(), argv.begin(), argv.end());

  winsys::PROCESS_INFORMATION started;
  if (!winsys::CreateProcessW(BuildQuotedCommandLine(command), &started)) {
    LOG(ERROR) << "Cannot start the relauncher";
    return false;
  }
  // Until the relauncher holds a handle on this process, this process must not end.
  winsys::HANDLE event =
      winsys::CreateEventW(nullptr, true, false, RelauncherWaitEventName(started.process_id));
  // The event can be made only after the start, because its name holds the new process's id. If it
  // cannot be made there is no handshake, but the relauncher runs and the result is still true.
  if (event) {
    // The result is ignored on purpose of the contract: true means started, not ready. The timeout
    // keeps a relauncher that stopped early from blocking this thread for good.
    winsys::WaitForSingleObject(event, kRelauncherHandshakeTimeoutMs);
    winsys::CloseHandle(event);
  }
  winsys::CloseHandle(started.process);
  return true;
}

bool RelaunchApplication(const std::vector<std::u16string>& argv) {
  base::FilePath executable;
  if (!base::PathService::Get(content::kPathKeyChildProcessExe, &executable)) {
    LOG(ERROR) << "No executable to run";
    return false;
  }
  return LaunchRelauncherHelper(executable, {}, argv);
}

bool RelaunchApplicationUtf8(const std::vector<std::string>& argv) {
  std::vector<std::u16string> wide;
  wide.reserve(argv.size());
  for (const std::string& argument : argv)
    wide.push_back(base::UTF8ToUTF16(argument));
  return RelaunchApplication(wide);
}

int RelaunchHelperMain() {
  std::vector<std::u16string> arguments;
  for (const std::string& argument : GetCommandLineArguments())
    arguments.push_back(base::UTF8ToUTF16(argument));
  // Four elements are program, type, sandbox switch and separator. A line of exactly these passes
  // here and fails below, after the wait, because argv is empty.
  if (arguments.size() < 4 || arguments[1] != RelauncherTypeSwitch()) {
    LOG(ERROR) << "This is not a relauncher's command line; nothing is started";
    return 1;
  }
  if (!SynchronizeWithParent())
    return 1;

  std::vector<std::u16string> relauncher_arguments;
  std::vector<std::u16string> argv;
  bool after_separator = false;
  // Starts after the program and the type, so --no-sandbox ends up among the relauncher's own
  // arguments. For "app --type=relauncher --no-sandbox -- new -- x", argv becomes new, --, x.
  for (size_t i = 2; i < arguments.size(); ++i) {
    // Only the first separator is dropped; a later "--" belongs to the new instance.
    if (!after_separator && arguments[i] == kRelauncherArgumentSeparator) {
      after_separator = true;
      continue;
    }
    (after_separator ? argv : relauncher_arguments).push_back(arguments[i]);
  }
  if (argv.empty()) {
    LOG(ERROR) << "Nothing to relaunch";
    return 1;
  }
  if (LaunchRelaunchTarget(relauncher_arguments, argv) != 0) {
    LOG(ERROR) << "Cannot start the new instance";
    return 1;
  }
  return 0;
}

}  // namespace brindlex
