// Splitting text at delimiters.
//
// Pure functions, safe on any thread.
#ifndef ENGINE_BASE_STRING_SPLIT_H_
#define ENGINE_BASE_STRING_SPLIT_H_

#include <string>
#include <string_view>
#include <vector>

namespace base {

enum WhitespaceHandling {
  KEEP_WHITESPACE,
  // Removes ASCII white space from both ends of every piece.
  TRIM_WHITESPACE,
};

enum SplitResult {
  // Every piece, empty ones included: "a,,b" gives {"a", "", "b"}, "" gives {""}.
  SPLIT_WANT_ALL,
  // Drops pieces that are empty (after trimming, when trimming): "" gives {}.
  SPLIT_WANT_NONEMPTY,
};

// Splits `input` at every byte that occurs in `separators`.
std::vector<std::string> SplitString(std::string_view input,
                                     std::string_view separators,
                                     WhitespaceHandling whitespace,
                                     SplitResult result_type);
// Same, with views into `input`: valid only while `input`'s storage is.
std::vector<std::string_view> SplitStringPiece(std::string_view input,
                                               std::string_view separators,
                                               WhitespaceHandling whitespace,
                                               SplitResult result_type);
// Splits at every occurrence of the whole `delimiter` text (which must not be empty; an empty
// one gives `input` as the only piece).
std::vector<std::string> SplitStringUsingSubstr(std::string_view input,
                                                std::string_view delimiter,
                                                WhitespaceHandling whitespace,
                                                SplitResult result_type);

}  // namespace base

#endif  // ENGINE_BASE_STRING_SPLIT_H_
