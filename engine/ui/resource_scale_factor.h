// The scale factors that resources are made for.
#ifndef ENGINE_UI_RESOURCE_SCALE_FACTOR_H_
#define ENGINE_UI_RESOURCE_SCALE_FACTOR_H_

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

}  // namespace ui

#endif  // ENGINE_UI_RESOURCE_SCALE_FACTOR_H_
