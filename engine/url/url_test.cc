#include "engine/url/url.h"

#include "gtest/gtest.h"

namespace url {
namespace {

TEST(UrlTest, ParsesAndCanonicalises) {
  struct Case {
    const char* input;
    bool valid;
    const char* href;
  } cases[] = {
      {"https://Example.COM/a/./b/../c?x=1#top", true, "https://example.com/a/c?x=1#top"},
      {"  http://example.com:80  ", true, "http://example.com/"},
      {"http://example.com:8080/", true, "http://example.com:8080/"},
      {"http://user:pw@example.com/", true, "http://example.com/"},
      {"file:///tmp/a b.html", true, "file:///tmp/a%20b.html"},
      {"file:/tmp/x", true, "file:///tmp/x"},
      {"about:blank", true, "about:blank"},
      {"data:text/html,<p>hi</p>", true, "data:text/html,<p>hi</p>"},
      {"ht\ttp://exa\nmple.com/", true, "http://example.com/"},
      {"no scheme", false, "no scheme"},
      {"http://", false, "http://"},
      {"http://example.com:99999/", false, "http://example.com:99999/"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Url url(c.input);
    EXPECT_EQ(url.is_valid(), c.valid);
    EXPECT_EQ(url.href(), c.href);
  }
}

TEST(UrlTest, ResolvesRelativeReferences) {
  const Url base("https://example.com/dir/page.html?q#f");
  struct Case {
    const char* relative;
    const char* href;
  } cases[] = {
      {"other.html", "https://example.com/dir/other.html"},
      {"../up.js", "https://example.com/up.js"},
      {"/root", "https://example.com/root"},
      {"//cdn.example.org/x", "https://cdn.example.org/x"},
      {"?p=2", "https://example.com/dir/page.html?p=2"},
      {"#frag", "https://example.com/dir/page.html?q#frag"},
      {"", "https://example.com/dir/page.html?q"},
      {"http://elsewhere.test/", "http://elsewhere.test/"},
      {"data:text/plain,x", "data:text/plain,x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    EXPECT_EQ(base.Resolve(c.relative).href(), c.href);
  }
  EXPECT_FALSE(Url("about:blank").Resolve("x.html").is_valid());
  EXPECT_EQ(Url("about:blank").Resolve("#a").href(), "about:blank#a");
}

TEST(UrlTest, OriginsAndSites) {
  EXPECT_EQ(Url("https://a.test:443/x").GetOrigin().Serialize(), "https://a.test");
  EXPECT_EQ(Url("http://a.test:81/").GetOrigin().Serialize(), "http://a.test:81");
  EXPECT_EQ(Url("file:///x/y.html").GetOrigin().Serialize(), "file://");
  EXPECT_EQ(Url("about:blank").GetOrigin().Serialize(), "null");
  EXPECT_EQ(Url("data:,x").GetOrigin().Serialize(), "null");
  EXPECT_FALSE(Origin().IsSameOriginWith(Origin()));
  EXPECT_TRUE(
      Url("https://a.test/1").GetOrigin().IsSameOriginWith(Url("https://a.test/2").GetOrigin()));

  EXPECT_EQ(Url("https://a.test:8443/x").GetSite(), "https://a.test");
  EXPECT_EQ(Url("file:///one").GetSite(), Url("file:///two/three").GetSite());
  EXPECT_NE(Url("https://a.test/").GetSite(), Url("https://b.test/").GetSite());
  EXPECT_EQ(Url("file:///tmp/my%20page.html").ExtractFileName(), "my page.html");
}

}  // namespace
}  // namespace url
