#include "src/startup/crash_handler_stand_in.h"

#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "engine/base/base_paths.h"
#include "engine/base/logging.h"
#include "engine/base/path_service.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/string_util.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/content_switches.h"
#include "engine/content/embedder_paths.h"
#include "engine/crash/crash_handler.h"
#include "engine/crash/crash_handler_client.h"
#include "src/common/process_switches.h"
#include "src/startup/crash_reporter_client.h"
#include "src/startup/runtime_path_provider.h"

namespace brindlex {

namespace {

// The switches of the main process that the handler gets too: where the user data is, and where
// its log lines go.
constexpr const char* kHandlerCopiedSwitches[] = {
    content::switches::kUserDataDir,
    content::switches::kEnableLogging,
    content::switches::kLogFile,
};

int ListenFdFrom(const base::CommandLine& command_line) {
  int fd = -1;
  const std::string value =
      command_line.GetSwitchValueASCII(crash_kit::kCrashHandlerListenFdSwitch);
  if (value.empty() || !base::IsAsciiDigit(value.front()) || !base::StringToInt(value, &fd))
    return -1;
  return fd;
}

// Where reports go until the main process says: the crash folder as this process sees it.
base::FilePath FallbackDumpDirectory(const base::FilePath& user_data_dir) {
  content::RegisterEmbedderPathProvider();
  RegisterRuntimePathProvider();
  if (!user_data_dir.empty()) {
    base::PathService::OverrideAndCreateIfNeeded(content::DIR_USER_DATA, user_data_dir,
                                                 /*is_absolute=*/false, /*create=*/false);
  }
  CrashClientInit();
  base::FilePath directory;
  CrashClientDumpLocation(&directory);
  return directory;
}

}  // namespace

std::optional<InitialClientData> ParseInitialClientData(std::string_view value) {
  // The number parser would take a sign; a process id is written without one.
  if (value.empty() || !base::IsAsciiDigit(value.front()))
    return std::nullopt;
  int pid = 0;
  if (!base::StringToInt(value, &pid) || pid <= 0)
    return std::nullopt;
  return InitialClientData{pid};
}

int CrashHandlerMain(const base::CommandLine& command_line,
                     const base::FilePath& user_data_dir,
                     std::string_view process_type_switch,
                     std::string_view user_data_dir_switch) {
  crash_kit::CrashHandlerOptions options;
  options.listen_fd = ListenFdFrom(command_line);
  if (const std::optional<InitialClientData> client = ParseInitialClientData(
          command_line.GetSwitchValueASCII(content::switches::kInitialClientData))) {
    options.initial_client = client->client_process_id;
  }
  base::FilePath executable;
  base::PathService::Get(base::FILE_EXE, &executable);
  std::u16string product;
  std::u16string version;
  CrashClientProductInfo(executable, &product, &version);
  options.product = base::UTF16ToUTF8(product);
  options.version = base::UTF16ToUTF8(version);
  if (options.listen_fd >= 0) {
    options.dump_directory = FallbackDumpDirectory(user_data_dir);
    CrashClientAnnotations(&options.extras);
  }
  return crash_kit::RunCrashHandler(std::move(options));
}

bool StartCrashHandlerProcess() {
  if (!crash_kit::CrashHandlerSocketName().empty())
    return true;
  const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
  base::FilePath executable;
  if (!base::PathService::Get(base::FILE_EXE, &executable))
    return false;
  std::vector<std::string> arguments = {
      std::string("--") + content::switches::kProcessType + "=" + switches::kCrashHandlerProcess,
      std::string("--") + content::switches::kInitialClientData + "=" +
          base::NumberToString(static_cast<int>(::getpid())),
  };
  for (const char* name : kHandlerCopiedSwitches) {
    if (!command_line.HasSwitch(name))
      continue;
    const std::string value = command_line.GetSwitchValueNative(name);
    arguments.push_back(std::string("--") + name + (value.empty() ? "" : "=" + value));
  }
  // The client is installed now, so that the dump-directory variable applies from the start;
  // whether the main process itself reports is the crash-reporting module's start to decide.
  CrashClientInit();
  return crash_kit::StartCrashHandler(executable, arguments);
}

void ConfigureCrashHandlerFromClient() {
  if (crash_kit::CrashHandlerSocketName().empty())
    return;
  base::FilePath directory;
  CrashClientDumpLocation(&directory);
  std::map<std::string, std::string> extras;
  CrashClientAnnotations(&extras);
  crash_kit::ConfigureCrashHandler(directory, extras);
}

}  // namespace brindlex
