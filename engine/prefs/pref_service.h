// PrefService: the preference values of one scope (the process's local state, a session), read
// through layered stores: the command-line store first, then the user's store (a JSON file),
// then the registered defaults. Changes go to the user's store.
//
//   prefs::PrefServiceFactory factory;
//   factory.set_command_line_prefs(command_line_store);
//   factory.set_user_prefs(std::make_unique<prefs::JsonPrefStore>(path, file_runner));
//   std::unique_ptr<prefs::PrefService> local_state = factory.Create(std::move(registry));
//
// Only registered names can be read or changed (a fatal check otherwise: a name that nobody
// registered is a programming error).
//
// Threading: the thread that made it.
#ifndef ENGINE_PREFS_PREF_SERVICE_H_
#define ENGINE_PREFS_PREF_SERVICE_H_

#include <memory>
#include <string>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/base/values.h"
#include "engine/prefs/in_memory_pref_store.h"
#include "engine/prefs/json_pref_store.h"
#include "engine/prefs/pref_registry.h"

namespace prefs {

class PrefService {
 public:
  PrefService(std::unique_ptr<PrefRegistry> registry,
              std::shared_ptr<InMemoryPrefStore> command_line_prefs,
              std::unique_ptr<JsonPrefStore> user_prefs);
  PrefService(const PrefService&) = delete;
  PrefService& operator=(const PrefService&) = delete;
  ~PrefService();

  // The value in force: the command line's, else the user's, else the default.
  const base::Value& GetValue(std::string_view name) const;
  bool GetBoolean(std::string_view name) const;
  // Empty when the value in force is not a string.
  std::string GetString(std::string_view name) const;

  // Changes the user's value (the command line's, if any, still wins when reading).
  void SetValue(std::string_view name, base::Value value);
  void SetBoolean(std::string_view name, bool value) { SetValue(name, base::Value(value)); }
  void SetString(std::string_view name, std::string_view value) {
    SetValue(name, base::Value(value));
  }
  // Back to the default.
  void ClearPref(std::string_view name);
  // True when the user's store holds a value for `name`.
  bool HasUserValue(std::string_view name) const;

  // See JsonPrefStore::CommitPendingWrite.
  void CommitPendingWrite(base::OnceClosure done = {});

  JsonPrefStore* user_prefs() const { return user_prefs_.get(); }

 private:
  const base::Value& GetDefault(std::string_view name) const;

  const std::unique_ptr<PrefRegistry> registry_;
  const std::shared_ptr<InMemoryPrefStore> command_line_prefs_;
  const std::unique_ptr<JsonPrefStore> user_prefs_;
};

// Gathers the stores of a preference service before it is made.
class PrefServiceFactory {
 public:
  PrefServiceFactory() = default;
  PrefServiceFactory(const PrefServiceFactory&) = delete;
  PrefServiceFactory& operator=(const PrefServiceFactory&) = delete;

  void set_command_line_prefs(std::shared_ptr<InMemoryPrefStore> store) {
    command_line_prefs_ = std::move(store);
  }
  void set_user_prefs(std::unique_ptr<JsonPrefStore> store) { user_prefs_ = std::move(store); }

  // Needs the user store; the command-line store is optional.
  std::unique_ptr<PrefService> Create(std::unique_ptr<PrefRegistry> registry);

 private:
  std::shared_ptr<InMemoryPrefStore> command_line_prefs_;
  std::unique_ptr<JsonPrefStore> user_prefs_;
};

}  // namespace prefs

#endif  // ENGINE_PREFS_PREF_SERVICE_H_
