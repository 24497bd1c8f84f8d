// FieldTrialList: the process's registry of field trials, each a named experiment with the one
// group this process belongs to. This build only has forced trials: those that the command line
// (--force-fieldtrials) or a parent process names.
//
//   base::FieldTrialList trials;  // the registry, for as long as it lives
//   base::FieldTrialList::CreateTrialsFromString("Painting/Fast/Layout/Off/");
//   base::FieldTrialList::FindFullName("Painting");  // "Fast"
//
// The textual form is trial and group names, alternating, each followed by '/' (the last '/'
// may be left out). A name may not be empty and holds no '/'; a leading '*' on a trial name (a
// parent's mark for an activated trial) is dropped. A trial that exists keeps its group: forcing
// it again to the same group does nothing, to another group is refused.
//
// Threading: the registry is made and destroyed on the primary thread; every static function may
// be called from any thread while it lives.
#ifndef ENGINE_BASE_FIELD_TRIAL_H_
#define ENGINE_BASE_FIELD_TRIAL_H_

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/base/lock.h"

namespace base {

namespace switches {

// Trials and groups in the textual form above.
inline constexpr std::string_view kForceFieldTrials = "force-fieldtrials";

}  // namespace switches

inline constexpr char kFieldTrialSeparator = '/';
inline constexpr char kActivatedTrialMark = '*';

class FieldTrialList {
 public:
  // Becomes the process's registry; there must be none.
  FieldTrialList();
  FieldTrialList(const FieldTrialList&) = delete;
  FieldTrialList& operator=(const FieldTrialList&) = delete;
  // Ends the registry and its trials.
  ~FieldTrialList();

  // The registry, or null.
  static FieldTrialList* GetInstance();

  // Creates the trials of `trials_string` (textual form above). Nothing is created, and the
  // answer is false, when the text is malformed or would move an existing trial to another
  // group; an empty text creates nothing and answers true. Without a registry: false.
  static bool CreateTrialsFromString(std::string_view trials_string);

  // The group of the trial, or "" when there is no such trial (or no registry).
  static std::string FindFullName(std::string_view trial_name);
  static bool TrialExists(std::string_view trial_name);

  // Every trial in the textual form, in name order ("" without a registry).
  static std::string AllTrialsAsString();

 private:
  Lock lock_;
  std::map<std::string, std::string, std::less<>> groups_;
};

}  // namespace base

#endif  // ENGINE_BASE_FIELD_TRIAL_H_
