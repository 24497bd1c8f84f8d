#include "tools/archive/archive_packer_platform.h"

#include <fnmatch.h>
#include <sys/stat.h>

namespace brindlex::archive_tool {

bool IsRegularFileNoFollow(const base::FilePath& path) {
  struct stat info;
  return lstat(path.value().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The C library's matcher: patterns then mean what they mean in the user's shell.
bool MatchesShellPattern(const std::string& pattern, const std::string& text) {
  return fnmatch(pattern.c_str(), text.c_str(), 0) == 0;
}

}  // namespace brindlex::archive_tool
