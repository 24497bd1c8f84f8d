// The switches that carry the application's privileged URL schemes from the main process to its
// child processes, and the runtime's own schemes.
//
// The main process writes each list onto its own command line when the application registers
// privileged schemes; the browser client copies the switches to renderer and utility processes,
// and a utility process reads them back while the engine registers its schemes. A list is the
// scheme names joined with kSchemeListSeparator; a reader splits at any byte of
// kSchemeListDelimiters, trims white space and drops empty names. The remaining scheme-list
// switches of the family belong here too.
#ifndef SRC_COMMON_SCHEME_LIST_SWITCHES_H_
#define SRC_COMMON_SCHEME_LIST_SWITCHES_H_

#include <string_view>

namespace brindlex {

namespace switches {

// Schemes that may register service workers.
inline constexpr std::string_view kServiceWorkerSchemes = "scheme-list-service-worker";
// Schemes parsed like http (authority, path, origin).
inline constexpr std::string_view kStandardSchemes = "scheme-list-standard";
// Schemes whose pages are secure contexts.
inline constexpr std::string_view kSecureSchemes = "scheme-list-secure";
// Schemes whose resources bypass the page's content security policy.
inline constexpr std::string_view kCspBypassingSchemes = "scheme-list-csp-bypass";
// Schemes whose cross-origin requests go through the CORS checks.
inline constexpr std::string_view kCorsEnabledSchemes = "scheme-list-cors";
// Schemes that the fetch API may request.
inline constexpr std::string_view kFetchSchemes = "scheme-list-fetch";
// Schemes whose media responses may be streamed.
inline constexpr std::string_view kStreamingSchemes = "scheme-list-streaming";
// Schemes whose scripts' generated code is cached.
inline constexpr std::string_view kCodeCacheSchemes = "scheme-list-code-cache";

}  // namespace switches

// What the writer of a list puts between two scheme names.
inline constexpr char kSchemeListSeparator = ',';
// Where a reader splits a list: it contains kSchemeListSeparator.
inline constexpr std::string_view kSchemeListDelimiters = ",";
static_assert(kSchemeListDelimiters.find(kSchemeListSeparator) != std::string_view::npos);

// The scheme of the pages of the runtime's extensions (16 characters).
inline constexpr std::string_view kExtensionScheme = "brindlex-add-ons";
static_assert(kExtensionScheme.size() == 16);

}  // namespace brindlex

#endif  // SRC_COMMON_SCHEME_LIST_SWITCHES_H_
