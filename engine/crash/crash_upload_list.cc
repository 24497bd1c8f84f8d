/*
 * Reads the list of uploaded reports and returns its entries with the last line first.
 * LoadCrashUploadList() fetches the text from the dump folder, and ParseCrashUploadList() does the
 * rest and can be used without a file.
 */
#include "engine/crash/crash_upload_list.h"

#include <algorithm>

#include "engine/base/files.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/string_split.h"

namespace crash_kit {

namespace {

// A list longer than this is not one the kit wrote.
constexpr size_t kMaxListSize = 16 * 1024 * 1024;

}  // namespace

std::vector<UploadedCrashReport> ParseCrashUploadList(std::string_view text) {
  std::vector<UploadedCrashReport> reports;
  for (std::string_view line :
       base::SplitStringPiece(text, "\n", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    // Only the first comma separates, so "300,a,b" has the id "a,b".
    const size_t comma = line.find(',');
    double seconds = 0;
    if (comma == std::string_view::npos || comma + 1 == line.size() ||
        !base::StringToDouble(line.substr(0, comma), &seconds)) {
      continue;
    }
    reports.push_back(
        {base::Time::FromSecondsSinceUnixEpoch(seconds), std::string(line.substr(comma + 1))});
  }
  // The newest upload is the one a user asks about first.
  std::reverse(reports.begin(), reports.end());
  return reports;
}

std::vector<UploadedCrashReport> LoadCrashUploadList(const base::FilePath& dump_directory) {
  std::string text;
  // A failed read gives the same empty result as an empty list; the caller cannot tell them apart.
  if (dump_directory.empty() ||
      !base::ReadFileToStringWithMaxSize(dump_directory.Append(kUploadListFileName), &text,
                                         kMaxListSize)) {
    return {};
  }
  return ParseCrashUploadList(text);
}

}  // namespace crash_kit
