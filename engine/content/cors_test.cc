/*
 * Checks the cross-origin rules with plain header maps and literal strings, with no network or
 * server. The single-header and access rules run as tables of cases; header exposure and
 * preflights are built up from small responses. Because an empty optional means "allowed" in
 * CheckAccess and Allows, their successful cases are the ones expected to be false or to hold no
 * value.
 */
#include "engine/content/cors.h"

#include <string>

#include "gtest/gtest.h"

namespace content::cors {
namespace {

// The rows sit on the edges of each rule: odd letter case, one unsafe byte, spaces round a media
// type, a backward range, a double range, and a value of 129 bytes, one over the limit.
TEST(CorsTest, SafelistedRequestHeaders) {
  struct Case {
    const char* name;
    std::string value;
    bool safelisted;
  } cases[] = {
      {"Accept", "text/html", true},
      {"accept", "a\"b", false},
      {"Accept-Language", "en-GB, fr;q=0.5", true},
      {"Content-Language", "en<", false},
      {"Content-Type", "text/plain;charset=UTF-8", true},
      {"Content-Type", " Multipart/Form-Data ; boundary=x", true},
      {"Content-Type", "application/json", false},
      {"Range", "bytes=0-", true},
      {"Range", "bytes=5-4", false},
      {"Range", "bytes=0-1,3-4", false},
      {"Accept", std::string(129, 'a'), false},
      {"X-Custom", "1", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsSafelistedRequestHeader(c.name, c.value), c.safelisted)
        << c.name << ": " << c.value;
  // "Accept" is dropped as safelisted, and "x-a" and "X-A" fold into one name, so four headers
  // give two sorted names.
  EXPECT_EQ(UnsafeRequestHeaderNames({{"X-B", "1"}, {"Accept", "x"}, {"x-a", "2"}, {"X-A", "3"}}),
            (std::vector<std::string>{"x-a", "x-b"}));
}

TEST(CorsTest, ForbiddenRequestHeadersAndMethods) {
  EXPECT_TRUE(IsForbiddenRequestHeader("Cookie", ""));
  EXPECT_TRUE(IsForbiddenRequestHeader("sec-fetch-mode", ""));
  EXPECT_TRUE(IsForbiddenRequestHeader("Proxy-Authorization", ""));
  // The override header is judged by its items: the forbidden method is found in second place,
  // while "PUT" alone passes.
  EXPECT_TRUE(IsForbiddenRequestHeader("X-HTTP-Method-Override", "get, TRACE"));
  EXPECT_FALSE(IsForbiddenRequestHeader("X-HTTP-Method-Override", "PUT"));
  EXPECT_FALSE(IsForbiddenRequestHeader("Authorization", "x"));
  // Lower case on purpose: forbidden methods match in any case.
  EXPECT_TRUE(IsForbiddenMethod("connect"));
  EXPECT_FALSE(IsForbiddenMethod("PATCH"));
}

TEST(CorsTest, CheckAccess) {
  const std::string origin = "http://a.test";
  struct Case {
    ResponseHeaders headers;
    bool credentials;
    bool allowed;
  } cases[] = {
      {{}, false, false},
      {{{"Access-Control-Allow-Origin", "*"}}, false, true},
      {{{"Access-Control-Allow-Origin", "*"}}, true, false},
      {{{"access-control-allow-origin", "http://a.test"}}, false, true},
      {{{"Access-Control-Allow-Origin", "http://b.test"}}, false, false},
      {{{"Access-Control-Allow-Origin", "http://a.test"}}, true, false},
      {{{"Access-Control-Allow-Origin", "http://a.test"},
        {"Access-Control-Allow-Credentials", "true"}},
       true,
       true},
  };
  // The negation turns "no reason given" into "allowed", to compare with the table's flag.
  for (const Case& c : cases)
    EXPECT_EQ(!CheckAccess(c.headers, origin, c.credentials).has_value(), c.allowed);
}

TEST(CorsTest, ExposedHeaders) {
  const ResponseHeaders headers = {{"Content-Type", "text/plain"},
                                   {"X-Shown", "1"},
                                   {"X-Hidden", "2"},
                                   {"Set-Cookie", "a=b"},
                                   {"Access-Control-Expose-Headers", "x-shown"}};
  // The expected order is that of the map's sorted keys. "x-shown" in the expose list matches the
  // header "X-Shown" whatever the case.
  EXPECT_EQ(ExposedResponseHeaders(headers, false),
            (HeaderList{{"Content-Type", "text/plain"}, {"X-Shown", "1"}}));
  const ResponseHeaders all = {
      {"X-Any", "1"}, {"Set-Cookie", "a=b"}, {"Access-Control-Expose-Headers", "*"}};
  // The two are X-Any and the Access-Control-Expose-Headers header itself; the wildcard still
  // leaves out Set-Cookie.
  EXPECT_EQ(ExposedResponseHeaders(all, false).size(), 2u);
  // With credentials "*" is a header's name, not every name.
  EXPECT_TRUE(ExposedResponseHeaders(all, true).empty());
}

TEST(CorsTest, Preflight) {
  std::optional<PreflightResult> result =
      ParsePreflight({{"Access-Control-Allow-Methods", "PUT, PATCH"},
                      {"Access-Control-Allow-Headers", "X-One, x-two"},
                      {"Access-Control-Max-Age", "600"}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->max_age, base::TimeDelta::FromSeconds(600));
  // False means that no reason came back, so the request is allowed; "X-One" was folded to "x-one"
  // in parsing.
  EXPECT_FALSE(result->Allows("PUT", {"x-one", "x-two"}, false));
  // POST is not in the list but needs no permission.
  EXPECT_FALSE(result->Allows("POST", {}, false));
  EXPECT_TRUE(result->Allows("DELETE", {}, false));
  EXPECT_TRUE(result->Allows("PUT", {"x-three"}, false));
  // A response without any of the headers still parses, so the result can be dereferenced and has
  // the default age.
  EXPECT_EQ(ParsePreflight({})->max_age, base::TimeDelta::FromSeconds(5));
  EXPECT_EQ(ParsePreflight({{"Access-Control-Max-Age", "999999"}})->max_age,
            base::TimeDelta::FromSeconds(7200));
  // "(" is not a token character, so the whole answer is rejected.
  EXPECT_FALSE(ParsePreflight({{"Access-Control-Allow-Methods", "P(T"}}));
  std::optional<PreflightResult> any = ParsePreflight(
      {{"Access-Control-Allow-Methods", "*"}, {"Access-Control-Allow-Headers", "*"}});
  EXPECT_FALSE(any->Allows("DELETE", {"x-y"}, false));
  // With credentials "*" is only a literal method name, which DELETE does not match.
  EXPECT_TRUE(any->Allows("DELETE", {}, true));
}

}  // namespace
}  // namespace content::cors
