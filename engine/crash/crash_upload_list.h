// The list of crash reports already uploaded, as the kit keeps it: the file kUploadListFileName
// in the crash folder, one report a line, "<seconds since 1970>,<upload id>", oldest first.
//
// Threading: any thread; LoadCrashUploadList() reads the file and blocks meanwhile.
#ifndef ENGINE_CRASH_CRASH_UPLOAD_LIST_H_
#define ENGINE_CRASH_CRASH_UPLOAD_LIST_H_

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/time.h"

namespace crash_kit {

inline constexpr std::string_view kUploadListFileName = "uploads.log";

struct UploadedCrashReport {
  base::Time upload_time;
  std::string upload_id;
};

// The entries of `dump_directory`'s list, newest first; empty when there is no list. Lines that
// do not parse (no comma, a time that is not a number, an empty id) are skipped.
std::vector<UploadedCrashReport> LoadCrashUploadList(const base::FilePath& dump_directory);

// The entries of a list's text, in the same order as LoadCrashUploadList().
std::vector<UploadedCrashReport> ParseCrashUploadList(std::string_view text);

}  // namespace crash_kit

#endif  // ENGINE_CRASH_CRASH_UPLOAD_LIST_H_
