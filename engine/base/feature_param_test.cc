/*
 * Checks what FeatureParam::Get() answers for one bool and one string parameter of the same
 * feature under different enable and disable lists. The table test installs a fresh process-wide
 * list for each row and reads both parameters; the other test reads them with no list installed.
 * The list is process state, so the fixture clears it before and after each test.
 */
#include "engine/base/feature_param.h"

#include <string>

#include "gtest/gtest.h"

namespace base {
namespace {

constexpr Feature kResolver{"Resolver", FEATURE_DISABLED_BY_DEFAULT};
// The default is true so that a parsed "false" can be told from a fall back to the default; the
// rows that drop a malformed entry depend on this.
constexpr FeatureParam<bool> kResolverFallback{&kResolver, "Fallback", true};
constexpr FeatureParam<std::string> kResolverServers{&kResolver, "Servers", "default"};

class FeatureParamTest : public testing::Test {
 protected:
  void SetUp() override { FeatureList::ClearInstanceForTesting(); }
  void TearDown() override { FeatureList::ClearInstanceForTesting(); }
};

TEST_F(FeatureParamTest, ParametersComeFromTheEntryThatEnables) {
  const struct {
    const char* label;
    const char* enable;
    const char* disable;
    bool fallback;
    const char* servers;
  } cases[] = {
      {"no list entry", "", "", true, "default"},
      {"enabled without parameters", "Resolver", "", true, "default"},
      {"both given", "Resolver:Fallback/false/Servers/a", "", false, "a"},
      {"a trailing separator", "Resolver:Servers/a/", "", true, "a"},
      {"escaped separators and commas", "Resolver:Servers/https%3A%2F%2Fs%2Cq%2fx", "", true,
       "https://s,q/x"},
      {"after a trial name", "Resolver<Trial:Fallback/false", "", false, "default"},
      {"an empty value stands", "Resolver:Servers//", "", true, ""},
      {"a bool that is no bool", "Resolver:Fallback/yes", "", true, "default"},
      {"an odd count drops them all", "Resolver:Fallback/false/Servers", "", true, "default"},
      {"a bad escape drops them all", "Resolver:Fallback/false/Servers/%G1", "", true, "default"},
      {"an empty key drops them all", "Resolver:/x/Fallback/false", "", true, "default"},
      {"disabled: defaults", "", "Resolver:Fallback/false", true, "default"},
      {"the first mention wins", "Resolver:Servers/a,Resolver:Servers/b", "", true, "a"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    // SetUp() only covers the first row; each later row would otherwise start with the list of the
    // row before it.
    FeatureList::ClearInstanceForTesting();
    ASSERT_TRUE(FeatureList::InitializeInstance(test.enable, test.disable));
    EXPECT_EQ(kResolverFallback.Get(), test.fallback);
    EXPECT_EQ(kResolverServers.Get(), test.servers);
  }
}

TEST_F(FeatureParamTest, DefaultsWithoutAList) {
  EXPECT_TRUE(kResolverFallback.Get());
  EXPECT_EQ(kResolverServers.Get(), "default");
  // The raw lookup reports nullopt where Get() gives the default, so a missing parameter stays
  // distinct from an empty one.
  EXPECT_EQ(GetFeatureParamValue(kResolver, "Servers"), std::nullopt);
}

}  // namespace
}  // namespace base
