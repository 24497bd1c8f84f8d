/*
 * Both splitters walk the input once, cutting it into views and passing each through AddPiece,
 * which applies the trimming and drop-empty options. SplitString is SplitStringPiece plus a copy
 * into owned strings, so the two cannot disagree about where pieces begin and end.
 * SplitStringUsingSubstr has its own loop, because a match there can be longer than one byte.
 */
#include "engine/base/string_split.h"

#include "engine/base/string_util.h"

namespace base {

namespace {

// Adds `piece` to `pieces` after applying the trim and drop-empty options.
void AddPiece(std::string_view piece,
              WhitespaceHandling whitespace,
              SplitResult result_type,
              std::vector<std::string_view>* pieces) {
  // Trimming comes before the emptiness test, so a piece of only white space counts as empty when
  // both options are set.
  if (whitespace == TRIM_WHITESPACE)
    piece = TrimWhitespaceASCII(piece);
  if (result_type == SPLIT_WANT_NONEMPTY && piece.empty())
    return;
  pieces->push_back(piece);
}

// Copies the characters, so the result no longer depends on the storage of the input.
std::vector<std::string> ToStrings(const std::vector<std::string_view>& pieces) {
  return std::vector<std::string>(pieces.begin(), pieces.end());
}

}  // namespace

std::vector<std::string_view> SplitStringPiece(std::string_view input,
                                               std::string_view separators,
                                               WhitespaceHandling whitespace,
                                               SplitResult result_type) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    const size_t end = input.find_first_of(separators, start);
    // The text after the last separator is always a piece. For "a,,b," the final start is 5, equal
    // to the size, where substr is still valid and gives "". Empty `separators` never match, so
    // the whole input is one piece.
    if (end == std::string_view::npos) {
      AddPiece(input.substr(start), whitespace, result_type, &pieces);
      return pieces;
    }
    AddPiece(input.substr(start, end - start), whitespace, result_type, &pieces);
    start = end + 1;
  }
}

std::vector<std::string> SplitString(std::string_view input,
                                     std::string_view separators,
                                     WhitespaceHandling whitespace,
                                     SplitResult result_type) {
  return ToStrings(SplitStringPiece(input, separators, whitespace, result_type));
}

std::vector<std::string> SplitStringUsingSubstr(std::string_view input,
                                                std::string_view delimiter,
                                                WhitespaceHandling whitespace,
                                                SplitResult result_type) {
  std::vector<std::string_view> pieces;
  // An empty delimiter would be found at `start` every time without advancing it, and the loop
  // below would never end.
  if (delimiter.empty()) {
    AddPiece(input, whitespace, result_type, &pieces);
    return ToStrings(pieces);
  }
  size_t start = 0;
  while (true) {
    const size_t end = input.find(delimiter, start);
    if (end == std::string_view::npos) {
      AddPiece(input.substr(start), whitespace, result_type, &pieces);
      return ToStrings(pieces);
    }
    AddPiece(input.substr(start, end - start), whitespace, result_type, &pieces);
    // Skipping the whole delimiter keeps matches from overlapping: ":::" split at "::" gives ""
    // and ":".
    start = end + delimiter.size();
  }
}

}  // namespace base
