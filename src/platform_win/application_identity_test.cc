/*
 * Tests the runtime string wrapper, the life of the application user model id and the language
 * sources. The wrapper is checked by counting live strings; the others compare what the functions
 * answer with what the simulated system holds.
 */
#include "src/platform_win/application_identity.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "src/platform_win/scoped_hstring.h"
#include "winsys/shell/app_user_model_id.h"
#include "winsys/testing/winrt_testing.h"

namespace brindlex {
namespace {

TEST(ScopedHStringTest, OwnsItsStringAndIsNullForTheEmptyText) {
  // A baseline, since other code may hold strings already; the checks below count relative to it.
  const size_t live = winsys::testing::LiveHStringCount();
  {
    ScopedHString a = HStringCreate(u"Windows.UI.Notifications");
    EXPECT_FALSE(a.is_null());
    EXPECT_EQ(a.text(), u"Windows.UI.Notifications");
    // Three letters, a null and four letters make 8, which shows that the length is kept and the
    // text is not cut at the null.
    ScopedHString b = HStringFromString16(std::u16string_view(u"tag\0rest", 8));
    EXPECT_EQ(b.text().size(), 8u);
    EXPECT_EQ(winsys::testing::LiveHStringCount(), live + 2);
    HStringReset(a, u"other");
    EXPECT_EQ(a.text(), u"other");
    EXPECT_EQ(winsys::testing::LiveHStringCount(), live + 2);
    // The move releases the string b held and takes over a's, so two live strings become one.
    b = std::move(a);
    EXPECT_TRUE(a.is_null());
    EXPECT_EQ(b.text(), u"other");
    EXPECT_EQ(winsys::testing::LiveHStringCount(), live + 1);
    EXPECT_TRUE(HStringCreate(u"").is_null());
    EXPECT_TRUE(HStringCreate(nullptr).is_null());
    HStringDestroy(b);
    EXPECT_TRUE(b.is_null());
  }
  EXPECT_EQ(winsys::testing::LiveHStringCount(), live);
}

// The id is process-wide and fixed by its first reader, so the cases run in this one order.
TEST(ApplicationIdentityTest, TheFirstReaderFixesTheIdUntilItIsSet) {
  // Clears the system's id so that the first read has to build the default. The stored copy is not
  // cleared by this, so no earlier test in the process may have read the id.
  winsys::ResetAppUserModelIDForTesting();
  // Copied, because the returned pointer is valid only until the id is set further down.
  const std::u16string first = GetApplicationUserModelId();
  EXPECT_EQ(first, u"com.brindlex.brindlex_platform_win_unittests");
  std::u16string system_id;
  ASSERT_TRUE(winsys::GetCurrentProcessExplicitAppUserModelID(&system_id));
  EXPECT_EQ(system_id, first);
  // Later reads do not ask the system again.
  winsys::SetCurrentProcessExplicitAppUserModelID(u"changed.behind.our.back");
  // The stored text answers, although the system now holds another id.
  EXPECT_EQ(GetApplicationUserModelId(), first);

  EXPECT_TRUE(SetApplicationUserModelId(u"org.example.Editor"));
  EXPECT_EQ(std::u16string(GetApplicationUserModelId()), u"org.example.Editor");
  ASSERT_TRUE(winsys::GetCurrentProcessExplicitAppUserModelID(&system_id));
  EXPECT_EQ(system_id, u"org.example.Editor");
  // Setting the stored text itself is no copy.
  EXPECT_TRUE(SetApplicationUserModelId(GetApplicationUserModelId()));

  ScopedHString id;
  ASSERT_TRUE(GetApplicationUserModelIdHString(&id));
  EXPECT_EQ(id.text(), u"org.example.Editor");
}

TEST(ApplicationIdentityTest, PreferredLanguagesFromTheRuntimeOrTheSystem) {
  // Two entries separated by a colon; fr_FR comes back in the hyphenated form fr-FR.
  setenv("LANGUAGE", "fr_FR:de", 1);
  EXPECT_EQ(GetPreferredLanguages(), (std::vector<std::string>{"fr-FR", "de"}));
  winsys::testing::SetGlobalizationPreferencesUnavailable(true);
  // The system's list also carries its fallback language.
  EXPECT_EQ(GetPreferredLanguages(), (std::vector<std::string>{"fr-FR", "de", "en-US"}));
  // Both this switch and the variable are process-wide, so they are put back for later tests.
  winsys::testing::SetGlobalizationPreferencesUnavailable(false);
  unsetenv("LANGUAGE");
}

}  // namespace
}  // namespace brindlex
