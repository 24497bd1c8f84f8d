/*
 * Writes, removes and reads back the registry values that make Windows start a program at login.
 * Writing and reading build the value name and the command through the same helpers, so a
 * registration is recognised by comparing its stored text with a freshly built command. Apart from
 * that, the run keys of both hives are searched for entries that start the same program under any
 * name, and the approval key of the same hive tells whether each is enabled. A missing approval
 * value means enabled, which is why enabling an entry deletes its value.
 */
#include "src/platform_win/login_items.h"

#include <algorithm>

#include "engine/base/base_paths.h"
#include "engine/base/file_path.h"
#include "engine/base/path_service.h"
#include "engine/base/utf_string_conversions.h"
#include "src/platform_win/application_identity.h"
#include "src/platform_win/command_line_quoting.h"
#include "src/platform_win/registry_key.h"
#include "winsys/kernel/process.h"

namespace brindlex {

namespace {

// Approval values longer than this are not read (and leave their entry enabled).
constexpr size_t kApprovalValueMaxSize = 24;

// On failure `*path` stays as it was; an empty path from the lookup counts as failure too.
bool CurrentExecutable(std::u16string* path) {
  base::FilePath executable;
  if (!base::PathService::Get(base::FILE_EXE, &executable) || executable.empty())
    return false;
  *path = base::UTF8ToUTF16(executable.value());
  return true;
}

std::u16string ValueName(const LoginItemSettings& settings) {
  return settings.name.empty() ? std::u16string(GetApplicationUserModelId()) : settings.name;
}

// A program path that a script quoted itself, as it would for the platform's command lines.
bool IsQuotedProgram(std::u16string_view path) {
  return !path.empty() && path.front() == u'"';
}

// Folds A to Z only: u'Q' becomes u'q', while letters outside ASCII stay as they are and have to
// match exactly.
char16_t FoldCase(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The sizes are compared first because std::equal reads as many characters from `b` as `a` has.
// The paths are compared as text, so two spellings of one file count as different.
bool SamePath(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

// Enabled is the answer whenever the key or value is missing, too long or not binary. Only a
// readable binary value with a different beginning disables the entry.
bool IsEnabledByApproval(winsys::HKEY root, const std::u16string& name) {
  RegistryKey approval;
  if (approval.Open(root, kStartupApprovedKey, winsys::KEY_QUERY_VALUE) != winsys::ERROR_SUCCESS)
    return true;
  winsys::DWORD type = winsys::REG_NONE;
  std::vector<uint8_t> data;
  if (!approval.ReadBytes(name, kApprovalValueMaxSize, &type, &data) ||
      type != winsys::REG_BINARY) {
    return true;
  }
  // Only the bytes before the first zero count. {3, 0, 0, ...} gives {3}, which differs from the
  // pattern's {2}, so the entry is disabled; {2, 0, 9, 9} gives {2} and is enabled. A value that
  // starts with zero gives an empty head, which also means enabled.
  const auto end = std::find(data.begin(), data.end(), 0);
  const std::vector<uint8_t> head(data.begin(), end);
  const std::vector<uint8_t> pattern(
      kEnabledApprovalPattern,
      std::find(std::begin(kEnabledApprovalPattern), std::end(kEnabledApprovalPattern), 0));
  return head.empty() || head == pattern;
}

// Appends to `entries`, so one vector can gather several hives. A run key that cannot be opened
// adds nothing.
void CollectEntries(winsys::HKEY root,
                    std::u16string_view scope,
                    const std::u16string& target,
                    std::vector<LaunchEntry>* entries) {
  RegistryKey run;
  if (run.Open(root, kRunKey, winsys::KEY_QUERY_VALUE) != winsys::ERROR_SUCCESS)
    return;
  for (const std::u16string& name : run.ValueNames()) {
    std::u16string command;
    if (!run.ReadText(name, &command))
      continue;
    // Splitting undoes the quoting: "/opt/My Editor/editor" in quotes followed by --hidden gives
    // two elements, the first being the bare path that `target` is compared with.
    std::vector<std::u16string> argv = winsys::CommandLineToArgvW(command);
    if (argv.empty() || !SamePath(argv.front(), target))
      continue;
    LaunchEntry entry;
    entry.name = name;
    entry.path = argv.front();
    entry.scope = std::u16string(scope);
    entry.args.assign(argv.begin() + 1, argv.end());
    // The approval is looked up in the hive the entry came from, under the same name.
    entry.enabled = IsEnabledByApproval(root, name);
    entries->push_back(std::move(entry));
  }
}

}  // namespace

bool BuildLoginCommand(std::u16string* path, const std::vector<std::u16string>& arguments) {
  if (path->empty() && !CurrentExecutable(path))
    return false;
  std::u16string command;
  // A program that is already quoted goes in unchanged, since quoting it again would make its
  // quotes part of the path. The arguments are still quoted one by one.
  if (IsQuotedProgram(*path))
    command = *path;
  else
    AppendQuotedArgument(*path, Quoting::kWhereNeeded, &command);
  for (const std::u16string& argument : arguments)
    AppendQuotedArgument(argument, Quoting::kWhereNeeded, &command);
  *path = std::move(command);
  return true;
}

// With open_at_login off, both values go. Otherwise the command is written first and the approval
// value then set or cleared to match `enabled`; if no command can be built, the registry values
// stay as they are.
void ApplyStartupRegistration(const LoginItemSettings& settings) {
  RegistryKey run;
  RegistryKey approval;
  run.Create(winsys::HKEY_CURRENT_USER, kRunKey, winsys::KEY_ALL_ACCESS);
  approval.Create(winsys::HKEY_CURRENT_USER, kStartupApprovedKey, winsys::KEY_ALL_ACCESS);
  const std::u16string name = ValueName(settings);
  if (!settings.open_at_login) {
    // Removing the approval value as well leaves no disabled marker behind for an entry that no
    // longer exists.
    approval.DeleteValue(name);
    run.DeleteValue(name);
    return;
  }
  // A copy, because BuildLoginCommand() replaces the path it is given with the whole command.
  std::u16string command = settings.path;
  if (!BuildLoginCommand(&command, settings.args))
    return;
  run.WriteText(name, command);
  if (settings.enabled) {
    approval.DeleteValue(name);
    return;
  }
  RegistryKey disabled;
  if (disabled.Open(winsys::HKEY_CURRENT_USER, kStartupApprovedKey, winsys::KEY_ALL_ACCESS) ==
      winsys::ERROR_SUCCESS) {
    disabled.WriteBytes(name, winsys::REG_BINARY,
                        std::vector<uint8_t>(std::begin(kDisabledApprovalMarker),
                                             std::end(kDisabledApprovalMarker)));
  }
}

// Answers two separate questions. open_at_login asks whether the value under this name is exactly
// this command; launch_items lists entries by program path, whatever their name or arguments. So
// the first can be false while the list is not empty, for instance when only the arguments differ.
LoginItemSettings ReadStartupRegistration(const LoginItemSettings& options) {
  LoginItemSettings settings;
  RegistryKey run;
  if (run.Create(winsys::HKEY_CURRENT_USER, kRunKey, winsys::KEY_ALL_ACCESS) ==
      winsys::ERROR_SUCCESS) {
    std::u16string stored;
    std::u16string command = options.path;
    if (run.ReadText(ValueName(options), &stored) && BuildLoginCommand(&command, options.args))
      settings.open_at_login = stored == command;
  }
  // The entries are compared by bare program path, so a quoted path is split and only its first
  // element kept.
  std::u16string target = options.path;
  if (IsQuotedProgram(target)) {
    const std::vector<std::u16string> argv = winsys::CommandLineToArgvW(target);
    target = argv.empty() ? std::u16string() : argv.front();
  }
  // Without a program to look for, open_at_login is still returned as found above, with no launch
  // items.
  if (target.empty() && !CurrentExecutable(&target))
    return settings;
  // The user's entries come before the machine's, an order the tests rely on.
  CollectEntries(winsys::HKEY_CURRENT_USER, kUserHiveScope, target, &settings.launch_items);
  CollectEntries(winsys::HKEY_LOCAL_MACHINE, kMachineHiveScope, target, &settings.launch_items);
  settings.executable_will_launch_at_login =
      std::any_of(settings.launch_items.begin(), settings.launch_items.end(),
                  [](const LaunchEntry& entry) { return entry.enabled; });
  return settings;
}

}  // namespace brindlex
