// A find-in-page request's options, and what stopping a find does with the match it selected.
//
// Threading: values.
#ifndef ENGINE_CONTENT_FIND_OPTIONS_H_
#define ENGINE_CONTENT_FIND_OPTIONS_H_

#include <cstdint>

namespace content {

struct FindOptions {
  // Towards the document's end.
  bool forward = true;
  bool match_case = false;
  // A new search (false: the next match of the search before, from its active match).
  bool new_session = true;
};

enum class StopFindAction : int32_t {
  kClearSelection = 0,
  kKeepSelection = 1,
  kActivateSelection = 2,
};

}  // namespace content

#endif  // ENGINE_CONTENT_FIND_OPTIONS_H_
