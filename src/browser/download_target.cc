/*
 * Works out the path a download is written to and packs it into the answer for the engine. A path
 * chosen earlier by the engine or the script wins; otherwise a file name made from the response is
 * joined to a folder, and that path fills the gaps in the save dialog's settings, so it must be
 * generated before the dialog is completed. The dialog's result then becomes either a target or a
 * cancellation. The registry serves only to label the filter for the file's extension, and the id
 * counter is the one piece of state kept here.
 */
#include "src/browser/download_target.h"

#include <atomic>

#include "engine/base/files.h"
#include "engine/base/path_service.h"
#include "engine/base/string_util.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/embedder_paths.h"
#include "engine/net/filename_util.h"
#include "src/archive/archive_temporary_file.h"
#include "winsys/registry/registry.h"

namespace brindlex {

namespace {

constexpr std::string_view kDefaultDownloadName = "download";

// The text of the default value of the classes root's key `path`; empty when there is none.
std::u16string ClassesRootDefaultText(std::u16string_view path) {
  winsys::HKEY key = nullptr;
  if (winsys::RegOpenKeyExW(winsys::HKEY_CLASSES_ROOT, path, winsys::KEY_QUERY_VALUE, &key) !=
      winsys::ERROR_SUCCESS) {
    return {};
  }
  winsys::DWORD type = winsys::REG_NONE;
  winsys::DWORD size = 0;
  std::u16string text;
  // The first query passes no buffer and only learns the type and the size in bytes; the second
  // fills a buffer of that size. A value of another type than REG_SZ, an empty one or a failed
  // read leaves the text empty.
  if (winsys::RegQueryValueExW(key, u"", &type, nullptr, &size) == winsys::ERROR_SUCCESS &&
      type == winsys::REG_SZ && size > 0) {
    std::vector<uint8_t> data(size);
    if (winsys::RegQueryValueExW(key, u"", &type, data.data(), &size) == winsys::ERROR_SUCCESS)
      text = winsys::RegStringFromData(data.data(), size);
  }
  // Every path after a successful open reaches this line, so the key is closed whether or not a
  // value was read.
  winsys::RegCloseKey(key);
  return text;
}

// The registry names an extension's file type in the default value of the extension's key and
// describes the type in the default value of the type's key.
std::string RegistryFileTypeDescription(std::string_view extension) {
  // A backslash would name a key below the extension's instead of the extension's own.
  if (extension.empty() || extension.find('\\') != std::string_view::npos)
    return {};
  // Two lookups in a row: ".vdoc" may give the type "Brindlex.Document", whose own key gives
  // "Brindlex document".
  const std::u16string type =
      ClassesRootDefaultText(base::UTF8ToUTF16("." + std::string(extension)));
  // Without this check the second lookup would be made with an empty path, which names no type.
  if (type.empty())
    return {};
  return base::UTF16ToUTF8(ClassesRootDefaultText(type));
}

}  // namespace

uint32_t DownloadNextId() {
  // Initialization of a function's static is thread-safe, and relaxed order is enough because the
  // ids only have to differ; no other data is published through the counter.
  static std::atomic<uint32_t> next_id{content::kInvalidDownloadId + 1};
  return next_id.fetch_add(1, std::memory_order_relaxed);
}

// An empty path means "not chosen". The chosen path is returned as it is, without a look at the
// disk.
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
  // The lookup can fail or give a relative path; both cases go on to the temporary folder.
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
  // A preferred folder that is missing is passed over, not created; only the fallback is made on
  // demand.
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
  // Target and intermediate path are the same, so the data goes straight to its final name. Fields
  // not set here keep the defaults of DownloadTargetInfo.
  answer.intermediate_path = target;
  answer.insecure_download_status = insecure_download_status;
  return answer;
}

content::DownloadTargetInfo DownloadTargetAnswerFromDialog(bool canceled,
                                                           const base::FilePath& chosen_path,
                                                           int32_t insecure_download_status) {
  // Cancellation wins even if a path came with it, and the target of a cancelled answer is empty.
  if (canceled || chosen_path.empty()) {
    content::DownloadTargetInfo answer =
        DownloadTargetAnswerFor(base::FilePath(), insecure_download_status);
    answer.interrupt_reason = content::DownloadInterruptReason::kUserCanceled;
    return answer;
  }
  return DownloadTargetAnswerFor(chosen_path, insecure_download_status);
}

FileDialogFilter DownloadExtensionFilter(std::string_view extension) {
  std::string description = RegistryFileTypeDescription(extension);
  if (!description.empty())
    return FileDialogFilter{std::move(description), {std::string(extension)}};
  // Only the label is upper-cased, and only its ASCII letters; the pattern keeps the caller's
  // spelling, so "pdf" gives "PDF File" for {"pdf"}.
  const std::string upper = base::ToUpperASCII(extension);
  return FileDialogFilter{upper + std::string(kExtensionFilterSuffix), {std::string(extension)}};
}

void DownloadSaveDialogComplete(std::string_view url,
                                const base::FilePath& generated_path,
                                FileDialogSettings* settings) {
  if (settings->title.empty())
    settings->title = std::string(url);
  // Must come before the filters are built, since the extension is taken from the completed
  // default path.
  if (settings->default_path.empty())
    settings->default_path = generated_path;
  if (!settings->filters.empty())
    return;
  std::string extension = settings->default_path.FinalExtension();
  // Strips the leading dot: "/chosen/a.tar.gz" has the final extension ".gz" and gives "gz". With
  // no extension, or nothing but dots, the dialog stays without filters.
  const size_t first = extension.find_first_not_of('.');
  if (first == std::string::npos)
    return;
  // The view points into the local string, which outlives the call, and the filter stores its own
  // copy. The specific filter goes first, the one for all files second.
  settings->filters.push_back(DownloadExtensionFilter(std::string_view(extension).substr(first)));
  settings->filters.push_back(FileDialogFilter{std::string(kAllFilesFilterName), {"*"}});
}

}  // namespace brindlex
