// The edge or corner of a window that a user resize drags. The host window reports it and the
// binding layer turns it into the text scripts see: one type for both, so neither end keeps a copy
// that can drift from the other.

#ifndef SRC_COMMON_RESIZE_EDGE_H_
#define SRC_COMMON_RESIZE_EDGE_H_

#include <cstdint>

namespace brindlex {

enum class ResizeEdge : int32_t {
  kTop = 0,
  kBottom = 1,
  kLeft = 2,
  kRight = 3,
  kTopLeft = 4,
  kTopRight = 5,
  kBottomLeft = 6,
  kBottomRight = 7,
};

}  // namespace brindlex

#endif  // SRC_COMMON_RESIZE_EDGE_H_
