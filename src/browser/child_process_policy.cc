/*
 * Checks which program a child runs and extends its command line in place, each step reading its
 * own source: the path service, the main process's switches, the secure-origin list or the
 * environment. Apart from the two crash keys, the steps share nothing but the command line they
 * append to. Order matters for the sandbox: AppendRendererSandboxSwitch() looks for a
 * kEnableSandbox already there, so CopyMainProcessSwitches() has to run before it.
 */
#include "src/browser/child_process_policy.h"

#include <string>
#include <vector>

#include "engine/base/environment.h"
#include "engine/base/logging.h"
#include "engine/base/path_service.h"
#include "engine/base/string_util.h"
#include "engine/content/child_process_command_line.h"
#include "engine/content/content_switches.h"
#include "engine/content/embedder_paths.h"
#include "engine/content/secure_origin_allowlist.h"
#include "engine/crash/crash_kit.h"
#include "src/common/process_switches.h"
#include "src/startup/node_environment.h"

namespace brindlex {

namespace {

static_assert(content::kPathKeyChildProcessExe == kPathKeyChildProcessExecutable,
              "the engine starts children from the executable the runtime names");
static_assert(content::kSecureOriginListSeparator == kSchemeListSeparator,
              "children split the secure-origin list where the scheme lists split");

crash_kit::StringAnnotation<kChildPathCrashKeyCapacity>& ChildProcessExeCrashKey() {
  // Allocated on first use and never freed, so no static destructor can take the key away while
  // the process exits.
  static auto* const key =
      new crash_kit::StringAnnotation<kChildPathCrashKeyCapacity>(kChildProcessExeCrashKey);
  return *key;
}

crash_kit::StringAnnotation<kChildPathCrashKeyCapacity>& ChildProgramCrashKey() {
  static auto* const key =
      new crash_kit::StringAnnotation<kChildPathCrashKeyCapacity>(kChildProgramCrashKey);
  return *key;
}

}  // namespace

void CheckChildProcessProgram(const base::CommandLine& command_line) {
  const base::FilePath program = command_line.GetProgram();
  base::FilePath child_executable;
  // `known` is part of the CHECK because, with the key unresolved, an empty program could compare
  // equal to an empty path.
  const bool known = base::PathService::Get(content::kPathKeyChildProcessExe, &child_executable);
  ChildProcessExeCrashKey().Set(child_executable.value());
  ChildProgramCrashKey().Set(program.value());
  // The engine launches every child from that executable; anything else is a broken launcher
  // that would run foreign code with the child's rights.
  CHECK(known && base::EqualsCaseInsensitiveASCII(program.value(), child_executable.value()))
      << "a child process must run the child-process executable " << child_executable.value()
      << ", not " << program.value();
}

void AppendUserDataDirSwitch(std::string_view process_type, base::CommandLine* command_line) {
  if (process_type == kNoUserDataProcessType)
    return;
  base::FilePath user_data;
  if (base::PathService::Get(content::DIR_USER_DATA, &user_data))
    command_line->AppendSwitchPath(content::switches::kUserDataDir, user_data);
}

void CopyMainProcessSwitches(const base::CommandLine& main_command_line,
                             base::CommandLine* command_line) {
  for (std::string_view name : kMainProcessSwitchesForChildren) {
    // Presence is tested apart from the value: kEnableSandbox counts without one, and an absent
    // switch must not appear in the child with an empty value.
    if (main_command_line.HasSwitch(name))
      command_line->AppendSwitchNative(name, main_command_line.GetSwitchValueNative(name));
  }
}

void AppendSecureOriginSwitch(base::CommandLine* command_line) {
  // The view is given length 1 because a lone char has no terminating null.
  const std::string list = base::JoinString(content::GetSecureOriginAllowlist(),
                                            std::string_view(&kSchemeListSeparator, 1));
  if (!list.empty())
    command_line->AppendSwitchASCII(content::kSecureOriginAllowlistSwitch, list);
}

void AppendStackDumpSwitch(base::CommandLine* command_line) {
  // Only the variable's presence counts; a value of 0 still adds the switch.
  if (base::Environment::Create()->HasVar(env_vars::kRendererStackDumpsVariable))
    command_line->AppendSwitch(switches::kInProcessStackDump);
}

void AppendRendererSandboxSwitch(bool sandboxed, base::CommandLine* command_line) {
  // An existing kEnableSandbox wins over `sandboxed`: with false, kNoSandbox would otherwise join
  // it and the line would contradict itself.
  if (command_line->HasSwitch(switches::kEnableSandbox))
    return;
  command_line->AppendSwitch(sandboxed ? std::string_view(switches::kEnableSandbox)
                                       : std::string_view(content::switches::kNoSandbox));
}

}  // namespace brindlex
