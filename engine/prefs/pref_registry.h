// PrefRegistry: the preferences a preference service knows, with their default values.
//
//   auto registry = std::make_unique<prefs::PrefRegistry>();
//   registry->RegisterBooleanPref("os_crypt.enabled", false);
//
// A name is a dotted path ("intl.app_locale"); stores keep values under the same paths.
//
// Threading: built on one thread, then owned by the preference service, on its thread.
#ifndef ENGINE_PREFS_PREF_REGISTRY_H_
#define ENGINE_PREFS_PREF_REGISTRY_H_

#include <string>
#include <string_view>
#include <utility>

#include "engine/base/values.h"

namespace prefs {

class PrefRegistry {
 public:
  PrefRegistry() = default;
  PrefRegistry(const PrefRegistry&) = delete;
  PrefRegistry& operator=(const PrefRegistry&) = delete;

  // Registering a name again replaces its default.
  void RegisterPref(std::string_view name, base::Value default_value) {
    defaults_.SetByDottedPath(name, std::move(default_value));
  }
  void RegisterBooleanPref(std::string_view name, bool default_value) {
    RegisterPref(name, base::Value(default_value));
  }
  void RegisterStringPref(std::string_view name, std::string_view default_value) {
    RegisterPref(name, base::Value(default_value));
  }
  void RegisterDictionaryPref(std::string_view name) {
    RegisterPref(name, base::Value(base::Value::Dict()));
  }

  // The default, or null for a name that was never registered.
  const base::Value* GetDefault(std::string_view name) const {
    return defaults_.FindByDottedPath(name);
  }

 private:
  base::Value::Dict defaults_;
};

}  // namespace prefs

#endif  // ENGINE_PREFS_PREF_REGISTRY_H_
