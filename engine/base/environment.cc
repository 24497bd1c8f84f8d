/*
 * Reads and changes the process environment through getenv(), setenv() and unsetenv(), after
 * turning away names and values those calls cannot represent. The scoped override works through
 * the same interface: it reads the old state, makes its change, and undoes it on destruction. The
 * variables belong to the process, so separate Environment objects see each other's changes.
 */
#include "engine/base/environment.h"

#include <stdlib.h>

#include <utility>

namespace base {

namespace {

bool IsValidName(std::string_view name) {
  return !name.empty() && name.find('=') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

bool IsValidValue(std::string_view value) {
  return value.find('\0') == std::string_view::npos;
}

class EnvironmentImpl : public Environment {
 public:
  bool GetVar(std::string_view name, std::string* result) override {
    if (!IsValidName(name))
      return false;
    // A string_view need not end in NUL, hence the temporary string. The pointer returned belongs
    // to the environment and a later change may invalidate it, so the value is copied out at once.
    const char* value = getenv(std::string(name).c_str());
    if (!value)
      return false;
    if (result)
      *result = value;
    return true;
  }

  bool SetVar(std::string_view name, const std::string& value) override {
    if (!IsValidName(name) || !IsValidValue(value))
      return false;
    return setenv(std::string(name).c_str(), value.c_str(), /*overwrite=*/1) == 0;
  }

  bool UnSetVar(std::string_view name) override {
    if (!IsValidName(name))
      return false;
    return unsetenv(std::string(name).c_str()) == 0;
  }
};

}  // namespace

Environment::~Environment() = default;

// static
std::unique_ptr<Environment> Environment::Create() {
  return std::make_unique<EnvironmentImpl>();
}

bool Environment::HasVar(std::string_view name) {
  return GetVar(name, nullptr);
}

ScopedEnvironmentVariableOverride::ScopedEnvironmentVariableOverride(
    std::string_view name,
    std::optional<std::string> value)
    : environment_(Environment::Create()), name_(name) {
  std::string old_value;
  // Must come before the change, which destroys the old value.
  const bool existed = environment_->GetVar(name_, &old_value);
  overridden_ = value ? environment_->SetVar(name_, *value) : environment_->UnSetVar(name_);
  // Kept only if the variable existed. An old value of "" is thus put back as "", while a variable
  // that was absent is removed again.
  if (overridden_ && existed)
    old_value_ = std::move(old_value);
}

ScopedEnvironmentVariableOverride::~ScopedEnvironmentVariableOverride() {
  if (!overridden_)
    return;
  if (old_value_)
    environment_->SetVar(name_, *old_value_);
  else
    environment_->UnSetVar(name_);
}

}  // namespace base
