/*
 * Exercises the parsed URL through its public methods alone. The parser, resolver and setter tests
 * are tables: each row's text becomes a Url, optionally goes through Resolve() or SetPart(), and
 * the resulting href() is compared with the expected canonical text. The remaining tests check
 * component offsets, form encoding, origins and sites directly. The tests share no state, and
 * their expectations do not stop a test, so one bad row does not hide the next.
 */
#include "engine/url/url.h"

#include "gtest/gtest.h"

namespace url {
namespace {

TEST(UrlTest, ParsesAndCanonicalises) {
  // The non-ASCII host below is split into two literals because a hex escape takes as many hex
  // digits as follow, and the "c" of "cher" would be read as part of it.
  struct Case {
    const char* input;
    bool valid;
    // For a refused input this repeats the input, since an invalid Url keeps its text.
    const char* href;
  } cases[] = {
      {"https://Example.COM/a/./b/../c?x=1#top", true, "https://example.com/a/c?x=1#top"},
      {"  http://example.com:80  ", true, "http://example.com/"},
      {"http://example.com:8080/", true, "http://example.com:8080/"},
      {"http://user:pw@example.com/", true, "http://user:pw@example.com/"},
      {"http://EXAMPLE.com./%7Efoo", true, "http://example.com./%7Efoo"},
      {"http://0x7f.1/", true, "http://127.0.0.1/"},
      {"http://4294967295/", true, "http://255.255.255.255/"},
      {"http://4294967296/", false, "http://4294967296/"},
      {"http://1.2.3.4.5/", false, "http://1.2.3.4.5/"},
      {"http://[0:0:0:0:0:0:0:1]:8000/", true, "http://[::1]:8000/"},
      {"http://[1:0:0:2::3:0]/", true, "http://[1::2:0:0:3:0]/"},
      {"http://[::ffff:192.0.2.1]/", true, "http://[::ffff:c000:201]/"},
      {"http://[1::2::3]/", false, "http://[1::2::3]/"},
      {"http://B\xC3\xBC"
       "cher.example/",
       true, "http://xn--bcher-kva.example/"},
      {"http://ex%41mple.com/", true, "http://example.com/"},
      {"http://a<b/", false, "http://a<b/"},
      {"http://xn--a/", false, "http://xn--a/"},
      {"https://x/a b?c d#e f", true, "https://x/a%20b?c%20d#e%20f"},
      {"https://x/?'", true, "https://x/?%27"},
      {"sc://x/?'", true, "sc://x/?'"},
      {"sc://H%41st/P", true, "sc://H%41st/P"},
      {"sc:/a/../b", true, "sc:/b"},
      {"sc:x y", true, "sc:x y"},
      {"sc://", true, "sc://"},
      {"web+demo:/.//not-a-host/", true, "web+demo:/.//not-a-host/"},
      {"file://localhost/etc", true, "file:///etc"},
      {"file:///C|/dir/../../x", true, "file:///C:/x"},
      {"http:/\\example.com//a", true, "http://example.com//a"},
      {"file:///tmp/a b.html", true, "file:///tmp/a%20b.html"},
      {"file:/tmp/x", true, "file:///tmp/x"},
      {"about:blank", true, "about:blank"},
      {"data:text/html,<p>hi</p>", true, "data:text/html,<p>hi</p>"},
      {"ht\ttp://exa\nmple.com/", true, "http://example.com/"},
      {"no scheme", false, "no scheme"},
      {"http://", false, "http://"},
      {"http://example.com:99999/", false, "http://example.com:99999/"},
      {"http://example.com:0000000000080/", true, "http://example.com/"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Url url(c.input);
    EXPECT_EQ(url.is_valid(), c.valid);
    EXPECT_EQ(url.href(), c.href);
  }
}

// A relative path replaces what follows the last slash of the base path, so "../up.js" starts from
// /dir/ and climbs to /up.js. An empty reference keeps the query but loses the fragment.
// "https:other" repeats the base's special scheme without slashes and so stays relative, while
// "http:other" names another scheme and is parsed afresh, with "other" as its host.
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
      {"http:other", "http://other/"},
      {"https:other", "https://example.com/dir/other"},
      {"\\\\server\\x", "https://server/x"},
      {"%2e%2E/x", "https://example.com/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    EXPECT_EQ(base.Resolve(c.relative).href(), c.href);
  }
  // An opaque path has no segments to resolve against, so such a base accepts a fragment alone.
  EXPECT_FALSE(Url("about:blank").Resolve("x.html").is_valid());
  EXPECT_EQ(Url("about:blank").Resolve("#a").href(), "about:blank#a");
  // The drive letter acts as the root of a file path: neither a leading slash nor surplus ".."
  // segments remove it.
  EXPECT_EQ(Url("file:///C:/a/b").Resolve("/d").href(), "file:///C:/d");
  EXPECT_EQ(Url("file:///C:/a/b").Resolve("..\\..\\..").href(), "file:///C:/");
}

// Each setter is the parser run from its part's state: what it refuses leaves the URL alone.
TEST(UrlTest, SettersChangeOnePart) {
  // A change between special and other schemes is refused. In "b:65536" the host is already stored
  // when the port overflows, so only the port is lost; the hostname setter instead refuses a value
  // with a port. "8080stuff" keeps the digits read before the first other character.
  struct Case {
    const char* href;
    UrlPart part;
    const char* value;
    const char* expected;
  } cases[] = {
      {"http://a/", UrlPart::kProtocol, "https", "https://a/"},
      {"http://a:443/", UrlPart::kProtocol, "https", "https://a/"},
      {"http://a/", UrlPart::kProtocol, "sc", "http://a/"},
      {"sc://a/", UrlPart::kProtocol, "http", "sc://a/"},
      {"http://a/", UrlPart::kUsername, "us er", "http://us%20er@a/"},
      {"file:///x", UrlPart::kUsername, "u", "file:///x"},
      {"http://a/", UrlPart::kHost, "b:8080", "http://b:8080/"},
      {"http://a/", UrlPart::kHost, "b:65536", "http://b/"},
      {"http://a/", UrlPart::kHostname, "b:8080", "http://a/"},
      {"http://a/", UrlPart::kHostname, "", "http://a/"},
      {"http://a/", UrlPart::kPort, "8080stuff", "http://a:8080/"},
      {"http://a:1/", UrlPart::kPort, "", "http://a/"},
      {"http://a/", UrlPart::kPathname, "x/../y?#", "http://a/y%3F%23"},
      {"sc:opaque", UrlPart::kPathname, "x", "sc:opaque"},
      {"http://a/", UrlPart::kSearch, "?q=a b", "http://a/?q=a%20b"},
      {"http://a/?q", UrlPart::kSearch, "", "http://a/"},
      {"sc:a #f", UrlPart::kHash, "", "sc:a"},
      {"http://a/", UrlPart::kHash, "#x y", "http://a/#x%20y"},
  };
  for (const Case& c : cases) {
    // Many rows start from the same href, so the value is needed to tell them apart in a failure.
    SCOPED_TRACE(std::string(c.href) + " " + c.value);
    Url url(c.href);
    url.SetPart(c.part, c.value);
    EXPECT_EQ(url.href(), c.expected);
  }
}

// In this 33-byte href the scheme ends at 6, the user name is [8, 9), the password [10, 11), the
// host [12, 18), the path [23, 27) and the query [27, 31), and the fragment starts at 31.
// Separators such as "//", "@" and the port's ":" lie outside these ranges.
TEST(UrlTest, ComponentsLocateEachPart) {
  const Url url("https://u:p@h.test:8443/p/q?s=1#f");
  const UrlComponents parts = url.Components();
  const std::string& href = url.href();
  auto part = [&href](size_t begin, size_t end) { return href.substr(begin, end - begin); };
  EXPECT_EQ(part(0, parts.scheme_end), "https:");
  EXPECT_EQ(part(parts.username_begin, parts.username_end), "u");
  EXPECT_EQ(part(parts.password_begin, parts.password_end), "p");
  EXPECT_EQ(part(parts.host_begin, parts.host_end), "h.test");
  EXPECT_EQ(parts.port, 8443);
  EXPECT_EQ(part(parts.path_begin, parts.path_end), "/p/q");
  EXPECT_EQ(part(parts.query_begin, parts.query_end), "?s=1");
  EXPECT_EQ(href.substr(parts.fragment_begin), "#f");
  // The path is "//x" with no host. The href puts "/." before it, or else "x" would be read back
  // as a host; path_begin is therefore 5, past that prefix.
  const Url dotted("sc:/.//x");
  EXPECT_EQ(dotted.href().substr(dotted.Components().path_begin), "//x");
}

TEST(UrlTest, FormUrlEncodedRoundTrips) {
  // The empty piece between "&&" yields no pair, a piece without "=" gets an empty value, and %zz
  // stays as written because it is no valid escape.
  const auto pairs = ParseFormUrlEncoded("a=1&&b+c=%20d%zz&e&=f&g=%FF");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a", "1"}, {"b c", " d%zz"}, {"e", ""}, {"", "f"}, {"g", "\xEF\xBF\xBD"}};
  EXPECT_EQ(pairs, expected);
  EXPECT_EQ(SerializeFormUrlEncoded({{"a b", "c&d=~"}, {"\xC3\xA9", "*-._"}}),
            "a+b=c%26d%3D%7E&%C3%A9=*-._");
}

TEST(UrlTest, OriginsAndSites) {
  EXPECT_EQ(Url("https://a.test:443/x").GetOrigin().Serialize(), "https://a.test");
  EXPECT_EQ(Url("http://a.test:81/").GetOrigin().Serialize(), "http://a.test:81");
  EXPECT_EQ(Url("file:///x/y.html").GetOrigin().Serialize(), "file://");
  EXPECT_EQ(Url("about:blank").GetOrigin().Serialize(), "null");
  EXPECT_EQ(Url("data:,x").GetOrigin().Serialize(), "null");
  // The origin comes from the URL inside the blob: URL, so an opaque inner URL gives an opaque
  // origin.
  EXPECT_EQ(Url("blob:https://a.test:8443/0b1e").GetOrigin().Serialize(), "https://a.test:8443");
  EXPECT_EQ(Url("blob:about:blank").GetOrigin().Serialize(), "null");
  EXPECT_FALSE(Origin().IsSameOriginWith(Origin()));
  EXPECT_TRUE(
      Url("https://a.test/1").GetOrigin().IsSameOriginWith(Url("https://a.test/2").GetOrigin()));

  // A site leaves out the port that an origin keeps.
  EXPECT_EQ(Url("https://a.test:8443/x").GetSite(), "https://a.test");
  EXPECT_EQ(Url("file:///one").GetSite(), Url("file:///two/three").GetSite());
  EXPECT_NE(Url("https://a.test/").GetSite(), Url("https://b.test/").GetSite());
  EXPECT_EQ(Url("file:///tmp/my%20page.html").ExtractFileName(), "my page.html");
}

}  // namespace
}  // namespace url
