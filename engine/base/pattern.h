// Wildcard matching of texts: "*" stands for any run of bytes (none included), "?" for exactly
// one byte, and every other byte for itself. Matching is byte-wise and case-sensitive; callers
// that want another rule fold both texts first.
//
// Threading: any thread.
#ifndef ENGINE_BASE_PATTERN_H_
#define ENGINE_BASE_PATTERN_H_

#include <string_view>

namespace base {

bool MatchPattern(std::string_view text, std::string_view pattern);

}  // namespace base

#endif  // ENGINE_BASE_PATTERN_H_
