/*
 * Checks the network identity answers against the engine's constants, the scheme store and the
 * path service instead of fixed copies, so a new engine version does not break them. The command
 * line, the scheme store and the path service are shared by the whole process, so the tests that
 * touch them reset, snapshot or override that state.
 */
#include "src/browser/network_identity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/path_service.h"
#include "engine/content/url_schemes.h"
#include "src/browser/scheme_list_store.h"
#include "src/common/scheme_list_switches.h"
#include "src/startup/application_info.h"
#include "src/startup/runtime_path_provider.h"
#include "src/startup/runtime_version.h"

namespace brindlex {
namespace {

// An assertion that fails in here returns from this helper only; the calling test carries on.
void SetCommandLine(std::vector<const char*> argv) {
  base::CommandLine::Reset();
  ASSERT_TRUE(base::CommandLine::Init(static_cast<int>(argv.size()), argv.data()));
}

TEST(NetworkIdentityTest, TheProductTokenNamesTheEngineAndItsFourPartVersion) {
  EXPECT_EQ(ProductTokenGet(),
            std::string(kWebEngineProductToken) + "/" + FourPartVersion(WebEngineVersion()));
  // Skips the product name and the slash, leaving the version, where three dots mean four parts.
  const std::string version = ProductTokenGet().substr(kWebEngineProductToken.size() + 1);
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;

  struct Case {
    const char* version;
    const char* expected;
  } cases[] = {{"1", "1.0.0.0"},
               {"0.1.0", "0.1.0.0"},
               {"10.2.154.26", "10.2.154.26"},
               {"1.2.3.4.5", "1.2.3.4.5"}};
  // "1" has no dots and gains three parts, while "1.2.3.4.5" already has more than four and is not
  // cut.
  for (const Case& test : cases)
    EXPECT_EQ(FourPartVersion(test.version), test.expected) << test.version;
}

TEST(NetworkIdentityTest, TheClientHintsNameTheProductTokensEngine) {
  const content::UserAgentMetadata metadata = UserAgentMetadataGet();
  // Guards the index below, which would be out of range on an empty list.
  ASSERT_EQ(metadata.brand_full_version_list.size(), 1u);
  const content::UserAgentBrandVersion& full = metadata.brand_full_version_list[0];
  // The hints and the product token never tell two versions of one engine.
  EXPECT_EQ(full.brand + "/" + full.version, ProductTokenGet());
  EXPECT_EQ(metadata.full_version, full.version);
  ASSERT_EQ(metadata.brand_version_list.size(), 1u);
  EXPECT_EQ(metadata.brand_version_list[0].brand, full.brand);
  EXPECT_EQ(metadata.brand_version_list[0].version, full.version.substr(0, full.version.find('.')));
  EXPECT_EQ(metadata.platform, "Windows");
  EXPECT_FALSE(metadata.mobile);
  EXPECT_EQ(UserAgentMetadataGet(), metadata);
}

TEST(NetworkIdentityTest, SchemeListsEndWithTheBuiltInSchemes) {
  // The application's standard schemes are those it registered, not what a switch says.
  SetCommandLine({"brindlex", "--scheme-list-standard=forged"});
  // The registration below adds to a store that may already hold schemes, so the expected list
  // starts from this snapshot.
  const std::vector<std::string> before = SchemeListStoreGet().standard;
  base::CommandLine published(base::CommandLine::NO_PROGRAM);
  ASSERT_EQ(
      PrivilegedSchemesRegister(
          {{"app", {.standard = true}}, {"res", {.standard = true, .secure = true}}, {"plain", {}}},
          &published),
      PrivilegedSchemesResult::kRegistered);
  // The existing entry proves that the function appends and does not replace. "plain" is
  // registered without the standard flag and so must not show up.
  std::vector<std::string> schemes = {"kept"};
  CustomAndBuiltinSchemesAppend(&schemes);
  std::vector<std::string> expected = {"kept"};
  expected.insert(expected.end(), before.begin(), before.end());
  expected.insert(expected.end(),
                  {"app", "res", content::kDevToolsScheme, content::kInternalPagesScheme});
  EXPECT_EQ(schemes, expected);
  // Drops the command line with the forged switch so that later tests do not see it.
  base::CommandLine::Reset();

  std::vector<std::string> builtin;
  BuiltinSchemeAppend(&builtin);
  EXPECT_EQ(builtin, std::vector<std::string>{content::kDevToolsScheme});
}

// Each scheme with a special rule is tried with both values of the secure flag, which shows that
// the flag matters for internal pages and not for extensions.
TEST(NetworkIdentityTest, FirstPartySchemesWhenTopLevel) {
  struct Case {
    std::string scheme;
    bool secure;
    bool expected;
  } cases[] = {
      {content::kInternalPagesScheme, true, true},
      {content::kInternalPagesScheme, false, false},
      {std::string(kExtensionScheme), false, true},
      {std::string(kExtensionScheme), true, true},
      {content::kDevToolsScheme, true, false},
      {"https", true, false},
      {"file", false, false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(FirstPartySchemeWhenTopLevel(test.scheme, test.secure), test.expected)
        << test.scheme << " secure " << test.secure;
  }
}

TEST(NetworkIdentityTest, NetworkContextsLiveUnderTheSessionDataFolder) {
  // The override lasts for this scope only, and the folder is not created on disk.
  base::ScopedPathOverride session_data(kPathKeySessionData, base::FilePath("/data/sessions"),
                                        /*is_absolute=*/true, /*create=*/false);
  EXPECT_EQ(NetworkContextParentDirs(),
            std::vector<base::FilePath>{base::FilePath("/data/sessions")});
}

}  // namespace
}  // namespace brindlex
