/*
 * Registers privileged schemes in two accepted calls and one refused call, then compares the
 * engine's registry, the process-wide lists and the command-line switches with what was declared.
 * Everything sits in one test because the steps build on each other: the second call must carry
 * the first call's schemes, and the refused call must leave the results of both untouched. The
 * lists outlive the test and only grow, so expectations are relative, either to a snapshot taken
 * first or to the end of a switch's value.
 */
#include "src/browser/scheme_list_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/url_schemes.h"
#include "src/common/scheme_list_switches.h"

namespace brindlex {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& scheme) {
  return std::find(list.begin(), list.end(), scheme) != list.end();
}

// The lists are process-wide: a switch's value ends with this test's schemes, after those that
// other tests of the program registered before.
::testing::AssertionResult EndsWithSchemes(const std::string& value, const std::string& schemes) {
  // The comma keeps a longer name from passing: with "first" expected, "other,first" matches and
  // "notfirst" does not.
  if (value == schemes || value.ends_with("," + schemes))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << value << "\" does not end with " << schemes;
}

// Works on a copy, so the snapshot handed in stays as it was and serves again for the check after
// the refused call.
std::vector<std::string> Plus(std::vector<std::string> list, const std::string& scheme) {
  list.push_back(scheme);
  return list;
}

TEST(PrivilegedSchemesTest, SchemesAreFiledByTheirPrivilegesAndEveryListIsPublishedWhole) {
  // A copy, since SchemeListStoreGet() returns the live store: a reference would already hold
  // "first" when the expected lists are built from it.
  const SchemeListStore before = SchemeListStoreGet();
  base::CommandLine command_line(base::CommandLine::NO_PROGRAM);
  ASSERT_EQ(
      PrivilegedSchemesRegister(
          {{"first",
            {.standard = true, .secure = true, .cors = true, .stream = true, .code_cache = true}},
           {"quiet", {}}},
          &command_line),
      PrivilegedSchemesResult::kRegistered);
  // The same command line again, so this call's switches replace those of the first call.
  ASSERT_EQ(PrivilegedSchemesRegister(
                {{"second",
                  {.secure = true, .bypass_csp = true, .service_workers = true, .fetch = true}}},
                &command_line),
            PrivilegedSchemesResult::kRegistered);

  const content::ContentClient::Schemes& engine = content::GetContentSchemes();
  EXPECT_TRUE(Contains(engine.standard_schemes, "first"));
  EXPECT_TRUE(Contains(engine.secure_schemes, "first"));
  EXPECT_TRUE(Contains(engine.secure_schemes, "second"));
  EXPECT_TRUE(Contains(engine.cors_enabled_schemes, "first"));
  EXPECT_TRUE(Contains(engine.csp_bypassing_schemes, "second"));
  EXPECT_TRUE(Contains(engine.service_worker_schemes, "second"));
  // A scheme without privileges is accepted by the call but filed in no list.
  EXPECT_FALSE(Contains(engine.standard_schemes, "quiet"));
  EXPECT_FALSE(Contains(engine.secure_schemes, "quiet"));

  const SchemeListStore& store = SchemeListStoreGet();
  // Equality of the whole lists also shows that neither "quiet" nor "second" slipped in.
  EXPECT_EQ(store.standard, Plus(before.standard, "first"));
  EXPECT_EQ(store.stream, Plus(before.stream, "first"));
  EXPECT_EQ(store.code_cache, Plus(before.code_cache, "first"));

  // The second call's lists still carry the first call's schemes.
  EXPECT_TRUE(
      EndsWithSchemes(command_line.GetSwitchValueASCII(switches::kSecureSchemes), "first,second"));
  EXPECT_TRUE(
      EndsWithSchemes(command_line.GetSwitchValueASCII(switches::kCorsEnabledSchemes), "first"));
  EXPECT_TRUE(
      EndsWithSchemes(command_line.GetSwitchValueASCII(switches::kCspBypassingSchemes), "second"));
  EXPECT_TRUE(EndsWithSchemes(command_line.GetSwitchValueASCII(switches::kFetchSchemes), "second"));
  EXPECT_TRUE(
      EndsWithSchemes(command_line.GetSwitchValueASCII(switches::kServiceWorkerSchemes), "second"));
  EXPECT_TRUE(
      EndsWithSchemes(command_line.GetSwitchValueASCII(switches::kStandardSchemes), "first"));
  EXPECT_TRUE(
      EndsWithSchemes(command_line.GetSwitchValueASCII(switches::kStreamingSchemes), "first"));
  EXPECT_TRUE(
      EndsWithSchemes(command_line.GetSwitchValueASCII(switches::kCodeCacheSchemes), "first"));

  // A code cache without the standard privilege anywhere in a call files nothing of it.
  base::CommandLine refused_line(base::CommandLine::NO_PROGRAM);
  // The valid entry comes first on purpose: had entries been filed while they were being checked,
  // "fine" would show up in the lists below.
  EXPECT_EQ(PrivilegedSchemesRegister(
                {{"fine", {.standard = true, .secure = true}}, {"cached", {.code_cache = true}}},
                &refused_line),
            PrivilegedSchemesResult::kCodeCacheWithoutStandard);
  EXPECT_TRUE(refused_line.GetSwitches().empty());
  EXPECT_EQ(store.standard, Plus(before.standard, "first"));
  EXPECT_FALSE(Contains(content::GetContentSchemes().secure_schemes, "fine"));
}

}  // namespace
}  // namespace brindlex
