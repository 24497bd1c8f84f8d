// The network layer's process-wide list of origins ("http://intranet.test:8080") and origin
// patterns ("*.intranet.test") that pages treat as secure contexts although they are not served
// securely.
//
// Each process reads it once from its own command line (kSecureOriginAllowlistSwitch: entries
// separated by kSecureOriginListSeparator, white space trimmed, empty entries dropped, entries
// with other than printable ASCII refused); the main process hands its list to its children with
// the same switch.
//
// Threading: any thread; the list is read once, thread-safely, and never changes afterwards
// (tests excepted).
#ifndef ENGINE_CONTENT_SECURE_ORIGIN_ALLOWLIST_H_
#define ENGINE_CONTENT_SECURE_ORIGIN_ALLOWLIST_H_

#include <string>
#include <string_view>
#include <vector>

namespace content {

inline constexpr std::string_view kSecureOriginAllowlistSwitch = "treat-origins-as-secure";
inline constexpr char kSecureOriginListSeparator = ',';

// Parses a switch value as described above.
std::vector<std::string> ParseSecureOriginAllowlist(std::string_view value);

// The process's list (see the file comment).
const std::vector<std::string>& GetSecureOriginAllowlist();

}  // namespace content

#endif  // ENGINE_CONTENT_SECURE_ORIGIN_ALLOWLIST_H_
