#include "engine/base/xdg_util.h"

#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/string_split.h"
#include "engine/base/string_util.h"

// Hand-written rather than through a library: the user-dirs lookup of the XDG tools exists only as
// a copied source file, and the GLib lookup caches its answers for the life of the process, which
// would hide the environment that tests and relaunches set.

namespace base {

namespace {

// user-dirs.dirs is a few hundred bytes; anything larger is not that file.
constexpr size_t kMaxUserDirsFileSize = 64 * 1024;
constexpr std::string_view kHomeReference = "$HOME";

// Reads the quoted value that starts at `text` (just after the opening quote).
std::optional<std::string> ReadQuotedValue(std::string_view text) {
  std::string value;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"')
      return value;
    if (text[i] == '\\' && i + 1 < text.size())
      ++i;
    value.push_back(text[i]);
  }
  return std::nullopt;  // No closing quote.
}

std::optional<FilePath> ParseUserDirsLine(std::string_view line,
                                          std::string_view key,
                                          const FilePath& home) {
  line = TrimWhitespaceASCII(line, TRIM_LEADING);
  if (!StartsWith(line, key))
    return std::nullopt;
  line = TrimWhitespaceASCII(line.substr(key.size()), TRIM_LEADING);
  if (!StartsWith(line, "="))
    return std::nullopt;
  line = TrimWhitespaceASCII(line.substr(1), TRIM_LEADING);
  if (!StartsWith(line, "\""))
    return std::nullopt;
  const std::optional<std::string> value = ReadQuotedValue(line.substr(1));
  if (!value)
    return std::nullopt;
  if (StartsWith(*value, kHomeReference)) {
    const std::string_view rest = std::string_view(*value).substr(kHomeReference.size());
    if (rest.empty())
      return home;
    if (rest.front() != FilePath::kSeparator)
      return std::nullopt;  // "$HOMEX" is not a reference to the home folder.
    const std::string_view relative = TrimString(rest, "/", TRIM_LEADING);
    return relative.empty() ? home : home.Append(relative);
  }
  const FilePath path(*value);
  if (!path.IsAbsolute())
    return std::nullopt;
  return path;
}

}  // namespace

std::optional<FilePath> GetHomeDirectory(Environment* env) {
  std::string home;
  if (env->GetVar("HOME", &home) && !home.empty() && home.front() == FilePath::kSeparator)
    return FilePath(home);
  // getpwuid_r rather than getpwuid: the latter's static buffer is not thread-safe.
  long buffer_size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(buffer_size > 0 ? static_cast<size_t>(buffer_size) : 16384);
  passwd entry;
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
      result->pw_dir && result->pw_dir[0] == FilePath::kSeparator) {
    return FilePath(result->pw_dir);
  }
  return std::nullopt;
}

FilePath GetXDGDirectory(Environment* env, const char* variable, const char* fallback_dir) {
  std::string value;
  if (env->GetVar(variable, &value) && !value.empty() && value.front() == FilePath::kSeparator)
    return FilePath(value);
  const std::optional<FilePath> home = GetHomeDirectory(env);
  return home ? home->Append(fallback_dir) : FilePath();
}

FilePath GetXDGUserDirectory(Environment* env, std::string_view name, const char* fallback_dir) {
  const std::optional<FilePath> home = GetHomeDirectory(env);
  if (!home)
    return FilePath();
  const FilePath config = GetXDGDirectory(env, kXdgConfigHomeVariable, kDotConfigDir);
  std::string contents;
  if (!config.empty() && ReadFileToStringWithMaxSize(config.Append(kUserDirsFileName), &contents,
                                                     kMaxUserDirsFileSize)) {
    if (std::optional<FilePath> found = ParseXDGUserDirsFile(contents, name, *home))
      return *found;
  }
  return home->Append(fallback_dir);
}

std::optional<FilePath> ParseXDGUserDirsFile(std::string_view contents,
                                             std::string_view name,
                                             const FilePath& home) {
  const std::string key = "XDG_" + std::string(name) + "_DIR";
  std::optional<FilePath> found;
  for (std::string_view line :
       SplitStringPiece(contents, "\n", KEEP_WHITESPACE, SPLIT_WANT_NONEMPTY)) {
    if (std::optional<FilePath> path = ParseUserDirsLine(line, key, home))
      found = std::move(path);
  }
  return found;
}

}  // namespace base
