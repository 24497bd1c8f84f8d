/*
 * Looks up an option and writes the caller's variable only after the stored type has been
 * accepted, so a failed read leaves the default standing.
 */
#include "src/ui/window_options.h"

#include <cmath>
#include <limits>

namespace brindlex {

bool WindowOptions::Get(std::string_view key, bool* out) const {
  const base::Value* value = dict_.Find(key);
  if (!value || !value->is_bool())
    return false;
  *out = value->GetBool();
  return true;
}

// Script numbers may arrive as either integers or doubles, so both forms are tried.
bool WindowOptions::Get(std::string_view key, int32_t* out) const {
  const base::Value* value = dict_.Find(key);
  if (!value)
    return false;
  if (value->is_int()) {
    *out = value->GetInt();
    return true;
  }
  if (!value->is_double())
    return false;
  // For example, 3.0 reads as 3, while 2.5 fails the truncation test and 2147483648.0 exceeds the
  // upper limit.
  double number = value->GetDouble();
  // A whole number in range, as the script engine's int32 test; everything else is refused
  // before any conversion.
  if (!std::isfinite(number) || std::trunc(number) != number ||
      number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
    return false;
  *out = static_cast<int32_t>(number);
  return true;
}

// An integer is accepted too, so an option given as 1 reads as 1.0.
bool WindowOptions::Get(std::string_view key, double* out) const {
  const base::Value* value = dict_.Find(key);
  if (!value || !(value->is_int() || value->is_double()))
    return false;
  *out = value->GetDouble();
  return true;
}

bool WindowOptions::Get(std::string_view key, std::string* out) const {
  const base::Value* value = dict_.Find(key);
  if (!value || !value->is_string())
    return false;
  *out = value->GetString();
  return true;
}

}  // namespace brindlex
