#include "src/api/contents_page_settings.h"

#include "gtest/gtest.h"

namespace brindlex {
namespace {

TEST(ContentsPageSettingsTest, TheLocaleLeadsTheAcceptedLanguagesOnce) {
  struct Case {
    const char* locale;
    std::vector<std::string> system;
    const char* expected;
  } cases[] = {
      {"en-US", {"en-US", "de", "fr"}, "en-US,de,fr"},
      {"en-US", {"de", "en-US"}, "en-US,de"},
      {"en-US", {}, "en-US"},
      {"", {"de", "fr"}, "de,fr"},
      {"de", {"", "de"}, "de"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(AcceptLanguagesFor(c.locale, c.system), c.expected);
  }
}

TEST(ContentsPageSettingsTest, TheCaretBlinkTimeBecomesAnInterval) {
  EXPECT_EQ(CaretBlinkIntervalFor(0), std::nullopt);
  EXPECT_EQ(CaretBlinkIntervalFor(kCaretNeverBlinks), base::TimeDelta());
  EXPECT_EQ(CaretBlinkIntervalFor(530), base::Milliseconds(530));
}

}  // namespace
}  // namespace brindlex
