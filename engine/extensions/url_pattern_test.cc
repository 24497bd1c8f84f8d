/*
 * Checks URLPattern through its public calls, with tables of cases for parsing and for matching,
 * and a last test for reuse after a failure and for ordering. Each table row gets a fresh pattern
 * with the default mask, which admits every scheme, so "app" parses although it has no mask bit.
 */
#include "engine/extensions/url_pattern.h"

#include "gtest/gtest.h"

namespace extensions {
namespace {

using Result = URLPattern::ParseResult;

TEST(URLPatternTest, ParsesPatternsAndSaysWhyOneDoesNot) {
  const struct {
    const char* pattern;
    Result result;
  } cases[] = {
      {"<all_urls>", Result::kSuccess},
      {"*://*/*", Result::kSuccess},
      {"https://*.example.com/a/*", Result::kSuccess},
      {"http://127.0.0.1:8080/*", Result::kSuccess},
      {"http://[::1]:*/x", Result::kSuccess},
      {"file:///home/*", Result::kSuccess},
      {"app://bundle/*", Result::kSuccess},
      {"example.com/*", Result::kMissingSchemeSeparator},
      {"http:example.com/*", Result::kWrongSchemeSeparator},
      {"1http://example.com/*", Result::kInvalidScheme},
      {"://example.com/*", Result::kInvalidScheme},
      {"http:///*", Result::kEmptyHost},
      {"http://exa*mple.com/*", Result::kInvalidHostWildcard},
      {"http://*example.com/*", Result::kInvalidHostWildcard},
      {"http://example.com", Result::kEmptyPath},
      {"http://example.com:0/*", Result::kInvalidPort},
      {"http://example.com:http/*", Result::kInvalidPort},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.pattern);
    URLPattern pattern;
    EXPECT_EQ(pattern.Parse(test.pattern), test.result);
    // A failed Parse clears the text too, so the expected string is then empty.
    EXPECT_EQ(pattern.GetAsString(), test.result == Result::kSuccess ? test.pattern : "");
  }
}

TEST(URLPatternTest, MatchesSchemeHostPortAndPathWithQuery) {
  // Near misses sit beside the matches: "badexample.com" ends with the domain but lacks the dot
  // before it, "searchXq=cats" shows that "?" is no wildcard, and "app.json" shows that the glob
  // must reach the end of the path.
  const struct {
    const char* pattern;
    const char* url;
    bool matches;
  } cases[] = {
      {"<all_urls>", "app://bundle/index.html", true},
      {"*://*/*", "https://a.example/", true},
      {"*://*/*", "wss://a.example/chat", true},
      {"*://*/*", "file:///etc/hosts", false},
      {"*://*/*", "app://bundle/", false},
      {"https://*.example.com/*", "https://example.com/", true},
      {"https://*.example.com/*", "https://deep.a.example.com/x", true},
      {"https://*.example.com/*", "https://badexample.com/", false},
      {"https://*.example.com/*", "http://example.com/", false},
      {"http://127.0.0.1:8080/*", "http://127.0.0.1:8080/a", true},
      {"http://127.0.0.1:8080/*", "http://127.0.0.1:8081/a", false},
      {"http://127.0.0.1/*", "http://127.0.0.1:8081/a", true},
      {"http://a.example/api/*", "http://a.example/api/v1?x=1", true},
      {"http://a.example/api/*", "http://a.example/other", false},
      {"http://a.example/search?q=*", "http://a.example/search?q=cats", true},
      {"http://a.example/search?q=*", "http://a.example/searchXq=cats", false},
      {"http://a.example/*.js", "http://a.example/lib/app.js", true},
      {"http://a.example/*.js", "http://a.example/lib/app.json", false},
      {"HTTP://A.Example/*", "http://a.example/", true},
      {"file:///home/*", "file:///home/user/a.txt", true},
      {"app://bundle/*", "app://bundle/index.html", true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.pattern) + " " + test.url);
    URLPattern pattern;
    // Matching means nothing for a pattern that did not parse, so the test stops here in that
    // case.
    ASSERT_EQ(pattern.Parse(test.pattern), Result::kSuccess);
    EXPECT_EQ(pattern.MatchesURL(url::Url(test.url)), test.matches);
  }
}

TEST(URLPatternTest, AFailedParseMatchesNothingAndPatternsOrderByText) {
  URLPattern pattern;
  // The first Parse succeeds and would match the URL below, so the final check shows that the
  // failed one erased it.
  ASSERT_EQ(pattern.Parse("*://*/*"), Result::kSuccess);
  EXPECT_EQ(pattern.Parse("nonsense"), Result::kMissingSchemeSeparator);
  EXPECT_FALSE(pattern.MatchesURL(url::Url("https://a.example/")));

  URLPattern a, b;
  ASSERT_EQ(a.Parse("http://a.example/*"), Result::kSuccess);
  ASSERT_EQ(b.Parse("http://b.example/*"), Result::kSuccess);
  // The texts first differ at the host's first letter, which decides the order.
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(b < a);
}

}  // namespace
}  // namespace extensions
