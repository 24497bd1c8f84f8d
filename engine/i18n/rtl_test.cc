/*
 * Checks right-to-left and left-to-right locales, with ids written with both '-' and '_', and
 * expects left to right for text that is not a locale.
 */
#include "engine/i18n/rtl.h"

#include <gtest/gtest.h>

namespace base::i18n {
namespace {

TEST(TextDirectionTest, FollowsTheLocaleScript) {
  struct Case {
    const char* locale;
    TextDirection direction;
  } cases[] = {
      {"ar", RIGHT_TO_LEFT},    {"he-IL", RIGHT_TO_LEFT},        {"fa_IR", RIGHT_TO_LEFT},
      {"ur", RIGHT_TO_LEFT},    {"en-US", LEFT_TO_RIGHT},        {"fr", LEFT_TO_RIGHT},
      {"zh-CN", LEFT_TO_RIGHT}, {"not a locale", LEFT_TO_RIGHT},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetTextDirectionForLocale(c.locale), c.direction) << '"' << c.locale << '"';
}

}  // namespace
}  // namespace base::i18n
