/*
 * Keeps one process-wide map from trial name to group and answers lookups against it. Constructing
 * a FieldTrialList publishes it through an atomic pointer; the static functions that read or add
 * trials load that pointer, answer false or "" when it is null, and otherwise take the registry's
 * lock. New trials are parsed and checked as a whole before the map is written. The pointer does
 * not keep the registry alive, so the registry must outlive every call in progress.
 */
#include "engine/base/field_trial.h"

#include <atomic>
#include <utility>
#include <vector>

#include "engine/base/logging.h"
#include "engine/base/string_split.h"

namespace base {

namespace {

std::atomic<FieldTrialList*> g_field_trial_list{nullptr};

// Both views point into the text given to ParseTrials() and are valid only while that text lives.
struct ForcedTrial {
  std::string_view trial;
  std::string_view group;
};

// Splits the textual form; false for an odd count of names or an empty name.
bool ParseTrials(std::string_view text, std::vector<ForcedTrial>* trials) {
  // Only one trailing separator is dropped: "A/g/" gives two names, while "A/g//" keeps an empty
  // third one and fails the odd count.
  if (!text.empty() && text.back() == kFieldTrialSeparator)
    text.remove_suffix(1);
  if (text.empty())
    return true;
  // Empty pieces are kept, so "A//B/g" gives four names and its empty group is caught below
  // instead of shifting the pairs.
  const std::vector<std::string_view> names =
      SplitStringPiece(text, std::string(1, kFieldTrialSeparator), KEEP_WHITESPACE, SPLIT_WANT_ALL);
  if (names.size() % 2 != 0)
    return false;
  for (size_t i = 0; i < names.size(); i += 2) {
    std::string_view trial = names[i];
    if (!trial.empty() && trial.front() == kActivatedTrialMark)
      trial.remove_prefix(1);
    // Earlier pairs may already be in `trials` here, so its contents count only when the result is
    // true.
    if (trial.empty() || names[i + 1].empty())
      return false;
    trials->push_back({trial, names[i + 1]});
  }
  return true;
}

}  // namespace

FieldTrialList::FieldTrialList() {
  FieldTrialList* expected = nullptr;
  // The exchange succeeds only from null, so a second live registry fails the CHECK instead of
  // replacing the first.
  CHECK(g_field_trial_list.compare_exchange_strong(expected, this))
      << "one field-trial registry per process ";
}

FieldTrialList::~FieldTrialList() {
  g_field_trial_list.store(nullptr);
}

// static
FieldTrialList* FieldTrialList::GetInstance() {
  return g_field_trial_list.load();
}

// static
bool FieldTrialList::CreateTrialsFromString(std::string_view trials_string) {
  FieldTrialList* list = GetInstance();
  if (!list)
    return false;
  std::vector<ForcedTrial> trials;
  if (!ParseTrials(trials_string, &trials)) {
    LOG(WARNING) << "ignoring malformed forced field trials (" << trials_string.size() << " bytes)";
    return false;
  }
  // Held from the checks to the insertion, so no other thread can add a conflicting group in
  // between.
  AutoLock hold(list->lock_);
  // Collects the accepted pairs apart from groups_, which also exposes conflicts inside the text:
  // "A/g/A/h/" is refused at its second pair.
  std::map<std::string_view, std::string_view> wanted;
  for (const ForcedTrial& forced : trials) {
    const auto existing = list->groups_.find(forced.trial);
    const auto earlier = wanted.find(forced.trial);
    if ((existing != list->groups_.end() && existing->second != forced.group) ||
        (earlier != wanted.end() && earlier->second != forced.group)) {
      LOG(WARNING) << "a forced field trial names a second group for one trial; none created";
      return false;
    }
    wanted.emplace(forced.trial, forced.group);
  }
  // For a trial that already exists emplace does nothing, and the loop above has shown its group
  // to be the same.
  for (const auto& [trial, group] : wanted)
    list->groups_.emplace(std::string(trial), std::string(group));
  return true;
}

// static
std::string FieldTrialList::FindFullName(std::string_view trial_name) {
  FieldTrialList* list = GetInstance();
  if (!list)
    return std::string();
  AutoLock hold(list->lock_);
  const auto it = list->groups_.find(trial_name);
  return it == list->groups_.end() ? std::string() : it->second;
}

// static
bool FieldTrialList::TrialExists(std::string_view trial_name) {
  FieldTrialList* list = GetInstance();
  if (!list)
    return false;
  AutoLock hold(list->lock_);
  return list->groups_.contains(trial_name);
}

// static
std::string FieldTrialList::AllTrialsAsString() {
  FieldTrialList* list = GetInstance();
  if (!list)
    return std::string();
  AutoLock hold(list->lock_);
  std::string text;
  for (const auto& [trial, group] : list->groups_) {
    text.append(trial).push_back(kFieldTrialSeparator);
    text.append(group).push_back(kFieldTrialSeparator);
  }
  return text;
}

}  // namespace base
