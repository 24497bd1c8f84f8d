/*
 * Answers file: requests by first trying the path as one inside an archive and falling back to the
 * engine's loader when it is not. Load() hands the work to the pool through LoadNow(), which picks
 * the source and then applies the request's range, so archive entries and plain files treat ranges
 * alike. Within the archive branch a failure is still an answer: the result is filled and true
 * returned, which stops the fallback.
 */
#include "src/browser/archive_file_responder_factory.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/content/default_url_loader_factory.h"
#include "engine/net/net_errors.h"
#include "engine/url/url.h"
#include "src/archive/archive_file_entry.h"
#include "src/archive/archive_path.h"
#include "src/archive/archive_reader.h"

namespace brindlex {

namespace {

content::URLLoaderResult Success(const url::Url& url, std::string body) {
  content::URLLoaderResult result;
  // The type comes from the URL's name, not the bytes, and the header repeats it so the two agree.
  result.head.mime_type = content::MimeTypeForFileName(url.ExtractFileName());
  result.head.headers["Content-Type"] = result.head.mime_type;
  result.body = std::move(body);
  return result;
}

bool ReadEntry(ArchiveReader* reader,
               const base::FilePath& inner_path,
               const ArchiveFileEntry& entry,
               std::string* body) {
  if (!entry.unpacked)
    return reader->ArchiveReadPackedEntry(entry, body);
  base::FilePath unpacked_path;
  // A copy that cannot be placed leaves the path empty and fails the read below.
  reader->ArchiveCopyFileOut(inner_path, &unpacked_path);
  // The limit applies again because the caller checked the size recorded in the entry, while this
  // reads the file on disk.
  return base::ReadFileToStringWithMaxSize(unpacked_path, body, content::kMaxLocalFileBytes);
}

}  // namespace

ArchiveFileResponderFactory::ArchiveFileResponderFactory() = default;
ArchiveFileResponderFactory::~ArchiveFileResponderFactory() = default;

bool ArchiveFileResponderFactory::CanServe(const content::ResourceRequest& request) {
  return request.url.SchemeIsFile();
}

void ArchiveFileResponderFactory::Load(const content::ResourceRequest& request, Callback callback) {
  content::PostURLLoadToPool(base::BindOnce(&LoadNow, request), std::move(callback));
}

// static
content::URLLoaderResult ArchiveFileResponderFactory::LoadNow(
    const content::ResourceRequest& request) {
  content::URLLoaderResult result;
  if (!LoadFromArchiveNow(request, &result))
    result = content::DefaultURLLoaderFactory::LoadNow(request);
  content::ApplyRequestedRange(request, &result);
  return result;
}

// static
bool ArchiveFileResponderFactory::LoadFromArchiveNow(const content::ResourceRequest& request,
                                                     content::URLLoaderResult* result) {
  // Decoding comes before the split, so "/my%20app/app.vesk/a.html" is looked up as "/my
  // app/app.vesk/a.html".
  const base::FilePath path(url::PercentDecode(request.url.path()));
  base::FilePath archive_path;
  base::FilePath inner_path;
  // The archive file itself is an ordinary file to a page.
  if (!SplitArchivePath(path, &archive_path, &inner_path, /*allow_archive_itself=*/false))
    return false;
  const std::shared_ptr<ArchiveReader> reader = ArchiveGetCached(archive_path);
  ArchiveFileEntry entry;
  if (!reader || !reader->ArchiveEntryInfo(inner_path, &entry)) {
    *result = content::URLLoaderFailure(net::ERR_FILE_NOT_FOUND);
    return true;
  }
  // Tested before the read so that an oversized entry is not loaded into memory; an entry of
  // exactly the limit passes.
  if (entry.size > content::kMaxLocalFileBytes) {
    *result = content::URLLoaderFailure(net::ERR_FILE_TOO_BIG);
    return true;
  }
  std::string body;
  *result = ReadEntry(reader.get(), inner_path, entry, &body)
                ? Success(request.url, std::move(body))
                : content::URLLoaderFailure(net::ERR_FILE_NOT_FOUND);
  return true;
}

void PutArchiveFileResponderFactory(content::URLLoaderFactoryMap* map, bool add_file) {
  // Without `add_file`, a map that has no file factory stays that way and gains no file: access
  // here. Assigning over an existing entry destroys the factory it held.
  if (add_file || map->contains(url::kFileScheme))
    (*map)[url::kFileScheme] = std::make_unique<ArchiveFileResponderFactory>();
}

}  // namespace brindlex
