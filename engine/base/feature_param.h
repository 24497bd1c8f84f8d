// FeatureParam: one parameter of a feature, as the process's feature list gives it
// (feature_list.h), with the value a feature that names none has:
//
//   inline constexpr base::FeatureParam<bool> kQuietFeatureLoud{&kQuietFeature, "Loud", false};
//   if (kQuietFeatureLoud.Get()) ...
//
// A parameter is read only while its feature is enabled by the list that gave it; a value that
// does not read as the parameter's type gives the default.
//
// Threading: any thread, once the process's list is installed.
#ifndef ENGINE_BASE_FEATURE_PARAM_H_
#define ENGINE_BASE_FEATURE_PARAM_H_

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/feature_list.h"

namespace base {

// The text the list gave `param_name` of `feature`, or none.
std::optional<std::string> GetFeatureParamValue(const Feature& feature,
                                                std::string_view param_name);

template <typename T>
struct FeatureParam;

template <>
struct FeatureParam<bool> {
  // "true" or "false"; anything else gives `default_value`.
  bool Get() const;

  const Feature* const feature;
  const char* const name;
  const bool default_value;
};

template <>
struct FeatureParam<std::string> {
  // The text as given, even an empty one.
  std::string Get() const;

  const Feature* const feature;
  const char* const name;
  const char* const default_value;
};

}  // namespace base

#endif  // ENGINE_BASE_FEATURE_PARAM_H_
