// ArchiveFileResponderFactory: the file factory of a session's loads. A file: URL whose path runs
// through an application archive ("/apps/app.vesk/index.html") is answered from the archive: a
// packed entry from the archive file, an unpacked one from its copy beside the archive; a path
// that names no entry, or a folder of the archive, fails with net::ERR_FILE_NOT_FOUND. Every other
// file: URL, the archive file itself included, goes to the engine's own file loader unchanged.
// The MIME type comes from the path's extension. A request with a Range header gets that range
// of the file (206), or 416 for one the file cannot give.
//
// Answers always arrive from a posted task, never inside Load().
//
// Threading: UI thread; the reads run on the worker pool. The archive readers are the process's
// shared ones (archive_path.h).
#ifndef SRC_BROWSER_ARCHIVE_FILE_RESPONDER_FACTORY_H_
#define SRC_BROWSER_ARCHIVE_FILE_RESPONDER_FACTORY_H_

#include "engine/content/url_loader_factory.h"

namespace brindlex {

class ArchiveFileResponderFactory : public content::URLLoaderFactory {
 public:
  ArchiveFileResponderFactory();
  ~ArchiveFileResponderFactory() override;

  // content::URLLoaderFactory:
  bool CanServe(const content::ResourceRequest& request) override;
  // Reads on the worker pool. TODO: stream the body from the file region (and its range), and
  // sniff the type of an entry whose extension names none; today the entry is read whole.
  void Load(const content::ResourceRequest& request, Callback callback) override;

  // The answer Load() posts, computed at once on the calling thread (any thread).
  static content::URLLoaderResult LoadNow(const content::ResourceRequest& request);

  // The answer Load() posts for a path inside an archive, computed at once; false, with `result`
  // untouched, for one that runs through no archive.
  static bool LoadFromArchiveNow(const content::ResourceRequest& request,
                                 content::URLLoaderResult* result);
};

// A new ArchiveFileResponderFactory in place of `map`'s file factory; added to a map without one
// only when `add_file`.
void PutArchiveFileResponderFactory(content::URLLoaderFactoryMap* map, bool add_file);

}  // namespace brindlex

#endif  // SRC_BROWSER_ARCHIVE_FILE_RESPONDER_FACTORY_H_
