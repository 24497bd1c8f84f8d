/*
 * Composes the two feature strings from a command line as a pure step, then installs them, or the
 * forced trials, in the engine's process-wide registries.
 */
#include "src/browser/feature_setup.h"

#include "engine/base/feature_list.h"
#include "engine/base/field_trial.h"
#include "engine/content/content_features.h"

namespace brindlex {

namespace {

void AppendFeature(const base::Feature& feature, std::string* list) {
  // The separator goes in even when the list is empty, so an absent switch gives
  // ",WindowControlsOverlay".
  list->push_back(base::kFeatureListSeparator);
  list->append(feature.name);
}

}  // namespace

FeatureListSwitches ComputeFeatureListSwitches(const base::CommandLine& command_line) {
  FeatureListSwitches lists;
  lists.enable_features = command_line.GetSwitchValueASCII(base::switches::kEnableFeatures);
  lists.disable_features = command_line.GetSwitchValueASCII(base::switches::kDisableFeatures);
  AppendFeature(features::kSpareRendererProcess, &lists.disable_features);
  AppendFeature(features::kWindowControlsOverlay, &lists.enable_features);
  // The form-filling component's two records, in the reverse of their declared order.
  AppendFeature(features::kAutofillFormUpload, &lists.disable_features);
  AppendFeature(features::kAutofillServerSuggestions, &lists.disable_features);
  return lists;
}

void FeatureListSwitchesBuild() {
  // The pointer is dereferenced unchecked, so the process's command line must be initialised
  // before this call.
  const FeatureListSwitches lists =
      ComputeFeatureListSwitches(*base::CommandLine::ForCurrentProcess());
  base::FeatureList::InitializeInstance(lists.enable_features, lists.disable_features);
}

void FieldTrialsInit() {
  const std::string trials = base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(
      base::switches::kForceFieldTrials);
  // An absent switch reads as an empty string, so it ends here just as "--force-fieldtrials="
  // does.
  if (trials.empty())
    return;
  base::FieldTrialList::CreateTrialsFromString(trials);
}

}  // namespace brindlex
