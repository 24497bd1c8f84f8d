// Named-value tables: enumerations that scripts give and read by name.
//
//   enum class Shade : int32_t { kDark = 0, kLight = 1, kSystem = 2 };
//   inline constexpr auto kShadeNames = std::to_array<NamedValue<Shade>>({
//       {"dark", Shade::kDark}, {"light", Shade::kLight}, {"system", Shade::kSystem}});
//   static_assert(IsSortedByName(kShadeNames));
//
//   Shade shade = Shade::kSystem;                           // the default stays on failure
//   LookupEnumByName(isolate, value, kShadeNames, &shade);  // "light" -> kLight
//   std::optional<std::string_view> name = NameOfValue(kShadeNames, shade);
//
// A table is a constant array of (name, value) entries sorted by the byte order of the names
// (bytes compared as unsigned over the common length, the shorter name first when one is a prefix
// of the other: the order of std::string_view). The lookup is a lower bound followed by an exact
// comparison, so a table that is not sorted silently misses names: every table is checked at
// compile time with static_assert(IsSortedByName(table)), which also refuses a name given twice.
// One table serves both directions.
//
// The comparison is exact and case-sensitive. A caller that accepts other spellings passes a
// normaliser, which rewrites the text in place before the lookup (and is destroyed on every path).
//
// Conversions from script values never throw and leave the destination as it was on failure; a
// name that is not in the table gives false with no message, and the caller decides what that
// means (keep its default, or fail a whole record).
//
// Threading: the script-value lookup runs on the isolate's thread, in a handle scope with a
// context entered; the native lookups run anywhere.
#ifndef SRC_BINDINGS_NAMED_VALUE_TABLE_H_
#define SRC_BINDINGS_NAMED_VALUE_TABLE_H_

#include <v8.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/callback.h"
#include "engine/v8/converter.h"

namespace brindlex {

template <typename Value>
struct NamedValue {
  std::string_view name;
  Value value;
};

template <typename Value, size_t N>
using NamedValueTable = std::array<NamedValue<Value>, N>;

// Rewrites a text in place before it is looked up (for example to fold its case).
using TextNormalizer = base::OnceCallback<void(std::string*)>;

// True when the names ascend strictly, in the order that the lookup relies on.
template <typename Value, size_t N>
constexpr bool IsSortedByName(const NamedValueTable<Value, N>& table) {
  for (size_t index = 1; index < N; ++index) {
    if (!(table[index - 1].name < table[index].name))
      return false;
  }
  return true;
}

// The entry whose name is exactly `name`, or null.
template <typename Value, size_t N>
constexpr const NamedValue<Value>* FindNamedValue(const NamedValueTable<Value, N>& table,
                                                  std::string_view name) {
  auto entry = std::lower_bound(table.begin(), table.end(), name,
                                [](const NamedValue<Value>& candidate, std::string_view text) {
                                  return candidate.name < text;
                                });
  if (entry == table.end() || entry->name != name)
    return nullptr;
  return &*entry;
}

// The name of the first entry that holds `value`; nullopt when no entry does.
template <typename Value, size_t N>
constexpr std::optional<std::string_view> NameOfValue(const NamedValueTable<Value, N>& table,
                                                      Value value) {
  for (const NamedValue<Value>& entry : table) {
    if (entry.value == value)
      return entry.name;
  }
  return std::nullopt;
}

// True, with the entry's value in `out`, when `value` is a script string whose text (after
// `normalizer`, when one is given) is a name of `table`. False for anything else, `out` untouched.
template <typename Value, size_t N>
bool LookupEnumByName(v8::Isolate* isolate,
                      v8::Local<v8::Value> value,
                      const NamedValueTable<Value, N>& table,
                      Value* out,
                      TextNormalizer normalizer = {}) {
  std::string text;
  if (!v8_helpers::ConvertFromV8(isolate, value, &text))
    return false;
  if (normalizer)
    std::move(normalizer).Run(&text);
  const NamedValue<Value>* entry = FindNamedValue(table, text);
  if (!entry)
    return false;
  *out = entry->value;
  return true;
}

// The script string of `value`'s name; an empty handle when `value` has no name in `table`.
template <typename Value, size_t N>
v8::Local<v8::Value> NamedValueToScript(v8::Isolate* isolate,
                                        const NamedValueTable<Value, N>& table,
                                        Value value) {
  std::optional<std::string_view> name = NameOfValue(table, value);
  if (!name)
    return {};
  return v8_helpers::StringToV8(isolate, *name);
}

// Where a type's table is found by code that only knows the type (ScriptDictionary's typed get
// and set). Specialise it next to the enumeration:
//
//   template <>
//   struct ScriptEnumNames<Shade> {
//     static constexpr const auto& kTable = kShadeNames;
//   };
template <typename Value>
struct ScriptEnumNames;

template <typename Value>
concept HasScriptEnumNames = requires {
  { ScriptEnumNames<Value>::kTable.size() } -> std::convertible_to<size_t>;
};

}  // namespace brindlex

#endif  // SRC_BINDINGS_NAMED_VALUE_TABLE_H_
