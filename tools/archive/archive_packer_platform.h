// The few file-system questions of the packer that engine/base does not answer.
#ifndef TOOLS_ARCHIVE_ARCHIVE_PACKER_PLATFORM_H_
#define TOOLS_ARCHIVE_ARCHIVE_PACKER_PLATFORM_H_

#include <string>
#include <string_view>

#include "engine/base/file_path.h"

namespace brindlex::archive_tool {

// True when `path` itself (not what a link points to) is a regular file.
bool IsRegularFileNoFollow(const base::FilePath& path);

// Shell-pattern match of the whole of `text`; "*" also matches "/".
bool MatchesShellPattern(const std::string& pattern, const std::string& text);

}  // namespace brindlex::archive_tool

#endif  // TOOLS_ARCHIVE_ARCHIVE_PACKER_PLATFORM_H_
