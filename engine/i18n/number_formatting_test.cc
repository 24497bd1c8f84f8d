/*
 * Checks sign, zero and grouping: 99 is too short for a separator, 1234 takes one and 1234567 two,
 * and "de" differs from "en-US" only in the separator used.
 */
#include "engine/i18n/number_formatting.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(NumberFormattingTest, NumbersFollowTheLocalesGrouping) {
  const struct {
    int64_t number;
    const char* locale;
    std::u16string expected;
  } kCases[] = {
      {0, "en-US", u"0"},        {99, "en-US", u"99"},   {-5, "en-US", u"-5"},
      {1234, "en-US", u"1,234"}, {1234, "de", u"1.234"}, {1234567, "en-US", u"1,234,567"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(FormatNumber(c.number, c.locale), c.expected) << c.number << " " << c.locale;
}

}  // namespace
}  // namespace base
