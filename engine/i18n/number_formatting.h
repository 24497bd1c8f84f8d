// Numbers written the way a locale writes them, from ICU's locale data.
//
// Threading: any thread.
#ifndef ENGINE_I18N_NUMBER_FORMATTING_H_
#define ENGINE_I18N_NUMBER_FORMATTING_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// `number` in `locale`'s digits and grouping ("1,234" in "en-US", "1.234" in "de"). An empty
// locale is ICU's default locale; where ICU cannot format, the plain decimal digits.
std::u16string FormatNumber(int64_t number, std::string_view locale = {});

}  // namespace base

#endif  // ENGINE_I18N_NUMBER_FORMATTING_H_
