// The engine's own loader factory, last in every context's chain (url_loader_factory.h):
//   about:blank  an empty HTML document
//   data:        the URL's own bytes, with its media type ("text/plain;charset=US-ASCII" when it
//                names none), base64 or percent-encoded
//   file:        the file's bytes, the MIME type from its extension (MimeTypeForFileExtension);
//                a missing file, a folder or anything but a regular file (a FIFO, a socket, a
//                device) fails with net::ERR_FILE_NOT_FOUND without being read (it could block
//                the read, or never end), an unreadable file with net::ERR_ACCESS_DENIED; a
//                file is read to at most kMaxLocalFileBytes
// Any other URL is not served. Answers always arrive from a posted task, never inside Load();
// files are read on the worker pool (PostURLLoadToPool()).
//
// Threading: UI thread; LoadNow() and LoadFileNow() run on any thread.
#ifndef ENGINE_CONTENT_DEFAULT_URL_LOADER_FACTORY_H_
#define ENGINE_CONTENT_DEFAULT_URL_LOADER_FACTORY_H_

#include <string>
#include <string_view>

#include "engine/base/file_path.h"
#include "engine/content/url_loader_factory.h"
#include "engine/net/net_errors.h"

namespace content {

// Files larger than this fail with net::ERR_FILE_TOO_BIG rather than fill the main process's
// memory.
inline constexpr size_t kMaxLocalFileBytes = 256u << 20;

// "text/html" for "html", …; "application/octet-stream" for an extension it does not know.
// Case-insensitive; `extension` without its dot.
std::string MimeTypeForFileExtension(std::string_view extension);
// The same for the extension of `file_name` (after its last dot; none without a dot).
std::string MimeTypeForFileName(std::string_view file_name);

// What a data: URL holds; false for one without a comma or with bad base64.
bool ParseDataUrl(const url::Url& data_url,
                  std::string* mime_type,
                  std::string* charset,
                  std::string* body);

class DefaultURLLoaderFactory : public URLLoaderFactory {
 public:
  // URLLoaderFactory:
  bool CanServe(const ResourceRequest& request) override;
  void Load(const ResourceRequest& request, Callback callback) override;

  // The answer Load() posts, computed at once.
  static URLLoaderResult LoadNow(const ResourceRequest& request);
  // The answer for the file at `path`, as a file: URL of it gets.
  static URLLoaderResult LoadFileNow(const base::FilePath& path);
  // The path a file: URL names.
  static base::FilePath FilePathForFileURL(const url::Url& file_url);
};

}  // namespace content

#endif  // ENGINE_CONTENT_DEFAULT_URL_LOADER_FACTORY_H_
