// The name a downloaded file gets, from what the response and the request tell about it.
//
// In order of preference: the Content-Disposition header's file name (its RFC 5987
// "filename*=UTF-8''…" form first, then "filename=", quoted or not), the name the page suggested
// (a download link's attribute), the last segment of the URL's path (percent-decoded), and
// finally `default_name`. Whatever the source, the result is one plain file name: folder parts
// ("a/b", "..\x") are cut off, characters that are not allowed in file names (control
// characters, < > : " / \ | ? *) become "_", leading and trailing dots and spaces are trimmed, and
// a name that is left empty, "." or ".." gives way to the next source. A name without an
// extension gets the one of `mime_type` when the type is a common one.
//
// Also the file: URL of a path.
//
// Threading: any thread; no state.
#ifndef ENGINE_NET_FILENAME_UTIL_H_
#define ENGINE_NET_FILENAME_UTIL_H_

#include <string>
#include <string_view>

#include "engine/base/file_path.h"

namespace net {

// `referrer_charset` names the charset of a non-ASCII "filename=" value; only UTF-8 is read on
// this platform, and an empty charset means UTF-8.
base::FilePath GenerateFileName(std::string_view url,
                                std::string_view content_disposition,
                                std::string_view referrer_charset,
                                std::string_view suggested_name,
                                std::string_view mime_type,
                                std::string_view default_name);

// A Content-Disposition header as read for the name above: whether its type is attachment
// (compared without regard to case), and the file name it gives, decoded (empty for none).
struct ContentDisposition {
  bool is_attachment = false;
  std::string file_name;
};
ContentDisposition ParseContentDisposition(std::string_view header,
                                           std::string_view referrer_charset);

// The file: URL of an absolute `path`: "file://" and the path, with the bytes that would end or
// change a URL's path ('%', '#', '?', controls, space and non-ASCII bytes) percent-escaped, so
// that the URL names the same file the path does.
std::string FilePathToFileURL(const base::FilePath& path);

}  // namespace net

#endif  // ENGINE_NET_FILENAME_UTIL_H_
