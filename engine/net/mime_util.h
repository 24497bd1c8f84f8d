// The file extensions the platform knows for MIME types, and what a response's status line and
// Content-Type header say.
//
// A small fixed table of common types. A type's parameters (";charset=…") and letter case do
// not matter. "image/*", "audio/*" and "video/*" stand for every type of their kind.
//
// Threading: any thread; constant tables.
#ifndef ENGINE_NET_MIME_UTIL_H_
#define ENGINE_NET_MIME_UTIL_H_

#include <string>
#include <string_view>
#include <vector>

namespace net {

// Every extension of the type (or kind), without dots, in table order; empty when none is known.
std::vector<std::string> GetExtensionsForMimeType(std::string_view mime_type);

// The first extension of the type; empty when none is known.
std::string_view GetPreferredExtensionForMimeType(std::string_view mime_type);

// A Content-Type header's type and charset, both lower-cased: "text/html; charset=UTF-8" gives
// "text/html" and "utf-8"; the charset is empty when the header names none.
void SplitContentType(std::string_view content_type, std::string* mime_type, std::string* charset);

// The standard reason phrase of an HTTP status code ("OK" for 200, "Not Found" for 404); empty
// for a code without one.
std::string_view HttpReasonPhrase(int status_code);

}  // namespace net

#endif  // ENGINE_NET_MIME_UTIL_H_
