// The scale factors that resources are made for.
#ifndef ENGINE_UI_RESOURCE_SCALE_FACTOR_H_
#define ENGINE_UI_RESOURCE_SCALE_FACTOR_H_

#include <vector>

namespace ui {

enum ResourceScaleFactor {
  // Resources that do not depend on the display's scale: texts, scripts, data.
  kScaleFactorNone = 0,
  k100Percent,
  k200Percent,
  k300Percent,
};

// 1.0, 2.0, 3.0; 1.0 for kScaleFactorNone.
float GetScaleForResourceScaleFactor(ResourceScaleFactor scale_factor);

// The scale factors the process's resources and images are made for: by default 100 and 200
// per cent. Process-wide; any thread (the list is guarded), though the toolkit writes it on the
// UI thread only.
std::vector<ResourceScaleFactor> GetSupportedResourceScaleFactors();
void SetSupportedResourceScaleFactors(std::vector<ResourceScaleFactor> scale_factors);

}  // namespace ui

#endif  // ENGINE_UI_RESOURCE_SCALE_FACTOR_H_
