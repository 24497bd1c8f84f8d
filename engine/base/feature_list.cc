#include "engine/base/feature_list.h"

#include <atomic>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/string_split.h"
#include "engine/base/string_util.h"

namespace base {

namespace {

std::atomic<FeatureList*> g_feature_list{nullptr};

bool IsFeatureNameByte(char c) {
  return IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '_' || c == '-' || c == '.';
}

bool IsValidFeatureName(std::string_view name) {
  if (name.empty())
    return false;
  for (char c : name) {
    if (!IsFeatureNameByte(c))
      return false;
  }
  return true;
}

}  // namespace

FeatureList::FeatureList() = default;
FeatureList::~FeatureList() = default;

void FeatureList::InitializeFromCommandLine(std::string_view enable_features,
                                            std::string_view disable_features) {
  RegisterOverrides(enable_features, OVERRIDE_ENABLE_FEATURE);
  RegisterOverrides(disable_features, OVERRIDE_DISABLE_FEATURE);
}

void FeatureList::RegisterOverrides(std::string_view list, OverrideState state) {
  const std::string separators(1, kFeatureListSeparator);
  for (std::string_view entry :
       SplitStringPiece(list, separators, TRIM_WHITESPACE, SPLIT_WANT_NONEMPTY)) {
    const std::string_view name = entry.substr(0, entry.find_first_of(kFeatureNameTerminators));
    if (!IsValidFeatureName(name)) {
      // The entry came from outside the process: it is not echoed, only its length.
      LOG(WARNING) << "ignoring a feature list entry that is not a feature name (" << entry.size()
                   << " bytes)";
      continue;
    }
    if (overrides_.contains(name))
      continue;
    overrides_.emplace(std::string(name), state);
    override_order_.emplace_back(name);
  }
}

FeatureList::OverrideState FeatureList::GetOverrideState(std::string_view feature_name) const {
  const auto it = overrides_.find(feature_name);
  return it == overrides_.end() ? OVERRIDE_USE_DEFAULT : it->second;
}

void FeatureList::GetFeatureOverrides(std::string* enable_features,
                                      std::string* disable_features) const {
  enable_features->clear();
  disable_features->clear();
  for (const std::string& name : override_order_) {
    std::string* target = overrides_.find(name)->second == OVERRIDE_ENABLE_FEATURE
                              ? enable_features
                              : disable_features;
    if (!target->empty())
      target->push_back(kFeatureListSeparator);
    target->append(name);
  }
}

// static
bool FeatureList::IsEnabled(const Feature& feature) {
  const FeatureList* list = g_feature_list.load(std::memory_order_acquire);
  if (list) {
    switch (list->GetOverrideState(feature.name)) {
      case OVERRIDE_ENABLE_FEATURE:
        return true;
      case OVERRIDE_DISABLE_FEATURE:
        return false;
      case OVERRIDE_USE_DEFAULT:
        break;
    }
  }
  return feature.default_state == FEATURE_ENABLED_BY_DEFAULT;
}

// static
bool FeatureList::InitializeInstance(std::string_view enable_features,
                                     std::string_view disable_features) {
  if (GetInstance())
    return false;
  auto list = std::make_unique<FeatureList>();
  list->InitializeFromCommandLine(enable_features, disable_features);
  return SetInstance(std::move(list));
}

// static
bool FeatureList::SetInstance(std::unique_ptr<FeatureList> list) {
  FeatureList* expected = nullptr;
  if (!list ||
      !g_feature_list.compare_exchange_strong(expected, list.get(), std::memory_order_acq_rel)) {
    return false;
  }
  // Lives until the process ends (or a test clears it): readers on other threads keep no
  // reference of their own.
  list.release();
  return true;
}

// static
FeatureList* FeatureList::GetInstance() {
  return g_feature_list.load(std::memory_order_acquire);
}

// static
void FeatureList::ClearInstanceForTesting() {
  delete g_feature_list.exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace base
