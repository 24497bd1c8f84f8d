/*
 * Takes paths apart and builds new ones by editing the stored text. Functions that change the name
 * first strip trailing separators, so that the base name, and with it the extension, is the tail
 * of the string and can be cut or extended by length. Tests of how two paths relate compare
 * GetComponents() instead, so repeated separators do not matter, but "." and ".." are not
 * resolved. Text from callers is cut at its first NUL before it is stored.
 */
#include "engine/base/file_path.h"

#include <algorithm>
#include <array>
#include <ostream>

#include "engine/base/logging.h"
#include "engine/base/string_util.h"

namespace base {

namespace {

// Compression suffixes that usually follow an inner extension ("a.tar.gz"), so that Extension()
// names the whole ".tar.gz" and RemoveExtension() gives "a".
constexpr std::array<std::string_view, 6> kCompressionExtensions = {"gz", "xz", "bz2",
                                                                    "bz", "z",  "zst"};
// The longest inner extension, without its dot, that pairs with a compression suffix.
constexpr size_t kMaxInnerExtensionLength = 4;

// Without a NUL, find() gives npos and substr() keeps the whole text. The result views the same
// storage as `text`.
std::string_view CutAtNul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

bool IsAbsolutePath(std::string_view path) {
  return !path.empty() && FilePath::IsSeparator(path.front());
}

// A base name that names no file that could carry an extension.
bool IsEmptyOrSpecialName(std::string_view base_name) {
  // The last test catches the root, whose base name is "/".
  return base_name.empty() || base_name == FilePath::kCurrentDirectory ||
         base_name == FilePath::kParentDirectory ||
         std::all_of(base_name.begin(), base_name.end(), FilePath::IsSeparator);
}

bool IsCompressionExtension(std::string_view extension) {
  return std::any_of(
      kCompressionExtensions.begin(), kCompressionExtensions.end(),
      [extension](std::string_view known) { return EqualsCaseInsensitiveASCII(extension, known); });
}

}  // namespace

FilePath::FilePath(std::string_view path) : path_(CutAtNul(path)) {}

bool FilePath::EndsWithSeparator() const {
  return !path_.empty() && IsSeparator(path_.back());
}

FilePath FilePath::AsEndingWithSeparator() const {
  // An empty path stays empty, since a lone separator would turn it into the root.
  if (path_.empty() || EndsWithSeparator())
    return *this;
  FilePath result(*this);
  result.path_.push_back(kSeparator);
  return result;
}

FilePath FilePath::StripTrailingSeparators() const {
  FilePath result(*this);
  result.StripTrailingSeparatorsInternal();
  return result;
}

void FilePath::StripTrailingSeparatorsInternal() {
  // Stopping at one character keeps the root: "///" becomes "/", not "".
  while (path_.size() > 1 && IsSeparator(path_.back()))
    path_.pop_back();
}

std::vector<std::string> FilePath::GetComponents() const {
  std::vector<std::string> components;
  // The root is a component of its own, so "/a" and "a" differ when components are compared.
  if (IsAbsolute())
    components.emplace_back(1, kSeparator);
  size_t start = 0;
  while (start < path_.size()) {
    size_t end = path_.find(kSeparator, start);
    if (end == std::string::npos)
      end = path_.size();
    // Skips the empty pieces at a leading or repeated separator. For "/a//b" the pieces start at
    // 0, 1, 3 and 4, and only those at 1 ("a") and 4 ("b") are kept.
    if (end > start)
      components.push_back(path_.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

FilePath FilePath::DirName() const {
  FilePath result = StripTrailingSeparators();
  const size_t last_separator = result.path_.find_last_of(kSeparators);
  if (last_separator == std::string::npos)
    return FilePath(kCurrentDirectory);
  // A separator at position 0 is the root and must stay: "/a" gives "/".
  result.path_.resize(last_separator == 0 ? 1 : last_separator);
  // Needed for repeated separators: "a//b" is cut to "a/" above and becomes "a" here.
  result.StripTrailingSeparatorsInternal();
  return result;
}

FilePath FilePath::BaseName() const {
  FilePath result = StripTrailingSeparators();
  // The root returns early, because erasing through its only separator would leave an empty name.
  if (result.path_.size() == 1 && IsSeparator(result.path_[0]))
    return result;
  const size_t last_separator = result.path_.find_last_of(kSeparators);
  if (last_separator != std::string::npos)
    result.path_.erase(0, last_separator + 1);
  return result;
}

size_t FilePath::FinalExtensionSeparatorPosition(std::string_view base_name) {
  if (IsEmptyOrSpecialName(base_name))
    return std::string_view::npos;
  // A name without a dot gives npos, which passes through as "no extension".
  const size_t dot = base_name.rfind(kExtensionSeparator);
  // A leading dot marks a hidden file, not an extension.
  return dot == 0 ? std::string_view::npos : dot;
}

size_t FilePath::ExtensionSeparatorPosition(std::string_view base_name) {
  const size_t last_dot = FinalExtensionSeparatorPosition(base_name);
  if (last_dot == std::string_view::npos ||
      !IsCompressionExtension(base_name.substr(last_dot + 1))) {
    return last_dot;
  }
  // last_dot is at least 1 here, so the subtraction cannot wrap. For "a.tar.gz" last_dot is 5 and
  // inner_dot is 1, the inner length is 3, and the extension starts at 1.
  const size_t inner_dot = base_name.rfind(kExtensionSeparator, last_dot - 1);
  // In ".tar.gz" the inner dot is the hidden-file dot, so only ".gz" counts.
  if (inner_dot == std::string_view::npos || inner_dot == 0)
    return last_dot;
  const size_t inner_length = last_dot - inner_dot - 1;
  // "a..gz" (length 0) and "a.backup.gz" (length 6) both keep just ".gz".
  if (inner_length == 0 || inner_length > kMaxInnerExtensionLength)
    return last_dot;
  return inner_dot;
}

std::string FilePath::Extension() const {
  const std::string base_name = BaseName().path_;
  const size_t dot = ExtensionSeparatorPosition(base_name);
  return dot == std::string::npos ? std::string() : base_name.substr(dot);
}

std::string FilePath::FinalExtension() const {
  const std::string base_name = BaseName().path_;
  const size_t dot = FinalExtensionSeparatorPosition(base_name);
  return dot == std::string::npos ? std::string() : base_name.substr(dot);
}

FilePath FilePath::RemoveExtension() const {
  const std::string extension = Extension();
  if (extension.empty())
    return *this;
  // Once stripped, the path ends with its extension, so shortening it by that length is enough:
  // "d/a.txt/" becomes "d/a.txt", then "d/a".
  FilePath result = StripTrailingSeparators();
  result.path_.resize(result.path_.size() - extension.size());
  return result;
}

FilePath FilePath::RemoveFinalExtension() const {
  const std::string extension = FinalExtension();
  if (extension.empty())
    return *this;
  FilePath result = StripTrailingSeparators();
  result.path_.resize(result.path_.size() - extension.size());
  return result;
}

FilePath FilePath::AddExtension(std::string_view extension) const {
  extension = CutAtNul(extension);
  if (extension.empty() || extension == kCurrentDirectory)
    return *this;
  if (IsEmptyOrSpecialName(BaseName().path_))
    return FilePath();
  FilePath result = StripTrailingSeparators();
  // Adds a dot only when neither side brings one: "a" and "a." both become "a.txt" with "txt".
  // back() is valid because the base name is not empty here.
  if (extension.front() != kExtensionSeparator && result.path_.back() != kExtensionSeparator)
    result.path_.push_back(kExtensionSeparator);
  result.path_.append(extension);
  return result;
}

FilePath FilePath::ReplaceExtension(std::string_view extension) const {
  // Checked here as well because AddExtension() returns the path unchanged for an empty extension,
  // which would let ".." through.
  if (IsEmptyOrSpecialName(BaseName().path_))
    return FilePath();
  return RemoveExtension().AddExtension(extension);
}

bool FilePath::MatchesExtension(std::string_view extension) const {
  // "a.tar.gz" matches ".tar.gz" here but not ".gz"; MatchesFinalExtension() is the one that
  // accepts ".gz".
  return EqualsCaseInsensitiveASCII(Extension(), extension);
}

bool FilePath::MatchesFinalExtension(std::string_view extension) const {
  return EqualsCaseInsensitiveASCII(FinalExtension(), extension);
}

FilePath FilePath::InsertBeforeExtension(std::string_view suffix) const {
  suffix = CutAtNul(suffix);
  if (suffix.empty())
    return *this;
  if (IsEmptyOrSpecialName(BaseName().path_))
    return FilePath();
  const std::string extension = Extension();
  FilePath result = StripTrailingSeparators();
  // Counts back from the end, so "a.tar.gz" with "_x" gives "a_x.tar.gz", and a name without an
  // extension gets the suffix at its end.
  result.path_.insert(result.path_.size() - extension.size(), suffix);
  return result;
}

FilePath FilePath::Append(std::string_view component) const {
  // Cut first, so that the emptiness tests below judge the text that will really be appended.
  component = CutAtNul(component);
  CHECK(!IsAbsolutePath(component)) << "FilePath::Append of an absolute path ";
  if (path_ == kCurrentDirectory && !component.empty())
    return FilePath(component);
  FilePath result = StripTrailingSeparators();
  // An empty path gets no separator, since "" joined with "a" would turn into the absolute "/a";
  // the root already ends with one, so "/" gives "/a".
  if (!component.empty() && !result.path_.empty() && !result.EndsWithSeparator())
    result.path_.push_back(kSeparator);
  result.path_.append(component);
  return result;
}

FilePath FilePath::Append(const FilePath& component) const {
  return Append(std::string_view(component.path_));
}

FilePath FilePath::AppendASCII(std::string_view component) const {
  return Append(component);
}

bool FilePath::IsAbsolute() const {
  return IsAbsolutePath(path_);
}

bool FilePath::ReferencesParent() const {
  const std::vector<std::string> components = GetComponents();
  // Whole components are compared, so "a..b" does not count.
  return std::find(components.begin(), components.end(), kParentDirectory) != components.end();
}

bool FilePath::IsParent(const FilePath& child) const {
  return AppendRelativePath(child, nullptr);
}

bool FilePath::AppendRelativePath(const FilePath& child, FilePath* path) const {
  const std::vector<std::string> parent_components = GetComponents();
  const std::vector<std::string> child_components = child.GetComponents();
  // Demands that the child be strictly longer, which also keeps std::equal below inside the
  // child's components. An empty path is a parent of nothing.
  if (parent_components.empty() || parent_components.size() >= child_components.size())
    return false;
  if (!std::equal(parent_components.begin(), parent_components.end(), child_components.begin()))
    return false;
  if (path) {
    // With "/a" as this path, "/a/b/c" as the child and "x" in `*path`, the result is "x/b/c".
    // Append() cannot meet the root here, because only the first component can be "/" and the loop
    // starts past it.
    for (size_t i = parent_components.size(); i < child_components.size(); ++i)
      *path = path->Append(child_components[i]);
  }
  return true;
}

FilePath FilePath::NormalizePathSeparatorsTo(char separator) const {
  FilePath result(*this);
  // With a separator other than '/', the result has no '/' left, so the other functions here see
  // it as one component.
  std::replace_if(
      result.path_.begin(), result.path_.end(), [](char c) { return c == '/' || c == '\\'; },
      separator);
  return result;
}

std::string FilePath::MaybeAsASCII() const {
  // "" stands both for an empty path and for one with non-ASCII bytes; callers that care must
  // check empty() first.
  return IsStringASCII(path_) ? path_ : std::string();
}

std::ostream& operator<<(std::ostream& out, const FilePath& path) {
  return out << path.value();
}

}  // namespace base
