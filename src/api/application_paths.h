// The named paths of the application object: the names scripts read and override with
// getPath() and setPath(), and the path-service key behind each.
//
// The table is sorted by the names' bytes (a shorter name before a longer one that begins with
// it), because lookups are a binary search. A name with a negative key exists but has no path on
// this platform: reading it fails as for an unknown name.
//
// Threading: any thread (constant data).
#ifndef SRC_API_APPLICATION_PATHS_H_
#define SRC_API_APPLICATION_PATHS_H_

#include <optional>
#include <span>
#include <string_view>

namespace brindlex {

struct NamedPath {
  std::string_view name;
  int key;
};

inline constexpr int kNoPathOnThisPlatform = -1;

std::span<const NamedPath> NamedPathTable();

// The key of `name`, or nullopt when the name is not in the table or has no path here.
std::optional<int> NamedPathKey(std::string_view name);

}  // namespace brindlex

#endif  // SRC_API_APPLICATION_PATHS_H_
