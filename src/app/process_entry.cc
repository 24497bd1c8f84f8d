#include "src/app/process_entry.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/environment.h"
#include "engine/base/file_path.h"
#include "engine/base/logging.h"
#include "engine/content/content_main_runner.h"
#include "engine/content/content_switches.h"
#include "engine/content/sandbox_interface_info.h"
#include "src/app/node_main.h"
#include "src/app/startup_delegate.h"
#include "src/common/process_role.h"
#include "src/common/process_switches.h"
#include "src/startup/command_line_arguments.h"
#include "src/startup/crash_handler_stand_in.h"
#include "src/startup/exit_code_watcher.h"
#include "src/startup/fuses.h"
#include "src/startup/process_handle.h"
#include "src/startup/route_stdio.h"

namespace brindlex {

namespace {

constexpr std::string_view kArgumentSeparator = "--";
constexpr wint_t kReplacementCharacter = 0xFFFD;

// The code point at `*offset` of `text`, advancing `*offset` past it. ICU's decoder rather than a
// hand-written one: it knows every ill-formed sequence (overlong forms, surrogates, truncation).
wint_t NextCodePoint(std::string_view text, size_t* offset) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data()) + *offset;
  // A code point takes at most 4 bytes; looking at no more keeps the decoder's 32-bit offsets
  // safe whatever the argument's length.
  const auto length = static_cast<int32_t>(std::min<size_t>(text.size() - *offset, 4));
  int32_t i = 0;
  UChar32 code_point = 0;
  U8_NEXT(bytes, i, length, code_point);
  *offset += static_cast<size_t>(i);
  return code_point < 0 ? kReplacementCharacter : static_cast<wint_t>(code_point);
}

bool LooksLikeUrl(std::string_view argument) {
  size_t offset = 0;
  if (argument.empty() || !std::iswalpha(NextCodePoint(argument, &offset)))
    return false;
  for (size_t index = 1; offset < argument.size(); ++index) {
    const wint_t c = NextCodePoint(argument, &offset);
    if (std::iswspace(c))
      return false;
    if (c == L':')
      return index != 1;
  }
  return false;
}

// Copies of the arguments, as a writable vector for a main() of the script runtime (which may
// rewrite the memory it is given); released with this object.
class ArgumentCopies {
 public:
  ArgumentCopies(int argc, const char* const* argv) {
    copies_.reserve(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) {
      // The kernel's argument vector has no null entry below argc.
      CHECK(argv[i]);
      copies_.emplace_back(argv[i]);
    }
    pointers_.reserve(copies_.size() + 1);
    for (std::string& copy : copies_)
      pointers_.push_back(copy.data());
    pointers_.push_back(nullptr);
  }
  ArgumentCopies(const ArgumentCopies&) = delete;
  ArgumentCopies& operator=(const ArgumentCopies&) = delete;

  int argc() const { return static_cast<int>(copies_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> copies_;
  std::vector<char*> pointers_;
};

int RunScriptRuntimeRoad(ArgumentCopies& arguments) {
  // The engine of this build keeps no internationalisation data of its own: the script runtime
  // loads the system's ICU itself.
  return NodeMain(arguments.argc(), arguments.argv());
}

// Creates the watcher on the client named by the initial-client switch, started when it could be
// initialised; nothing when the client cannot be watched (the handler runs without it).
std::unique_ptr<ExitCodeWatcher> WatchCrashClient(const base::CommandLine& command_line) {
  const std::optional<InitialClientData> client_data = ParseInitialClientData(
      command_line.GetSwitchValueASCII(content::switches::kInitialClientData));
  if (!client_data) {
    LOG(WARNING) << "crash handler: no usable --" << content::switches::kInitialClientData
                 << "; running without an exit-code watcher";
    return nullptr;
  }
  ProcessHandle client = ProcessHandle::Open(client_data->client_process_id);
  if (!client.IsValid()) {
    LOG(WARNING) << "crash handler: cannot watch client process " << client_data->client_process_id
                 << "; running without an exit-code watcher";
    return nullptr;
  }
  auto watcher = std::make_unique<ExitCodeWatcher>();
  if (!watcher->Initialize(std::move(client)) || !watcher->StartWatching())
    LOG(WARNING) << "crash handler: the exit-code watcher could not start";
  return watcher;
}

int RunCrashHandlerRoad(const base::CommandLine& command_line) {
  std::unique_ptr<ExitCodeWatcher> watcher = WatchCrashClient(command_line);
  const base::FilePath user_data_dir =
      command_line.GetSwitchValuePath(content::switches::kUserDataDir);
  const int exit_code =
      CrashHandlerMain(command_line, user_data_dir, content::switches::kProcessType,
                       content::switches::kUserDataDir);
  if (watcher && exit_code != 0)
    watcher->StopWatching();
  watcher.reset();
  return exit_code;
}

int RunContentRoad(int argc,
                   const char* const* argv,
                   const StartupClientFactories& client_factories) {
  // The engine's base library has no process setting to make before its start-up runs.
  if (!CheckUrlArgumentBlock(argc, argv)) {
    // The argument itself is not repeated: it may be long, and it came from whoever launched us.
    LOG(ERROR) << "refusing the command line: an argument that looks like a URL may only be "
                  "followed by \"--\" and what comes after it";
    return kExitCodeBadCommandLine;
  }
  content::SandboxInterfaceInfo sandbox_info;
  content::InitializeSandboxInfo(&sandbox_info);
  StartupDelegate delegate(client_factories);
  content::ContentMainParams params(&delegate);
  params.sandbox_info = &sandbox_info;
  params.argc = argc;
  params.argv = argv;
  StoreCommandLineArguments(argc, argv);
  return content::MainRunnerRun(params);
}

}  // namespace

int ProcessEntry(int argc, char** argv, const StartupClientFactories& client_factories) {
  // The analogue of a command line that cannot be split: no argument vector at all.
  if (argc < 0 || !argv)
    return kExitCodeBadCommandLine;

  const std::unique_ptr<base::Environment> environment = base::Environment::Create();
  // With the fuse off the variable is not even looked at.
  const bool run_as_node = FuseAllowsRunAsNode() && environment->HasVar(env_vars::kRunAsNode);
  if (run_as_node || !environment->HasVar(env_vars::kNoAttachConsole))
    RouteStdioToConsole(/*create_console_if_not_found=*/false);
  else
    LeaveStdioWithoutConsole();

  ArgumentCopies arguments(argc, argv);
  if (run_as_node)
    return RunScriptRuntimeRoad(arguments);

  base::CommandLine::Init(arguments.argc(), arguments.argv());
  const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
  if (GetProcessTypeText() == switches::kCrashHandlerProcess)
    return RunCrashHandlerRoad(command_line);
  return RunContentRoad(argc, argv, client_factories);
}

bool CheckUrlArgumentBlock(int argc, const char* const* argv) {
  if (argc <= 0 || !argv)
    return true;
  bool seen_url = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view argument = argv[i] ? argv[i] : "";
    if (argument == kArgumentSeparator)
      return true;
    if (seen_url)
      return false;
    seen_url = LooksLikeUrl(argument);
  }
  return true;
}

}  // namespace brindlex
