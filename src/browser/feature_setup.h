// The engine's feature state and field trials of the main process, from its command line.
//
// FeatureListSwitchesBuild() hands the engine's feature list (engine/base/feature_list.h) the
// user's --enable-features and --disable-features lists with the runtime's own choices after
// them:
//   enable  <user's list>,WindowControlsOverlay
//   disable <user's list>,SpareRendererProcess,AutofillFormUpload,AutofillServerSuggestions
// (a list whose switch is absent begins with the comma). Since the enable list is read first and
// the first mention of a feature wins, a user who enables one of the three features the runtime
// turns off keeps it on, and WindowControlsOverlay is on whatever the user disables. The first
// call installs the process's list; later calls find it and change nothing.
//
// FieldTrialsInit() creates the trials that --force-fieldtrials names (its value unchanged) in
// the process's field-trial registry; nothing happens for an empty value or without a registry.
//
// Threading: the primary thread, during start-up, before other threads read the feature list.
#ifndef SRC_BROWSER_FEATURE_SETUP_H_
#define SRC_BROWSER_FEATURE_SETUP_H_

#include <string>

#include "engine/base/command_line.h"

namespace brindlex {

// The two lists that FeatureListSwitchesBuild() hands over, for `command_line`.
struct FeatureListSwitches {
  std::string enable_features;
  std::string disable_features;
};
FeatureListSwitches ComputeFeatureListSwitches(const base::CommandLine& command_line);

// Both read the process's command line.
void FeatureListSwitchesBuild();
void FieldTrialsInit();

}  // namespace brindlex

#endif  // SRC_BROWSER_FEATURE_SETUP_H_
