#include "engine/i18n/rtl.h"

#include <unicode/uloc.h>

#include <string>

namespace base::i18n {

TextDirection GetTextDirectionForLocale(std::string_view locale) {
  // ICU reads '_' separated ids; a language tag's '-' means the same.
  std::string id(locale);
  for (char& c : id) {
    if (c == '-')
      c = '_';
  }
  UErrorCode status = U_ZERO_ERROR;
  const ULayoutType layout = uloc_getCharacterOrientation(id.c_str(), &status);
  if (U_FAILURE(status))
    return LEFT_TO_RIGHT;
  return layout == ULOC_LAYOUT_RTL ? RIGHT_TO_LEFT : LEFT_TO_RIGHT;
}

}  // namespace base::i18n
