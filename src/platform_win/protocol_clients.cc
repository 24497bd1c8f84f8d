/*
 * Registers, checks and removes a program as the current user's handler for a URL scheme, and
 * looks up which application handles a URL. The launch command's text is the identity of a
 * registration: setting stores it under the scheme's class key, and checking and removing rebuild
 * it from the same program and compare it with the stored text. Writes go to the current user's
 * classes, while lookups read the merged view of all classes. Scheme names are validated before
 * they become part of a key path.
 */
#include "src/platform_win/protocol_clients.h"

#include <algorithm>

#include "engine/base/base_paths.h"
#include "engine/base/file_path.h"
#include "engine/base/path_service.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/url/url.h"
#include "src/platform_win/command_line_quoting.h"
#include "src/platform_win/registry_key.h"

namespace brindlex {

namespace {

// Counted in characters, as AssocQueryStringW expects, with the terminating null included.
constexpr winsys::DWORD kAssociationBufferLength = 1024;

// A null character would end the command line early when the stored text is used.
bool HasNul(std::u16string_view text) {
  return text.find(u'\0') != std::u16string_view::npos;
}

// kUserClassesKey already ends with the path separator, so the scheme follows directly. Code that
// opens the parent key itself cuts that last character off.
std::u16string ClassKeyPath(const std::string& scheme) {
  return std::u16string(kUserClassesKey) + base::UTF8ToUTF16(scheme);
}

std::u16string CommandKeyPath(const std::string& scheme) {
  return ClassKeyPath(scheme) + std::u16string(kSchemeShellKeySuffix) +
         std::u16string(kOpenCommandKeySuffix);
}

bool IsSchemeLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// Accepts "my-app+1" but not "1app", "" or "a\b". Excluding the backslash keeps the scheme a
// single key name, and excluding the empty string keeps the path from meaning the classes key
// itself.
bool IsValidScheme(std::string_view scheme) {
  if (scheme.empty() || !IsSchemeLetter(scheme.front()))
    return false;
  return std::all_of(scheme.begin(), scheme.end(), [](char c) {
    return IsSchemeLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
}

// An empty program stands for the running executable. The result is the program, its arguments in
// order and the URL placeholder last, each quoted even when it has no spaces, so equal inputs give
// equal text.
bool BuildProtocolLaunchCommand(const ProtocolClientProgram& program, std::u16string* command) {
  std::u16string executable = program.program;
  if (executable.empty()) {
    base::FilePath path;
    if (!base::PathService::Get(base::FILE_EXE, &path) || path.empty())
      return false;
    executable = base::UTF8ToUTF16(path.value());
  }
  if (HasNul(executable) || std::any_of(program.arguments.begin(), program.arguments.end(),
                                        [](const std::u16string& a) { return HasNul(a); })) {
    return false;
  }
  // Cleared only after the checks, so a failed call leaves the caller's string as it was.
  command->clear();
  AppendQuotedArgument(executable, Quoting::kAlways, command);
  for (const std::u16string& argument : program.arguments)
    AppendQuotedArgument(argument, Quoting::kAlways, command);
  AppendQuotedArgument(kUrlPlaceholder, Quoting::kAlways, command);
  return true;
}

bool SetProtocolClient(const std::string& scheme, const ProtocolClientProgram& program) {
  std::u16string command;
  if (!IsValidScheme(scheme) || !BuildProtocolLaunchCommand(program, &command))
    return false;
  RegistryKey class_key;
  // These calls return a system error code, where 0 is success, so the chain stops at the first
  // failure. Values written before it stay.
  if (class_key.Create(winsys::HKEY_CURRENT_USER, ClassKeyPath(scheme), winsys::KEY_ALL_ACCESS) ||
      class_key.WriteText(kUrlProtocolMarkerName, u"") ||
      class_key.WriteText(u"",
                          std::u16string(kUrlProtocolDefaultPrefix) + base::UTF8ToUTF16(scheme))) {
    return false;
  }
  // Written last: on a new registration IsProtocolClient() cannot answer true until the marker and
  // the description are in place.
  RegistryKey command_key;
  return command_key.Create(winsys::HKEY_CURRENT_USER, CommandKeyPath(scheme),
                            winsys::KEY_ALL_ACCESS) == winsys::ERROR_SUCCESS &&
         command_key.WriteText(u"", command) == winsys::ERROR_SUCCESS;
}

// The comparison is exact, so the same program with its arguments in another order, or a path in
// different case, counts as another client.
bool IsProtocolClient(const std::string& scheme, const ProtocolClientProgram& program) {
  std::u16string command;
  if (!IsValidScheme(scheme) || !BuildProtocolLaunchCommand(program, &command))
    return false;
  RegistryKey key;
  std::u16string stored;
  // OpenKey() moves `key` down from the class key to the command key, so ReadText() reads the
  // command. The relative path must not begin with a separator, hence substr(1).
  return key.Open(winsys::HKEY_CURRENT_USER, ClassKeyPath(scheme), winsys::KEY_ALL_ACCESS) ==
             winsys::ERROR_SUCCESS &&
         key.OpenKey(std::u16string(kSchemeShellKeySuffix.substr(1)) +
                         std::u16string(kOpenCommandKeySuffix),
                     winsys::KEY_ALL_ACCESS) == winsys::ERROR_SUCCESS &&
         key.ReadText(u"", &stored) && stored == command;
}

// True means this program is not the handler afterwards, including when it was not before. False
// means an invalid scheme, a command that could not be built, or a failed delete.
bool RemoveProtocolClient(const std::string& scheme, const ProtocolClientProgram& program) {
  if (!IsValidScheme(scheme))
    return false;
  RegistryKey classes;
  std::u16string stored;
  if (classes.Open(winsys::HKEY_CURRENT_USER, kUserClassesKey.substr(0, kUserClassesKey.size() - 1),
                   winsys::KEY_ALL_ACCESS) ||
      classes.OpenKey(base::UTF8ToUTF16(scheme) + std::u16string(kSchemeShellKeySuffix) +
                          std::u16string(kOpenCommandKeySuffix),
                      winsys::KEY_ALL_ACCESS) ||
      !classes.ReadText(u"", &stored)) {
    // Not registered at all, so not registered to this program either.
    return true;
  }
  // No handle into the scheme's keys stays open while they are deleted below.
  classes.Close();
  std::u16string command;
  if (!BuildProtocolLaunchCommand(program, &command))
    return false;
  // Another program's registration is left alone, and the answer is still true.
  if (stored != command)
    return true;
  RegistryKey class_key;
  if (class_key.Open(winsys::HKEY_CURRENT_USER, ClassKeyPath(scheme), winsys::KEY_ALL_ACCESS) !=
      winsys::ERROR_SUCCESS) {
    return true;
  }
  // Deletes everything below that subkey, not just the command, so the comparison above has to
  // come first.
  if (class_key.DeleteTree(kSchemeShellKeySuffix.substr(1)) != winsys::ERROR_SUCCESS)
    return false;
  // With the command gone the program is no longer registered, so the results of this remaining
  // cleanup do not change the answer.
  class_key.DeleteValue(kUrlProtocolMarkerName);
  class_key.WriteText(u"", u"");
  class_key.DeleteValue(u"");
  // Values or keys another program put there keep the class key.
  const bool empty = class_key.IsEmpty();
  // The key is deleted by name through its parent, so its own handle is closed first.
  class_key.Close();
  if (empty) {
    RegistryKey user_classes;
    if (user_classes.Open(winsys::HKEY_CURRENT_USER,
                          kUserClassesKey.substr(0, kUserClassesKey.size() - 1),
                          winsys::KEY_ALL_ACCESS) == winsys::ERROR_SUCCESS) {
      user_classes.DeleteKey(base::UTF8ToUTF16(scheme));
    }
  }
  return true;
}

// Every failure gives an empty string: a URL without a valid scheme, a class that is not marked as
// a protocol, or a failed query.
std::u16string QueryProtocolAssociation(const std::string& url, winsys::ASSOCSTR kind) {
  const std::string scheme = url::Url(url).scheme();
  if (!IsValidScheme(scheme))
    return std::u16string();
  const std::u16string wide_scheme = base::UTF8ToUTF16(scheme);
  RegistryKey key;
  // HKEY_CLASSES_ROOT merges the user's classes with the machine's, so handlers installed for all
  // users are found too. The marker tells a URL scheme from other class names, such as file types.
  if (key.Open(winsys::HKEY_CLASSES_ROOT, wide_scheme, winsys::KEY_QUERY_VALUE) !=
          winsys::ERROR_SUCCESS ||
      !key.HasValue(kUrlProtocolMarkerName)) {
    return std::u16string();
  }
  char16_t buffer[kAssociationBufferLength];
  winsys::DWORD size = kAssociationBufferLength;
  if (winsys::AssocQueryStringW(winsys::ASSOCF_IS_PROTOCOL, kind, wide_scheme, u"", buffer,
                                &size) != winsys::S_OK) {
    return std::u16string();
  }
  return std::u16string(buffer);
}

// The two queries are independent, so either field may be empty while the other is filled.
ProtocolApplication GetProtocolApplication(const std::string& url) {
  ProtocolApplication application;
  std::u16string program = QueryProtocolAssociation(url, winsys::ASSOCSTR_EXECUTABLE);
  application.program = base::FilePath(base::UTF16ToUTF8(program));
  application.name = QueryProtocolAssociation(url, winsys::ASSOCSTR_FRIENDLYAPPNAME);
  return application;
}

}  // namespace brindlex
