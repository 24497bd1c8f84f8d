/*
 * Checks the two functions that need neither a session nor a browser process: one reads
 * authentication settings from a command line, the other builds an Accept-Language value. Both
 * tests walk a table of inputs and expected results.
 */
#include "src/browser/session_network_service.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace brindlex {
namespace {

TEST(HttpAuthParamsBuildTest, SwitchesDecideTheListsAndTheTwoFlags) {
  const struct {
    const char* name;
    std::vector<std::string> switches;
    std::string server_allowlist;
    std::string delegate_allowlist;
    bool negotiate_port;
    bool ntlm_v2;
  } cases[] = {
      {"no switches", {}, "", "", false, true},
      {"NTLMv2 turned off", {"--auth-no-ntlm-v2"}, "", "", false, false},
      {"every switch",
       {"--auth-server-hosts=*.corp.example,intranet", "--auth-delegate-hosts=files.corp.example",
        "--auth-negotiate-port"},
       "*.corp.example,intranet",
       "files.corp.example",
       true,
       true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The first entry is the program name, which is not read as a switch, so the switches under
    // test start at the second.
    std::vector<std::string> argv = {"brindlex"};
    argv.insert(argv.end(), test.switches.begin(), test.switches.end());
    const net::HttpAuthDynamicParams params = HttpAuthParamsBuild(base::CommandLine(argv));
    // The same four schemes, in the same order, are expected in every case because no switch
    // changes them.
    EXPECT_EQ(params.allowed_schemes,
              (std::vector<std::string>{"basic", "digest", "ntlm", "negotiate"}));
    EXPECT_EQ(params.server_allowlist, test.server_allowlist);
    EXPECT_EQ(params.delegate_allowlist, test.delegate_allowlist);
    EXPECT_EQ(params.enable_negotiate_port, test.negotiate_port);
    EXPECT_EQ(params.ntlm_v2_enabled, test.ntlm_v2);
  }
}

TEST(AcceptLanguageFromLocalesTest, EachFurtherLanguageIsATenthLowerDownToATenth) {
  // The fourth case shows that blanks are trimmed and an empty entry costs no step. The
  // twelve-letter case shows the floor: j is the first to reach 0.1, and k and l stay there.
  const struct {
    const char* locales;
    const char* header;
  } cases[] = {
      {"", ""},
      {"en-US", "en-US"},
      {"en-US,fr,de", "en-US,fr;q=0.9,de;q=0.8"},
      {" fr ,, de", "fr,de;q=0.9"},
      {"a,b,c,d,e,f,g,h,i,j,k,l",
       "a,b;q=0.9,c;q=0.8,d;q=0.7,e;q=0.6,f;q=0.5,g;q=0.4,h;q=0.3,i;q=0.2,j;q=0.1,k;q=0.1,l;q=0.1"},
  };
  for (const auto& test : cases)
    EXPECT_EQ(AcceptLanguageFromLocales(test.locales), test.header) << test.locales;
}

}  // namespace
}  // namespace brindlex
