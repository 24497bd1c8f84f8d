// The engine's zoom levels: logarithmic, level 0 is 100 %, each step of 1 multiplies the factor
// by 1.2. Two levels or factors closer than kPageZoomEpsilon are the same zoom.
#ifndef ENGINE_CONTENT_PAGE_ZOOM_H_
#define ENGINE_CONTENT_PAGE_ZOOM_H_

#include <cmath>

namespace content {

inline constexpr double kPageZoomEpsilon = 0.001;
inline constexpr double kZoomLevelBase = 1.2;

inline double ZoomLevelToZoomFactor(double level) {
  return std::pow(kZoomLevelBase, level);
}

inline double ZoomFactorToZoomLevel(double factor) {
  return std::log(factor) / std::log(kZoomLevelBase);
}

inline bool ZoomValuesEqual(double a, double b) {
  return std::fabs(a - b) <= kPageZoomEpsilon;
}

}  // namespace content

#endif  // ENGINE_CONTENT_PAGE_ZOOM_H_
