// FilePath: a path on the local file system, held as UTF-8 bytes with '/' as the separator.
//
// A FilePath only manipulates text; it never touches the disk (see files.h for that). The rules
// are those of this platform: a path is absolute when it starts with '/', runs of separators count
// as one, and a trailing separator does not change which file is named. A NUL byte can never be
// part of a path the kernel sees, so the constructor and Append cut the text at the first NUL;
// this keeps "a\0/../b" from meaning one thing here and another to the system call.
//
// Paths from other platforms (backslashes) are only understood where a function says so, such as
// NormalizePathSeparatorsTo().
//
// A FilePath is a value: copyable, comparable byte by byte, safe to use on any thread.
#ifndef ENGINE_BASE_FILE_PATH_H_
#define ENGINE_BASE_FILE_PATH_H_

#include <compare>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class FilePath {
 public:
  using StringType = std::string;
  using CharType = char;

  static constexpr char kSeparator = '/';
  static constexpr std::string_view kSeparators = "/";
  static constexpr std::string_view kCurrentDirectory = ".";
  static constexpr std::string_view kParentDirectory = "..";
  static constexpr char kExtensionSeparator = '.';

  FilePath() = default;
  explicit FilePath(std::string_view path);
  FilePath(const FilePath&) = default;
  FilePath(FilePath&&) noexcept = default;
  FilePath& operator=(const FilePath&) = default;
  FilePath& operator=(FilePath&&) noexcept = default;
  ~FilePath() = default;

  static bool IsSeparator(char c) { return c == kSeparator; }

  const std::string& value() const { return path_; }
  bool empty() const { return path_.empty(); }
  void clear() { path_.clear(); }

  // True when the path ends with a separator ("/" itself included).
  bool EndsWithSeparator() const;
  FilePath AsEndingWithSeparator() const;
  // Removes trailing separators, keeping the root: "/a/b//" is "/a/b", "//" is "/".
  FilePath StripTrailingSeparators() const;

  // The components, root first: "/a//b/" gives {"/", "a", "b"}, "a/./b" gives {"a", ".", "b"}.
  // Empty components (from repeated separators) are dropped; "." and ".." are kept as written.
  std::vector<std::string> GetComponents() const;

  // The folder part: "/a/b" is "/a", "/a" is "/", "a" and "" are ".".
  FilePath DirName() const;
  // The last component: "/a/b/" is "b", "/" is "/", "" is "".
  FilePath BaseName() const;

  // The extension of the base name, with its dot. A name that starts with its only dot (".bashrc")
  // has none, and neither do "." and "..". Extension() also recognises a compression suffix
  // after a short inner extension ("a.tar.gz" gives ".tar.gz"); FinalExtension() returns only the
  // last one (".gz").
  std::string Extension() const;
  std::string FinalExtension() const;
  FilePath RemoveExtension() const;
  FilePath RemoveFinalExtension() const;
  // Appends `extension` (with or without its leading dot) to the base name. An empty extension or
  // "." returns the path unchanged; a path whose base name is empty, "." or ".." returns an empty
  // path, since it has no name to extend.
  FilePath AddExtension(std::string_view extension) const;
  // RemoveExtension() followed by AddExtension(); same special cases.
  FilePath ReplaceExtension(std::string_view extension) const;
  // Compares the extension with `extension` (which includes the dot), ignoring ASCII case.
  bool MatchesExtension(std::string_view extension) const;
  bool MatchesFinalExtension(std::string_view extension) const;
  // "a/b.txt" + "_x" gives "a/b_x.txt". Returns an empty path when the base name is empty, "."
  // or "..".
  FilePath InsertBeforeExtension(std::string_view suffix) const;

  // Joins `component` after a separator. A component that is absolute is a programming error and
  // fails a CHECK: joining "/etc" would silently discard this path. Callers that hold outside
  // input must check IsAbsolute() (and usually ReferencesParent()) first. Appending to "." gives
  // the component alone; appending an empty component only strips trailing separators.
  [[nodiscard]] FilePath Append(std::string_view component) const;
  [[nodiscard]] FilePath Append(const FilePath& component) const;
  // Same as Append(), for text known to be UTF-8.
  [[nodiscard]] FilePath AppendASCII(std::string_view component) const;

  bool IsAbsolute() const;
  // True when a component is exactly "..".
  bool ReferencesParent() const;

  // True when `child` lies strictly inside this path, by whole components: "/a" is a parent of
  // "/a/b" but not of "/ab" or of "/a" itself. No file-system lookup is made.
  bool IsParent(const FilePath& child) const;
  // When this path is a parent of `child`, appends the rest of `child` to `*path` and returns
  // true; otherwise leaves `*path` alone and returns false. `path` may be null.
  bool AppendRelativePath(const FilePath& child, FilePath* path) const;

  // Replaces every '/' and '\\' with `separator`, for text that came from another platform.
  [[nodiscard]] FilePath NormalizePathSeparatorsTo(char separator) const;
  [[nodiscard]] FilePath NormalizePathSeparators() const {
    return NormalizePathSeparatorsTo(kSeparator);
  }

  // Paths are already UTF-8 on this platform; these exist so that callers stay portable.
  std::string AsUTF8Unsafe() const { return path_; }
  static FilePath FromUTF8Unsafe(std::string_view utf8) { return FilePath(utf8); }
  std::string MaybeAsASCII() const;

  friend bool operator==(const FilePath&, const FilePath&) = default;
  friend std::strong_ordering operator<=>(const FilePath& a, const FilePath& b) {
    return a.path_ <=> b.path_;
  }

 private:
  void StripTrailingSeparatorsInternal();
  // The position of the dot that starts the final extension in `base_name`, or npos.
  static size_t FinalExtensionSeparatorPosition(std::string_view base_name);
  static size_t ExtensionSeparatorPosition(std::string_view base_name);

  std::string path_;
};

std::ostream& operator<<(std::ostream& out, const FilePath& path);

}  // namespace base

template <>
struct std::hash<base::FilePath> {
  size_t operator()(const base::FilePath& path) const noexcept {
    return std::hash<std::string>()(path.value());
  }
};

#endif  // ENGINE_BASE_FILE_PATH_H_
