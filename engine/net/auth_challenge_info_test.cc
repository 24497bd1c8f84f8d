/*
 * Runs header values through ParseAuthChallenge() and checks what comes back. The first test is a
 * table: each row pairs a header with the scheme and realm expected of its first challenge, or
 * with nullopt where the value has to be refused. The second checks that the caller's own
 * arguments arrive unchanged in the result.
 */
#include "engine/net/auth_challenge_info.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace net {
namespace {

TEST(AuthChallengeInfoTest, ReadsTheSchemeAndRealmOfTheFirstChallenge) {
  struct Case {
    // A std::string rather than a char pointer, so that the row with an embedded zero byte keeps
    // its full length of 17.
    std::string header;
    std::optional<std::pair<std::string, std::string>> scheme_and_realm;
  };
  // In "Digest nonce=1, Basic realm=..." the reader takes nonce=1, then the token Basic, sees "r"
  // where "=" would be, and stops with no realm. In "Negotiate YWJj==, ..." the first "=" looks
  // like a parameter's, but the second is no token character, so the value is empty and reading
  // ends there.
  const Case cases[] = {
      {"Basic realm=\"Staff only\"", {{"basic", "Staff only"}}},
      {"BASIC Realm=\"x\"", {{"basic", "x"}}},
      {"Basic realm=token-realm", {{"basic", "token-realm"}}},
      {"Basic", {{"basic", ""}}},
      {"  , Basic realm=\"after empty elements\"", {{"basic", "after empty elements"}}},
      {"Digest qop=\"auth\", realm=\"later\", nonce=\"abc\"", {{"digest", "later"}}},
      {"Digest realm = \"spaces around\" , nonce=1", {{"digest", "spaces around"}}},
      {"Basic realm=\"first\", realm=\"second\"", {{"basic", "first"}}},
      {"Basic realm=\"a \\\"quoted\\\" \\\\ word\"", {{"basic", "a \"quoted\" \\ word"}}},
      {"Basic realm=\"with, comma\"", {{"basic", "with, comma"}}},
      {"Basic realm=\"\"", {{"basic", ""}}},
      {"Basic realm=\"caf\xc3\xa9\"", {{"basic", "caf\xc3\xa9"}}},
      // The next challenge starts where a token is not followed by "=".
      {"Basic, Digest realm=\"digest realm\"", {{"basic", ""}}},
      {"Negotiate, Basic realm=\"b\"", {{"negotiate", ""}}},
      {"Digest nonce=1, Basic realm=\"of basic\"", {{"digest", ""}}},
      // A token68 credential carries no parameters.
      {"Negotiate YWJjZA==", {{"negotiate", ""}}},
      {"Negotiate YWJj==, realm=\"not a parameter\"", {{"negotiate", ""}}},
      // Broken values.
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"\"Basic\" realm=x", std::nullopt},
      {"Basic/x realm=y", std::nullopt},
      {"Basic realm=\"unterminated", std::nullopt},
      {"Basic realm=\"ends in a backslash\\", std::nullopt},
      {"Basic realm=x, nonce=\"unterminated", std::nullopt},
      {"Basic realm=\"a\"\r\nSet-Cookie: x=y", std::nullopt},
      {std::string("Basic realm=\"a\0b\"", 17), std::nullopt},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.header);
    std::optional<AuthChallengeInfo> challenge =
        ParseAuthChallenge(false, "example.com", 443, test_case.header);
    // Must be fatal: once both sides agree, an empty `challenge` means an empty expectation, and
    // the dereferences below are valid.
    ASSERT_EQ(challenge.has_value(), test_case.scheme_and_realm.has_value());
    if (!challenge)
      continue;
    EXPECT_EQ(challenge->scheme, test_case.scheme_and_realm->first);
    EXPECT_EQ(challenge->realm, test_case.scheme_and_realm->second);
  }
}

TEST(AuthChallengeInfoTest, KeepsWhoAsked) {
  std::optional<AuthChallengeInfo> challenge =
      ParseAuthChallenge(true, "proxy.internal", 3128, "Basic realm=\"proxy\"");
  ASSERT_TRUE(challenge);
  EXPECT_TRUE(challenge->is_proxy);
  EXPECT_EQ(challenge->challenger_host, "proxy.internal");
  EXPECT_EQ(challenge->challenger_port, 3128);
  AuthChallengeInfo copy = *challenge;
  EXPECT_EQ(copy, *challenge);
}

}  // namespace
}  // namespace net
