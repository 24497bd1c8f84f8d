// Environment: the variables of the process environment.
//
// Names and values are byte strings. A name that is empty or holds '=' or NUL, and a value that
// holds NUL, cannot be stored in a process environment: GetVar() answers false for such a name
// and SetVar()/UnSetVar() refuse them with false, instead of letting the C library truncate or
// misread them. A variable set to the empty value exists.
//
// Threading: thread-compatible, like getenv/setenv underneath. Change variables only on the
// primary thread while no other thread reads the environment (in practice: at start-up, or in
// tests).
#ifndef ENGINE_BASE_ENVIRONMENT_H_
#define ENGINE_BASE_ENVIRONMENT_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace base {

class Environment {
 public:
  virtual ~Environment();

  // The real process environment. The caller owns the result.
  static std::unique_ptr<Environment> Create();

  // True when the variable exists; `*result` (which may be null) then holds its value.
  virtual bool GetVar(std::string_view name, std::string* result) = 0;
  bool HasVar(std::string_view name);
  // Sets or replaces the variable. False when the name or value cannot be stored.
  virtual bool SetVar(std::string_view name, const std::string& value) = 0;
  // Removes the variable; true also when it did not exist.
  virtual bool UnSetVar(std::string_view name) = 0;
};

// Sets (or, with std::nullopt, removes) one variable of the process environment for the life of
// the scope, then restores what was there before. For tests. Same threading rules as Environment.
class ScopedEnvironmentVariableOverride {
 public:
  ScopedEnvironmentVariableOverride(std::string_view name, std::optional<std::string> value);
  ScopedEnvironmentVariableOverride(const ScopedEnvironmentVariableOverride&) = delete;
  ScopedEnvironmentVariableOverride& operator=(const ScopedEnvironmentVariableOverride&) = delete;
  ~ScopedEnvironmentVariableOverride();

  // False when the name or value could not be stored (nothing was changed then).
  bool IsOverridden() const { return overridden_; }

 private:
  std::unique_ptr<Environment> environment_;
  std::string name_;
  std::optional<std::string> old_value_;
  bool overridden_ = false;
};

}  // namespace base

#endif  // ENGINE_BASE_ENVIRONMENT_H_
