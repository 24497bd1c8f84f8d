/*
 * Looks up one named parameter of a feature in the installed list and turns its text into a typed
 * value. Both Get() methods go through GetFeatureParamValue() and use the declared default when it
 * returns nothing.
 */
#include "engine/base/feature_param.h"

#include <map>

namespace base {

std::optional<std::string> GetFeatureParamValue(const Feature& feature,
                                                std::string_view param_name) {
  const FeatureList* list = FeatureList::GetInstance();
  // A feature that is off yields no parameters, so its callers get their defaults.
  if (!list || !FeatureList::IsEnabled(feature))
    return std::nullopt;
  std::map<std::string, std::string, std::less<>> params;
  if (!list->GetFeatureParams(feature.name, &params))
    return std::nullopt;
  const auto it = params.find(param_name);
  if (it == params.end())
    return std::nullopt;
  return it->second;
}

bool FeatureParam<bool>::Get() const {
  // An absent value equals neither text below, and the match is exact, so "1" or "True" also ends
  // in the default.
  const std::optional<std::string> value = GetFeatureParamValue(*feature, name);
  if (value == "true")
    return true;
  if (value == "false")
    return false;
  return default_value;
}

std::string FeatureParam<std::string>::Get() const {
  std::optional<std::string> value = GetFeatureParamValue(*feature, name);
  return value ? std::move(*value) : std::string(default_value);
}

}  // namespace base
