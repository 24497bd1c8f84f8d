/*
 * Keeps one process-wide list of scale factors behind a mutex; reads copy it and writes replace it
 * whole.
 */
#include "engine/ui/resource_scale_factor.h"

#include <mutex>
#include <utility>

namespace ui {

namespace {

struct SupportedScaleFactors {
  std::mutex lock;
  std::vector<ResourceScaleFactor> scale_factors = {k100Percent, k200Percent};
};

SupportedScaleFactors& Supported() {
  // Never deleted, so the mutex and list remain usable while other statics are being destroyed.
  static SupportedScaleFactors* const supported = new SupportedScaleFactors();
  return *supported;
}

}  // namespace

std::vector<ResourceScaleFactor> GetSupportedResourceScaleFactors() {
  std::lock_guard<std::mutex> hold(Supported().lock);
  return Supported().scale_factors;
}

void SetSupportedResourceScaleFactors(std::vector<ResourceScaleFactor> scale_factors) {
  std::lock_guard<std::mutex> hold(Supported().lock);
  Supported().scale_factors = std::move(scale_factors);
}

}  // namespace ui
