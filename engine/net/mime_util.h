// The file extensions the platform knows for MIME types.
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

}  // namespace net

#endif  // ENGINE_NET_MIME_UTIL_H_
