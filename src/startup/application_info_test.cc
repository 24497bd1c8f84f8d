/*
 * Writes the process-wide overrides and locale directly and checks the answers built from them.
 * The fallback values are facts of the test executable itself, so its file name and version
 * information are part of what is expected.
 */
#include "src/startup/application_info.h"

#include <gtest/gtest.h>

#include <string>

#include "src/startup/runtime_version.h"

namespace brindlex {
namespace {

class ApplicationInfoTest : public testing::Test {
 protected:
  // The strings outlive each test. Clearing them here, which also happens after a failed
  // assertion, lets the next test start from the fallbacks.
  void TearDown() override {
    ApplicationNameOverride().clear();
    ApplicationVersionOverride().clear();
    ApplicationLocaleSet("");
  }
};

TEST_F(ApplicationInfoTest, NameFallsBackToThePlatformsName) {
  // The platform's name of this executable: its file name.
  EXPECT_EQ(ApplicationNameGet(), "brindlex_startup_unittests");
  EXPECT_EQ(ApplicationDisplayName(), "brindlex_startup_unittests");
  EXPECT_EQ(ApplicationVersion(), RuntimeVersion());

  ApplicationNameOverride() = "Notes";
  ApplicationVersionOverride() = "2.0";
  EXPECT_EQ(ApplicationNameGet(), "Notes");
  EXPECT_EQ(ApplicationDisplayName(), "Notes");
  EXPECT_EQ(ApplicationVersion(), "2.0");

  // Assigning an empty string must act just like never having set the override.
  ApplicationNameOverride() = "";
  ApplicationVersionOverride() = "";
  EXPECT_EQ(ApplicationNameGet(), "brindlex_startup_unittests");
  EXPECT_EQ(ApplicationVersion(), RuntimeVersion());
}

TEST_F(ApplicationInfoTest, UserAgentProduct) {
  const std::string engine = "BrindlexPlatform/" + std::string(WebEngineVersion());
  const std::string own = engine + " Brindlex/" + std::string(RuntimeVersion());
  EXPECT_EQ(OwnProductUserAgentPart(), own);
  // The two names, two slashes and the space take 16 + 8 + 3 = 27 characters, which leaves ten for
  // both versions together; a longer version number changes this count.
  EXPECT_EQ(OwnProductUserAgentPart().size(), 37u);
  // An empty version falls back to the executable's. The rows that expect `own` set 9.9 to show
  // that the override is ignored there.
  struct Case {
    const char* name;
    const char* version;
    std::string product;
  } cases[] = {
      {"My Notes App", "1.4.2", "MyNotesApp/1.4.2 " + engine},
      {"Notes", "", "Notes/" + std::string(RuntimeVersion()) + " " + engine},
      {"Brindlex", "9.9", own},
      // The comparison is made after the spaces are gone.
      {"Brin dlex", "9.9", own},
      {"brindlex", "9.9", "brindlex/9.9 " + engine},
  };
  for (const Case& c : cases) {
    ApplicationNameOverride() = c.name;
    ApplicationVersionOverride() = c.version;
    EXPECT_EQ(ApplicationUserAgentProduct(), c.product) << c.name;
    // The prefix is a literal for 64-bit Windows, so this expectation is tied to that platform.
    EXPECT_EQ(ApplicationUserAgent(), "Mozilla/5.0 (Windows NT 10.0; Win64; x64) " + c.product);
  }
}

TEST_F(ApplicationInfoTest, LocaleDirection) {
  EXPECT_EQ(ApplicationLocaleGet(), "");
  EXPECT_FALSE(ApplicationLocaleIsRightToLeft());
  for (const auto& [locale, right_to_left] : {std::pair{"ar", true}, std::pair{"he", true},
                                              std::pair{"en-US", false}, std::pair{"de", false}}) {
    ApplicationLocaleSet(locale);
    EXPECT_EQ(ApplicationLocaleGet(), locale);
    EXPECT_EQ(ApplicationLocaleIsRightToLeft(), right_to_left) << locale;
  }
}

}  // namespace
}  // namespace brindlex
