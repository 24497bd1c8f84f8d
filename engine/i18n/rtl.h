// The writing direction of locales, from ICU's locale data.
//
// Threading: any thread.
#ifndef ENGINE_I18N_RTL_H_
#define ENGINE_I18N_RTL_H_

#include <string_view>

namespace base::i18n {

enum TextDirection {
  UNKNOWN_DIRECTION = 0,
  RIGHT_TO_LEFT = 1,
  LEFT_TO_RIGHT = 2,
};

// The direction in which `locale` ("ar", "he-IL", "en_US") writes its characters. An empty
// locale is ICU's default locale; a locale ICU cannot read is left to right.
TextDirection GetTextDirectionForLocale(std::string_view locale);

}  // namespace base::i18n

#endif  // ENGINE_I18N_RTL_H_
