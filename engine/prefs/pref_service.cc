/*
 * Answers a read from the first layer that has a usable value (command line, user file, registered
 * default) and sends changes to the user store alone. GetDefault guards both: it stops the process
 * for an unregistered name and supplies the type that user values are held to. The references
 * returned point into a store or the registry, so they should not be kept across a change.
 */
#include "engine/prefs/pref_service.h"

#include <utility>

#include "engine/base/logging.h"

namespace prefs {

PrefService::PrefService(std::unique_ptr<PrefRegistry> registry,
                         std::shared_ptr<InMemoryPrefStore> command_line_prefs,
                         std::unique_ptr<JsonPrefStore> user_prefs)
    : registry_(std::move(registry)),
      command_line_prefs_(std::move(command_line_prefs)),
      user_prefs_(std::move(user_prefs)) {
  CHECK(registry_ && user_prefs_) << "a preference service needs a registry and a user store ";
}

PrefService::~PrefService() = default;

const base::Value& PrefService::GetDefault(std::string_view name) const {
  const base::Value* value = registry_->GetDefault(name);
  CHECK(value) << "the preference " << name << " was never registered ";
  return *value;
}

const base::Value& PrefService::GetValue(std::string_view name) const {
  const base::Value& default_value = GetDefault(name);
  if (command_line_prefs_) {
    if (const base::Value* value = command_line_prefs_->GetValue(name))
      return *value;
  }
  // A stored value of another type than the default is ignored: a hand-edited file cannot make a
  // flag a string.
  const base::Value* user_value = user_prefs_->GetValue(name);
  // With a default of false, the text "true" in the file is passed over and false is returned.
  if (user_value && user_value->type() == default_value.type())
    return *user_value;
  return default_value;
}

bool PrefService::GetBoolean(std::string_view name) const {
  return GetValue(name).GetIfBool().value_or(false);
}

std::string PrefService::GetString(std::string_view name) const {
  const std::string* text = GetValue(name).GetIfString();
  return text ? *text : std::string();
}

void PrefService::SetValue(std::string_view name, base::Value value) {
  const base::Value& default_value = GetDefault(name);
  CHECK(value.type() == default_value.type())
      << "the preference " << name << " holds a " << default_value.type() << ", not a "
      << value.type() << " ";
  user_prefs_->SetValue(name, std::move(value), kDefaultPrefWriteFlags);
}

void PrefService::ClearPref(std::string_view name) {
  GetDefault(name);
  user_prefs_->RemoveValue(name, kDefaultPrefWriteFlags);
}

// Looks at the user store alone, so it can be true while GetValue returns the command line's value
// or, after a type mismatch, the default.
bool PrefService::HasUserValue(std::string_view name) const {
  return user_prefs_->GetValue(name) != nullptr;
}

void PrefService::CommitPendingWrite(base::OnceClosure done) {
  user_prefs_->CommitPendingWrite(std::move(done));
}

// The stores are moved out, so a factory makes one service; a second call needs a new user store
// or fails the constructor's check.
std::unique_ptr<PrefService> PrefServiceFactory::Create(std::unique_ptr<PrefRegistry> registry) {
  return std::make_unique<PrefService>(std::move(registry), std::move(command_line_prefs_),
                                       std::move(user_prefs_));
}

}  // namespace prefs
