/*
 * Checks the language, caret and font converters with plain values, then the simulated window
 * system that supplies such values. The first three tests change no shared state; the last one
 * changes the window system's answers, so it resets them on entry and again before it ends.
 */
#include "src/api/contents_page_settings.h"

#include "gtest/gtest.h"
#include "winsys/testing/window_test_api.h"
#include "winsys/window/system_metrics.h"

namespace brindlex {
namespace {

TEST(ContentsPageSettingsTest, TheLocaleLeadsTheAcceptedLanguagesOnce) {
  // The locale is tried at the head of the system list, later in it, with no list and empty. In
  // the last case both system entries are skipped, the blank one and the repeated "de", which
  // leaves no stray comma.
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
  // No value and a zero interval are different results: the first leaves the engine's default, the
  // second stands for a caret that never blinks.
  EXPECT_EQ(CaretBlinkIntervalFor(0), std::nullopt);
  EXPECT_EQ(CaretBlinkIntervalFor(kCaretNeverBlinks), base::TimeDelta());
  EXPECT_EQ(CaretBlinkIntervalFor(530), base::Milliseconds(530));
}

// Smoothing off draws plain glyphs; standard smoothing antialiases them; ClearType adds the
// display's stripes in their order and places glyphs between pixels.
TEST(ContentsPageSettingsTest, TheFontRenderingFollowsThePlatformsSmoothing) {
  // The first case keeps ClearType selected with smoothing off, to show that the switch overrides
  // the type. The last two differ only in stripe order, which moves the subpixel value from 1 to 2
  // and changes nothing else.
  struct Case {
    bool smoothing;
    uint32_t type;
    uint32_t orientation;
    bool antialiasing;
    bool subpixel_positioning;
    int subpixel_rendering;
  } cases[] = {
      {false, winsys::FE_FONTSMOOTHINGCLEARTYPE, winsys::FE_FONTSMOOTHINGORIENTATIONRGB, false,
       false, 0},
      {true, winsys::FE_FONTSMOOTHINGSTANDARD, winsys::FE_FONTSMOOTHINGORIENTATIONRGB, true, false,
       0},
      {true, winsys::FE_FONTSMOOTHINGCLEARTYPE, winsys::FE_FONTSMOOTHINGORIENTATIONRGB, true, true,
       1},
      {true, winsys::FE_FONTSMOOTHINGCLEARTYPE, winsys::FE_FONTSMOOTHINGORIENTATIONBGR, true, true,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.smoothing << " " << c.type << " " << c.orientation);
    const content::FontRenderParams params =
        FontRenderParamsFor(c.smoothing, c.type, c.orientation);
    EXPECT_EQ(params.antialiasing, c.antialiasing);
    EXPECT_EQ(params.subpixel_positioning, c.subpixel_positioning);
    EXPECT_EQ(params.subpixel_rendering, c.subpixel_rendering);
  }
}

// The system model's answers, as the page settings read them: its defaults, then what a test
// sets.
TEST(ContentsPageSettingsTest, TheSystemModelAnswersTheBlinkTimeAndSmoothing) {
  winsys::testing::ResetWindowSystemForTesting();
  uint32_t value = 0;
  EXPECT_EQ(winsys::GetCaretBlinkTime(), 530u);
  ASSERT_TRUE(winsys::SystemParametersInfo(winsys::SPI_GETFONTSMOOTHINGTYPE, 0, &value, 0));
  EXPECT_EQ(value, winsys::FE_FONTSMOOTHINGCLEARTYPE);
  // An unanswered action and a null output pointer both make the query fail; on such a failure the
  // page settings use their fallback values.
  EXPECT_FALSE(winsys::SystemParametersInfo(0x1234, 0, &value, 0));
  EXPECT_FALSE(winsys::SystemParametersInfo(winsys::SPI_GETFONTSMOOTHING, 0, nullptr, 0));
  winsys::testing::SetCaretBlinkTimeForTesting(winsys::INFINITE_CARET_BLINK);
  winsys::testing::SetSystemParameterForTesting(winsys::SPI_GETFONTSMOOTHING, 0);
  EXPECT_EQ(CaretBlinkIntervalFor(winsys::GetCaretBlinkTime()), base::TimeDelta());
  ASSERT_TRUE(winsys::SystemParametersInfo(winsys::SPI_GETFONTSMOOTHING, 0, &value, 0));
  EXPECT_EQ(value, 0u);
  winsys::testing::ResetWindowSystemForTesting();
  // The default is back, so the override does not reach tests that run later.
  EXPECT_EQ(winsys::GetCaretBlinkTime(), 530u);
}

}  // namespace
}  // namespace brindlex
