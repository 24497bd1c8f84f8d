/*
 * Runs the suffix lookup and the same-site comparison over small tables of hosts with the answers
 * expected. Two tests put kList in force and one goes without a list, each through a scoped object
 * that must outlive the checks after it; the other two read the list installed on the machine.
 * Every table row runs under a SCOPED_TRACE, so a failure names the host or pair it came from.
 */
#include "engine/net/registry_controlled_domain.h"

#include <string>

#include "engine/base/string_util.h"
#include "engine/net/testing/public_suffix_list_testing.h"
#include "gtest/gtest.h"

namespace net {
namespace {

// A list with each kind of rule, in the file's own format.
constexpr std::string_view kList =
    "// comment line\n"
    "uk\n"
    "co.uk\n"
    "ck\n"
    "*.ck\n"
    "!www.ck\n"
    "appspot.example trailing words are no part of the rule\r\n"
    "\n";

TEST(RegistryControlledDomainTest, RulesWildcardsAndExceptions) {
  ScopedPublicSuffixListForTesting list(kList);
  struct Case {
    const char* host;
    const char* suffix;
    const char* registrable;
  } cases[] = {
      {"www.example.co.uk", "co.uk", "example.co.uk"},
      {"example.co.uk", "co.uk", "example.co.uk"},
      {"co.uk", "co.uk", ""},
      {"WWW.Example.CO.UK.", "co.uk", "example.co.uk"},
      {"a.b.ck", "b.ck", "a.b.ck"},
      {"b.ck", "b.ck", ""},
      {"www.ck", "ck", "www.ck"},
      {"a.www.ck", "ck", "www.ck"},
      {"me.appspot.example", "appspot.example", "me.appspot.example"},
      // Not in the list: the default rule, the last label.
      {"www.example.test", "test", "example.test"},
      {"localhost", "localhost", ""},
      {"192.168.0.1", "", ""},
      {"[::1]", "", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.host);
    EXPECT_EQ(GetDomainAndRegistry(test.host), test.registrable);
    EXPECT_EQ(IsPublicSuffix(test.host), std::string(test.suffix) == base::ToLowerASCII(test.host));
  }
}

// Without the list only the last label is a suffix: the least that keeps a top-level name from
// sharing one cookie.
TEST(RegistryControlledDomainTest, WithoutAListOnlyTheLastLabelIsASuffix) {
  ScopedPublicSuffixListForTesting no_list("");
  EXPECT_TRUE(IsPublicSuffix("uk"));
  EXPECT_FALSE(IsPublicSuffix("co.uk"));
  // With "uk" as the suffix, one label more gives "co.uk"; kList would give "example.co.uk" for
  // the same host.
  EXPECT_EQ(GetDomainAndRegistry("a.example.co.uk"), "co.uk");
}

TEST(RegistryControlledDomainTest, ThePlatformListIsRead) {
  // An assertion rather than an expectation: under the default rule alone the checks below would
  // fail too and hide the cause.
  ASSERT_FALSE(GetPublicSuffixList().empty()) << "install the publicsuffix package";
  EXPECT_TRUE(IsPublicSuffix("co.uk"));
  EXPECT_TRUE(IsPublicSuffix("github.io"));
  EXPECT_EQ(GetDomainAndRegistry("a.b.example.co.uk"), "example.co.uk");
}

// The list writes some suffixes in Unicode; a host in either form finds them.
TEST(RegistryControlledDomainTest, InternationalisedSuffixesMatchInBothForms) {
  ASSERT_FALSE(GetPublicSuffixList().empty()) << "install the publicsuffix package";
  struct Case {
    const char* host;
    bool public_suffix;
    const char* registrable;
  } cases[] = {
      {"公司.cn", true, ""},
      {"xn--55qx5d.cn", true, ""},
      {"中国", true, ""},
      {"XN--FIQS8S", true, ""},
      {"aéroport.ci", true, ""},
      {"www.example.公司.cn", false, "example.xn--55qx5d.cn"},
      {"www.example.xn--55qx5d.cn", false, "example.xn--55qx5d.cn"},
      {"bücher.中国", false, "xn--bcher-kva.xn--fiqs8s"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.host);
    EXPECT_EQ(IsPublicSuffix(test.host), test.public_suffix);
    EXPECT_EQ(GetDomainAndRegistry(test.host), test.registrable);
  }
  // Both hosts reduce to "example.xn--55qx5d.cn", so they agree although their URLs spell the
  // suffix differently.
  EXPECT_TRUE(IsSameSite(url::Url("https://a.example.公司.cn/"),
                         url::Url("https://b.example.xn--55qx5d.cn/")));
}

// Ports play no part in the answer. "a.b.ck" and "c.b.ck" differ because "b.ck" is a suffix by the
// wildcard, which makes each host its own registrable domain.
TEST(RegistryControlledDomainTest, SameSiteIsSchemeAndRegistrableDomain) {
  ScopedPublicSuffixListForTesting list(kList);
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"https://www.example.co.uk/x", "https://shop.example.co.uk:8443/", true},
      {"https://example.co.uk/", "https://other.co.uk/", false},
      {"http://example.co.uk/", "https://example.co.uk/", false},
      {"http://127.0.0.1:1/", "http://127.0.0.1:2/", true},
      {"http://127.0.0.1/", "http://127.0.0.2/", false},
      {"http://localhost/", "http://localhost:8080/", true},
      {"https://a.b.ck/", "https://c.b.ck/", false},
      {"https://example.co.uk/", "not a url", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.a) + " " + test.b);
    EXPECT_EQ(IsSameSite(url::Url(test.a), url::Url(test.b)), test.same);
    // The answer may not depend on which URL comes first.
    EXPECT_EQ(IsSameSite(url::Url(test.b), url::Url(test.a)), test.same);
  }
}

}  // namespace
}  // namespace net
