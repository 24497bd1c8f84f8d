// InMemoryPrefStore: preference values kept only in memory, such as those a command line gives;
// shared between its maker and the preference service that reads it.
//
// Threading: one thread (the preference service's).
#ifndef ENGINE_PREFS_IN_MEMORY_PREF_STORE_H_
#define ENGINE_PREFS_IN_MEMORY_PREF_STORE_H_

#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/base/values.h"

namespace prefs {

// Flags of a stored value; none is defined beyond the default yet.
inline constexpr uint32_t kDefaultPrefWriteFlags = 0;

class InMemoryPrefStore {
 public:
  InMemoryPrefStore() = default;
  InMemoryPrefStore(const InMemoryPrefStore&) = delete;
  InMemoryPrefStore& operator=(const InMemoryPrefStore&) = delete;

  const base::Value* GetValue(std::string_view name) const {
    return values_.FindByDottedPath(name);
  }
  void SetValue(std::string_view name, base::Value value, uint32_t flags) {
    values_.SetByDottedPath(name, std::move(value));
  }
  bool RemoveValue(std::string_view name) { return values_.RemoveByDottedPath(name); }
  bool empty() const { return values_.empty(); }

 private:
  base::Value::Dict values_;
};

}  // namespace prefs

#endif  // ENGINE_PREFS_IN_MEMORY_PREF_STORE_H_
