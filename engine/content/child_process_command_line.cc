/*
 * Composes a child's command line from the main process's state. Fixed lists per process type say
 * which switches are copied over; feature and field-trial state comes from the live registries
 * where they exist, and from the main process's command line otherwise. The embedder's hook then
 * adds to the result.
 */
#include "engine/content/child_process_command_line.h"

#include <array>
#include <string>

#include "engine/base/base_paths.h"
#include "engine/base/feature_list.h"
#include "engine/base/field_trial.h"
#include "engine/base/path_service.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/content_switches.h"
#include "engine/crash/crash_handler_client.h"
#include "engine/sandbox/testing/sandbox_probe.h"

namespace content {

namespace {

// The stated size must match the entries: a size too large would leave empty names at the end, and
// one too small does not compile.
constexpr std::array<std::string_view, 8> kRendererSwitches = {
    switches::kEnableLogging,   switches::kLogFile,
    switches::kVerbosity,       switches::kLang,
    switches::kNoSandbox,       switches::kAllowFileAccessFromFiles,
    switches::kJavaScriptFlags, sandbox::testing::kSandboxProbeSwitch,
};
// Unlike a renderer, a utility process gets neither the file-access switch nor the JavaScript
// flags.
constexpr std::array<std::string_view, 6> kUtilitySwitches = {
    switches::kEnableLogging, switches::kLogFile,   switches::kVerbosity,
    switches::kLang,          switches::kNoSandbox, sandbox::testing::kSandboxProbeSwitch,
};
// Leaves out the language and the sandbox probe as well.
constexpr std::array<std::string_view, 4> kGpuSwitches = {
    switches::kEnableLogging,
    switches::kLogFile,
    switches::kVerbosity,
    switches::kNoSandbox,
};

// The embedder's path key is asked first; the running executable is used only when that lookup
// fails.
base::FilePath ChildProcessExecutable() {
  base::FilePath program;
  if (base::PathService::Get(kPathKeyChildProcessExe, &program))
    return program;
  base::PathService::Get(base::FILE_EXE, &program);
  return program;
}

// Presence is tested, not the value, so a switch without a value is still copied, and an absent
// one does not turn up in the child with an empty value.
void CopySwitch(const base::CommandLine& from, std::string_view name, base::CommandLine* to) {
  if (from.HasSwitch(name))
    to->AppendSwitchNative(name, from.GetSwitchValueNative(name));
}

// Here an empty value means there is nothing to pass on, so the switch is left out altogether.
void AppendNonEmpty(std::string_view name, const std::string& value, base::CommandLine* to) {
  if (!value.empty())
    to->AppendSwitchNative(name, value);
}

// An installed list replaces the command line's values and is not merged with them. With
// --enable-features=A on the command line and a list that enables A and B, the child gets "A,B";
// if the list has no overrides, the child gets neither switch.
void AppendFeatureState(const base::CommandLine& browser_command_line,
                        base::CommandLine* command_line) {
  if (const base::FeatureList* features = base::FeatureList::GetInstance()) {
    std::string enable;
    std::string disable;
    features->GetFeatureOverrides(&enable, &disable);
    AppendNonEmpty(base::switches::kEnableFeatures, enable, command_line);
    AppendNonEmpty(base::switches::kDisableFeatures, disable, command_line);
  } else {
    CopySwitch(browser_command_line, base::switches::kEnableFeatures, command_line);
    CopySwitch(browser_command_line, base::switches::kDisableFeatures, command_line);
  }
  // Chosen separately from the feature list: either registry may exist without the other.
  if (base::FieldTrialList::GetInstance()) {
    AppendNonEmpty(base::switches::kForceFieldTrials, base::FieldTrialList::AllTrialsAsString(),
                   command_line);
  } else {
    CopySwitch(browser_command_line, base::switches::kForceFieldTrials, command_line);
  }
}

}  // namespace

// The spans point at constant arrays of static lifetime, so callers may keep them.
std::span<const std::string_view> ChildSwitchesCopiedFor(std::string_view process_type) {
  if (process_type == switches::kRendererProcess)
    return kRendererSwitches;
  if (process_type == switches::kUtilityProcess)
    return kUtilitySwitches;
  if (process_type == switches::kGpuProcess)
    return kGpuSwitches;
  return {};
}

base::CommandLine BuildChildProcessCommandLine(std::string_view process_type,
                                               int child_process_id,
                                               const base::CommandLine& browser_command_line) {
  base::CommandLine command_line(ChildProcessExecutable());
  command_line.AppendSwitchASCII(switches::kProcessType, process_type);
  for (std::string_view name : ChildSwitchesCopiedFor(process_type))
    CopySwitch(browser_command_line, name, &command_line);
  AppendFeatureState(browser_command_line, &command_line);
  // Every child registers with the crash handler this process registered with.
  AppendNonEmpty(crash_kit::kCrashHandlerSocketSwitch, crash_kit::CrashHandlerSocketName(),
                 &command_line);
  // Both the content client and its browser client may be absent; the engine's part of the line is
  // then the whole result.
  if (ContentClient* client = GetContentClient()) {
    if (ContentBrowserClient* browser = client->browser())
      browser->AppendExtraCommandLineSwitches(&command_line, child_process_id);
  }
  return command_line;
}

}  // namespace content
