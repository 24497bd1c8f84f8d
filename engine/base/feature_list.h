// FeatureList: which of the engine's optional features are on in this process.
//
// A feature is a static record with a name and a default state:
//
//   inline constexpr base::Feature kQuietFeature{"QuietFeature", base::FEATURE_ENABLED_BY_DEFAULT};
//   if (base::FeatureList::IsEnabled(kQuietFeature)) ...
//
// The process's list holds overrides of the defaults, read from two comma-separated lists, the
// values of --enable-features and --disable-features:
//   - white space around an entry is trimmed and empty entries are dropped;
//   - an entry may carry a field-trial association ("Name<Trial") or parameters ("Name:k/v");
//     only the part before the first '<' or ':' is the feature's name;
//   - the parameters of an enable-list entry are keys and values, alternating, each followed by
//     '/' (the last '/' may be left out) and %XX-escaped, so that a value may hold '/' or ','
//     ("DnsOverHttps:Templates/https%3A%2F%2Fdns.example%2Fq"); parameters that do not read so
//     are dropped (logged), the feature's override stands;
//   - a name holds ASCII letters, digits, '_', '-' and '.'; an entry with any other byte is
//     refused (logged) and changes nothing;
//   - the enable list is read first, and the first mention of a name wins: a feature named in
//     both lists is enabled.
// A feature with no override has its default state; without an installed list every feature
// has its default state.
//
// Threading: the process's list is installed on the primary thread before other threads start
// and not replaced afterwards (tests excepted); IsEnabled() may then be called from any thread.
#ifndef ENGINE_BASE_FEATURE_LIST_H_
#define ENGINE_BASE_FEATURE_LIST_H_

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace base {

namespace switches {

// Comma-separated feature names to turn on, and to turn off.
inline constexpr std::string_view kEnableFeatures = "enable-features";
inline constexpr std::string_view kDisableFeatures = "disable-features";

}  // namespace switches

enum FeatureState {
  FEATURE_DISABLED_BY_DEFAULT,
  FEATURE_ENABLED_BY_DEFAULT,
};

struct Feature {
  const char* const name;
  const FeatureState default_state;
};

// Where a list entry separates features, and where a name ends inside an entry.
inline constexpr char kFeatureListSeparator = ',';
inline constexpr std::string_view kFeatureNameTerminators = "<:";
// Where an enable-list entry's parameters start, and what ends each key and value.
inline constexpr char kFeatureParamsMark = ':';
inline constexpr char kFeatureParamSeparator = '/';

class FeatureList {
 public:
  enum OverrideState {
    OVERRIDE_USE_DEFAULT,
    OVERRIDE_DISABLE_FEATURE,
    OVERRIDE_ENABLE_FEATURE,
  };

  FeatureList();
  FeatureList(const FeatureList&) = delete;
  FeatureList& operator=(const FeatureList&) = delete;
  ~FeatureList();

  // Adds the overrides of the two lists (see the file comment) to those already held.
  void InitializeFromCommandLine(std::string_view enable_features,
                                 std::string_view disable_features);

  OverrideState GetOverrideState(std::string_view feature_name) const;
  bool IsFeatureOverridden(std::string_view feature_name) const {
    return GetOverrideState(feature_name) != OVERRIDE_USE_DEFAULT;
  }

  // The parameters the enable list gave `feature_name` (see the file comment); false when it gave
  // none.
  bool GetFeatureParams(std::string_view feature_name,
                        std::map<std::string, std::string, std::less<>>* params) const;

  // The overrides, in the order they were registered, as the two lists that would rebuild them
  // (names joined with kFeatureListSeparator). For the command lines of child processes.
  void GetFeatureOverrides(std::string* enable_features, std::string* disable_features) const;

  // The feature's state in this process.
  static bool IsEnabled(const Feature& feature);

  // Makes the process's list from the two lists and installs it. False, and nothing changed,
  // when a list is installed already.
  static bool InitializeInstance(std::string_view enable_features,
                                 std::string_view disable_features);
  // Installs `list`; false (and `list` dropped) when one is installed already.
  static bool SetInstance(std::unique_ptr<FeatureList> list);
  // The installed list, or null.
  static FeatureList* GetInstance();
  // Removes and destroys the installed list. For tests.
  static void ClearInstanceForTesting();

 private:
  void RegisterOverrides(std::string_view list, OverrideState state);

  std::map<std::string, OverrideState, std::less<>> overrides_;
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> params_;
  // Names in registration order, for GetFeatureOverrides().
  std::vector<std::string> override_order_;
};

}  // namespace base

#endif  // ENGINE_BASE_FEATURE_LIST_H_
