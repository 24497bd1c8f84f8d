/*
 * Parses feature overrides from two text lists and answers whether a feature is on.
 * InitializeFromCommandLine() feeds both lists to RegisterOverrides(), which records each accepted
 * name's state, its order and any parameters. SetInstance() then publishes the finished list
 * through one atomic pointer, and IsEnabled() consults that pointer before falling back to the
 * feature's own default. A list should be filled before it is installed, since its maps have no
 * lock.
 */
#include "engine/base/feature_list.h"

#include <atomic>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/string_split.h"
#include "engine/base/string_util.h"

namespace base {

namespace {

// Owns the installed list, although it is a raw pointer: SetInstance() releases the list into it
// and ClearInstanceForTesting() deletes it.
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

// False for a '%' that two hexadecimal digits do not follow.
bool UnescapeParam(std::string_view text, std::string* result) {
  result->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      result->push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text: "%2" has size 2, and 0 + 2 < 2 is false, so it is
    // refused without reading past the end.
    const int high = i + 2 < text.size() ? HexDigitToInt(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigitToInt(text[i + 2]) : -1;
    if (low < 0)
      return false;
    // For "%2F" the digits are 2 and 15, and 2 * 16 + 15 = 47 is '/'. The loop's own step passes
    // the '%', and the line below passes the two digits.
    result->push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return true;
}

// "k1/v1/k2/v2[/]" -> {k1: v1, k2: v2}; false for an odd count, an empty key or a bad escape.
bool ParseFeatureParams(std::string_view text,
                        std::map<std::string, std::string, std::less<>>* params) {
  // Without this "k/v/" would split into three parts and be refused. Just one separator goes:
  // "k//" becomes "k/", which is the key "k" with an empty value.
  if (!text.empty() && text.back() == kFeatureParamSeparator)
    text.remove_suffix(1);
  // Empty parts are kept so that keys and values stay paired. Splitting comes before unescaping,
  // so a "%2F" inside a value does not divide it.
  const std::vector<std::string_view> parts = SplitStringPiece(
      text, std::string(1, kFeatureParamSeparator), KEEP_WHITESPACE, SPLIT_WANT_ALL);
  if (parts.size() % 2 != 0)
    return false;
  // A repeated key keeps its last value. A failure part way leaves the earlier pairs in `*params`,
  // so the caller must discard the map when the result is false.
  for (size_t i = 0; i < parts.size(); i += 2) {
    std::string key;
    std::string value;
    if (!UnescapeParam(parts[i], &key) || key.empty() || !UnescapeParam(parts[i + 1], &value))
      return false;
    (*params)[std::move(key)] = std::move(value);
  }
  return true;
}

}  // namespace

FeatureList::FeatureList() = default;
FeatureList::~FeatureList() = default;

void FeatureList::InitializeFromCommandLine(std::string_view enable_features,
                                            std::string_view disable_features) {
  // The order decides conflicts: RegisterOverrides() skips names it already holds, so a name in
  // both lists stays enabled.
  RegisterOverrides(enable_features, OVERRIDE_ENABLE_FEATURE);
  RegisterOverrides(disable_features, OVERRIDE_DISABLE_FEATURE);
}

void FeatureList::RegisterOverrides(std::string_view list, OverrideState state) {
  const std::string separators(1, kFeatureListSeparator);
  for (std::string_view entry :
       SplitStringPiece(list, separators, TRIM_WHITESPACE, SPLIT_WANT_NONEMPTY)) {
    // With no terminator, find_first_of() gives npos and substr() takes the whole entry. "B:k/v"
    // gives "B"; "<T" gives an empty name, which is refused below.
    const std::string_view name = entry.substr(0, entry.find_first_of(kFeatureNameTerminators));
    if (!IsValidFeatureName(name)) {
      // The entry came from outside the process: it is not echoed, only its length.
      LOG(WARNING) << "ignoring a feature list entry that is not a feature name (" << entry.size()
                   << " bytes)";
      continue;
    }
    // A repeated name is skipped together with its parameters: "A,A:k/v" leaves A enabled with
    // none.
    if (overrides_.contains(name))
      continue;
    overrides_.emplace(std::string(name), state);
    override_order_.emplace_back(name);
    // Searches the whole entry, so parameters are also found after a trial name, as in
    // "A<Trial:k/v".
    const size_t params_start = entry.find(kFeatureParamsMark);
    if (state != OVERRIDE_ENABLE_FEATURE || params_start == std::string_view::npos)
      continue;
    std::map<std::string, std::string, std::less<>> params;
    if (ParseFeatureParams(entry.substr(params_start + 1), &params)) {
      params_.emplace(std::string(name), std::move(params));
    } else {
      LOG(WARNING) << "ignoring the parameters of the feature " << name
                   << ": they are not keys and values";
    }
  }
}

FeatureList::OverrideState FeatureList::GetOverrideState(std::string_view feature_name) const {
  const auto it = overrides_.find(feature_name);
  return it == overrides_.end() ? OVERRIDE_USE_DEFAULT : it->second;
}

bool FeatureList::GetFeatureParams(std::string_view feature_name,
                                   std::map<std::string, std::string, std::less<>>* params) const {
  const auto it = params_.find(feature_name);
  if (it == params_.end())
    return false;
  *params = it->second;
  return true;
}

// Writes names only, so an entry given as "B:k/v" comes back as "B". Both strings are emptied
// first, and the separator goes in only ahead of a second or later name.
void FeatureList::GetFeatureOverrides(std::string* enable_features,
                                      std::string* disable_features) const {
  enable_features->clear();
  disable_features->clear();
  for (const std::string& name : override_order_) {
    // The lookup cannot miss, because RegisterOverrides() adds a name to the map and to the order
    // list together.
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
  // The acquire load pairs with the release in SetInstance(), so a thread that sees the pointer
  // also sees the filled maps behind it.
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
  // Spares the parsing when a list is already there. The exchange in SetInstance() still has the
  // final say if two callers get past this point.
  if (GetInstance())
    return false;
  auto list = std::make_unique<FeatureList>();
  list->InitializeFromCommandLine(enable_features, disable_features);
  return SetInstance(std::move(list));
}

// static
bool FeatureList::SetInstance(std::unique_ptr<FeatureList> list) {
  // The exchange succeeds only while the pointer is null. On failure `list` still owns its object
  // and destroys it on return.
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
  // The pointer is swapped out before the delete, and deleting null does nothing, so calling this
  // with no list installed is harmless. Pointers obtained earlier from GetInstance() dangle
  // afterwards.
  delete g_feature_list.exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace base
