#include "src/browser/download_target.h"

#include <atomic>

#include "engine/base/files.h"
#include "engine/base/path_service.h"
#include "engine/base/string_util.h"
#include "engine/content/embedder_paths.h"
#include "engine/net/filename_util.h"
#include "src/archive/archive_temporary_file.h"

namespace brindlex {

namespace {

constexpr std::string_view kDefaultDownloadName = "download";

}  // namespace

uint32_t DownloadNextId() {
  static std::atomic<uint32_t> next_id{content::kInvalidDownloadId + 1};
  return next_id.fetch_add(1, std::memory_order_relaxed);
}

std::optional<base::FilePath> DownloadTargetAlreadyChosen(const base::FilePath& engine_target,
                                                          const base::FilePath& script_save_path) {
  if (!engine_target.empty())
    return engine_target;
  if (!script_save_path.empty())
    return script_save_path;
  return std::nullopt;
}

base::FilePath DownloadFallbackDirectory() {
  base::FilePath downloads;
  if (base::PathService::Get(content::DIR_DEFAULT_DOWNLOADS, &downloads) && downloads.IsAbsolute())
    return downloads;
  // The per-process temporary folder (removed when the process ends normally): a download
  // there is at least never lost in the working directory.
  return GetArchiveTemporaryDirectory();
}

base::FilePath DownloadPathGenerate(const DownloadNameHints& hints,
                                    const base::FilePath& preferred_directory,
                                    const base::FilePath& fallback_directory) {
  const base::FilePath file_name =
      net::GenerateFileName(hints.url, hints.content_disposition, /*referrer_charset=*/"",
                            hints.suggested_name, hints.mime_type, kDefaultDownloadName);
  base::FilePath directory = preferred_directory;
  if (directory.empty() || !base::DirectoryExists(directory)) {
    directory = fallback_directory;
    if (!base::DirectoryExists(directory))
      base::CreateDirectory(directory);
  }
  return directory.Append(file_name.value());
}

content::DownloadTargetInfo DownloadTargetAnswerFor(const base::FilePath& target,
                                                    int32_t insecure_download_status) {
  content::DownloadTargetInfo answer;
  answer.target_path = target;
  answer.intermediate_path = target;
  answer.insecure_download_status = insecure_download_status;
  return answer;
}

content::DownloadTargetInfo DownloadTargetAnswerFromDialog(bool canceled,
                                                           const base::FilePath& chosen_path,
                                                           int32_t insecure_download_status) {
  if (canceled || chosen_path.empty()) {
    content::DownloadTargetInfo answer =
        DownloadTargetAnswerFor(base::FilePath(), insecure_download_status);
    answer.interrupt_reason = content::DownloadInterruptReason::kUserCanceled;
    return answer;
  }
  return DownloadTargetAnswerFor(chosen_path, insecure_download_status);
}

FileDialogFilter DownloadExtensionFilter(std::string_view extension) {
  // TODO: the description the registry gives the extension's file type, once winsys models the
  // registry's file classes; until then every extension gets the generic description.
  const std::string upper = base::ToUpperASCII(extension);
  return FileDialogFilter{upper + std::string(kExtensionFilterSuffix), {std::string(extension)}};
}

void DownloadSaveDialogComplete(std::string_view url,
                                const base::FilePath& generated_path,
                                FileDialogSettings* settings) {
  if (settings->title.empty())
    settings->title = std::string(url);
  if (settings->default_path.empty())
    settings->default_path = generated_path;
  if (!settings->filters.empty())
    return;
  std::string extension = settings->default_path.FinalExtension();
  const size_t first = extension.find_first_not_of('.');
  if (first == std::string::npos)
    return;
  settings->filters.push_back(DownloadExtensionFilter(std::string_view(extension).substr(first)));
  settings->filters.push_back(FileDialogFilter{std::string(kAllFilesFilterName), {"*"}});
}

}  // namespace brindlex
