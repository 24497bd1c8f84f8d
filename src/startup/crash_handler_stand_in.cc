#include "src/startup/crash_handler_stand_in.h"

#include "engine/base/string_number_conversions.h"
#include "engine/base/string_util.h"
#include "src/startup/role_not_built.h"

namespace brindlex {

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
  return ReportRoleNotBuilt(kCrashHandlerNotBuiltLine);
}

}  // namespace brindlex
