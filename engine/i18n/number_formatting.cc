/*
 * Formats through an ICU number format created for each call, falling back to ungrouped digits
 * when none can be made.
 */
#include "engine/i18n/number_formatting.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <memory>

#include "engine/base/utf_string_conversions.h"

namespace base {

std::u16string FormatNumber(int64_t number, std::string_view locale) {
  const icu::Locale icu_locale =
      locale.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(locale).c_str());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(icu_locale, status));
  if (U_FAILURE(status) || !format)
    return UTF8ToUTF16(std::to_string(number));
  icu::UnicodeString text;
  format->format(static_cast<int64_t>(number), text);
  // The length is passed explicitly because getBuffer() does not promise a terminating NUL.
  return std::u16string(reinterpret_cast<const char16_t*>(text.getBuffer()),
                        static_cast<size_t>(text.length()));
}

}  // namespace base
