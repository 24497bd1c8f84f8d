// Conversion of a stat record into File::Info, shared by File and the path functions of files.h.
// Internal to engine/base.
#ifndef ENGINE_BASE_FILE_INFO_POSIX_H_
#define ENGINE_BASE_FILE_INFO_POSIX_H_

#include <sys/stat.h>

#include "engine/base/file.h"

namespace base::internal {

File::Info FileInfoFromStat(const struct stat& stat_info);

}  // namespace base::internal

#endif  // ENGINE_BASE_FILE_INFO_POSIX_H_
