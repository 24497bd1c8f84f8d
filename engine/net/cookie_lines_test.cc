/*
 * Checks how cookies are made from a server's line or from given fields, and which of them a
 * request may carry. Tables of cases go through the parser or the field-based maker at one fixed
 * time, and the resulting cookie, or its refusal, is compared with the row. Later tests pass
 * hand-built or parsed cookies to the functions that choose what a request sends, work out its
 * SameSite context and decide what a response may set. The tests share nothing but the constant
 * time, so a row can be added without disturbing another.
 */
#include "engine/net/cookie_lines.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace net {
namespace {

// A fixed time makes expiry exact: Max-Age=60 must give 1'800'000'060. The expiry table repeats
// this number in its sums, so the two have to change together.
const base::Time kNow = base::Time::FromSecondsSinceUnixEpoch(1'800'000'000);

TEST(CookieLinesTest, SetCookieLinesBecomeCookiesOfTheirURL) {
  struct Case {
    const char* url;
    const char* line;
    const char* domain;
    // Without a usable Path this is the URL's path up to its last slash: /dir/page gives /dir, and
    // /page gives / rather than an empty path. Path=relative has no leading slash, so it counts as
    // not given.
    const char* path;
    bool secure;
    bool http_only;
  } cases[] = {
      {"http://a.example/dir/page", "id=1", "a.example", "/dir", false, false},
      {"http://a.example/page", " id = 1 ; Path=/x; HttpOnly", "a.example", "/x", false, true},
      {"http://a.example/dir/page", "id=1; Path=relative", "a.example", "/dir", false, false},
      {"http://www.a.example/", "id=1; Domain=.A.example", ".a.example", "/", false, false},
      {"http://a.example/", "id=1; Domain=a.example", ".a.example", "/", false, false},
      {"https://a.example/", "id=1; Secure", "a.example", "/", true, false},
      {"http://127.0.0.1/", "id=1; Domain=127.0.0.1", "127.0.0.1", "/", false, false},
      {"http://a.example/", "id=", "a.example", "/", false, false},
      {"http://www.example.co.uk/", "id=1; Domain=example.co.uk", ".example.co.uk", "/", false,
       false},
      // A host that is itself a public suffix may set a cookie for itself alone.
      {"http://co.uk/", "id=1; Domain=co.uk", "co.uk", "/", false, false},
      {"https://a.example/", "id=1; SameSite=None; Secure", "a.example", "/", true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.url) + " " + test.line);
    const std::optional<CanonicalCookie> cookie =
        ParseSetCookieLine(url::Url(test.url), test.line, kNow);
    // A failed ASSERT leaves the whole test, so later rows do not run; the lines below dereference
    // the optional and need it filled.
    ASSERT_TRUE(cookie);
    // This holds for " id = 1 " too, so spaces around the name are trimmed, and for "id=", since
    // an empty value is allowed.
    EXPECT_EQ(cookie->name, "id");
    EXPECT_EQ(cookie->domain, test.domain);
    EXPECT_EQ(cookie->path, test.path);
    EXPECT_EQ(cookie->secure, test.secure);
    EXPECT_EQ(cookie->http_only, test.http_only);
    EXPECT_EQ(cookie->creation_time, kNow);
    // No row has Max-Age or Expires, so every cookie here must last for the session only.
    EXPECT_FALSE(cookie->IsPersistent());
  }
}

TEST(CookieLinesTest, MalformedOrOverreachingLinesAreRefused) {
  struct Case {
    const char* url;
    // Owns its text, because one row is built by concatenation and a pointer into that temporary
    // would dangle once the table is made. That row has a value of 4096 characters, 4098 with the
    // name.
    std::string line;
  } cases[] = {
      {"http://a.example/", "no-equals-sign"},
      {"http://a.example/", "=value"},
      {"http://a.example/", "id=1\r\nX-Injected: 1"},
      {"http://a.example/", "id=" + std::string(4096, 'v')},
      {"http://a.example/", "id=1; Domain=other.example"},
      {"http://a.example/", "id=1; Domain=b.a.example"},
      {"http://a.example/", "id=1; Domain=example"},
      {"http://a.example.co.uk/", "id=1; Domain=co.uk"},
      {"http://a.example.co.uk/", "id=1; Domain=.UK"},
      {"https://me.github.io/", "id=1; Domain=github.io"},
      {"https://a.example/", "id=1; SameSite=None"},
      {"http://127.0.0.1/", "id=1; Domain=0.0.1"},
      {"http://a.example/", "id=1; Secure"},
      {"file:///tmp/x", "id=1"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.line);
    // A bad attribute here refuses the whole cookie. A foreign Domain is not dropped to leave a
    // cookie for the host, unlike the relative Path in the test above, which is merely ignored.
    EXPECT_FALSE(ParseSetCookieLine(url::Url(test.url), test.line, kNow));
  }
}

// A cookie given whole follows the rules of a Set-Cookie line, and says why it is refused.
TEST(CookieLinesTest, SanitizedCookiesSayWhyTheyAreRefused) {
  // Sets only the three fields most rows vary and leaves the rest at their defaults, so a row that
  // needs another field has to change the result, as the next lines do.
  const auto fields = [](std::string name, std::string value, std::string domain) {
    SanitizedCookieFields made;
    made.name = std::move(name);
    made.value = std::move(value);
    made.domain = std::move(domain);
    return made;
  };
  SanitizedCookieFields secure_over_http = fields("id", "1", "");
  secure_over_http.secure = true;
  SanitizedCookieFields none_without_secure = fields("id", "1", "");
  // Its row uses an https URL, so the refusal comes from None without Secure and not from the
  // scheme.
  none_without_secure.same_site = CookieSameSite::kNoRestriction;
  struct Case {
    const char* url;
    SanitizedCookieFields fields;
    // The row passes if the status holds this reason; it does not claim that no other was
    // recorded.
    CookieExclusionReason reason;
  } cases[] = {
      {"not a url", fields("id", "1", ""), CookieExclusionReason::kInvalidUrl},
      {"file:///tmp/x", fields("id", "1", ""), CookieExclusionReason::kInvalidUrl},
      {"http://a.example/", fields("id", "1\r\nX-Injected: 1", ""),
       CookieExclusionReason::kDisallowedCharacter},
      {"http://a.example/", fields("i\nd", "1", ""), CookieExclusionReason::kDisallowedCharacter},
      {"http://a.example/", fields("a=b", "1", ""), CookieExclusionReason::kDisallowedCharacter},
      {"http://a.example/", fields("id", "1; Domain=x", ""),
       CookieExclusionReason::kDisallowedCharacter},
      {"http://a.example/", fields("", "1", ""), CookieExclusionReason::kFailureToStore},
      {"http://a.example.co.uk/", fields("id", "1", "co.uk"),
       CookieExclusionReason::kDomainMismatch},
      {"http://a.example/", fields("id", "1", "other.example"),
       CookieExclusionReason::kDomainMismatch},
      {"http://a.example/", secure_over_http, CookieExclusionReason::kSecureOnly},
      {"https://a.example/", none_without_secure, CookieExclusionReason::kFailureToStore},
      {"http://a.example/", fields("__Host-id", "1", ""), CookieExclusionReason::kInvalidPrefix},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.url) + " " + test.fields.name + "=" + test.fields.value);
    // Made anew for each case, so that a reason left by an earlier row cannot satisfy this one.
    CookieInclusionStatus status;
    EXPECT_FALSE(CreateSanitizedCookie(url::Url(test.url), test.fields, kNow, &status));
    EXPECT_TRUE(status.HasReason(test.reason));
  }

  SanitizedCookieFields kept = fields("id", "1", ".a.example");
  // 500 days is asked for, 43'200'000 seconds, and the last check below expects 400 days,
  // 34'560'000 seconds: a lifetime that is too long is shortened, not refused.
  kept.expiry_time = kNow + base::Seconds(500LL * 24 * 60 * 60);
  CookieInclusionStatus status;
  const std::optional<CanonicalCookie> cookie =
      CreateSanitizedCookie(url::Url("http://www.a.example/dir/page"), kept, kNow, &status);
  ASSERT_TRUE(cookie);
  EXPECT_TRUE(status.IsInclude());
  EXPECT_EQ(cookie->domain, ".a.example");
  // No path was given, so it comes from the URL just as for a line: /dir/page gives /dir.
  EXPECT_EQ(cookie->path, "/dir");
  EXPECT_EQ(cookie->same_site, CookieSameSite::kLaxMode);
  EXPECT_EQ(cookie->creation_time, kNow);
  EXPECT_EQ(cookie->last_access_time, kNow);
  EXPECT_EQ(cookie->expiry_time, kNow + base::Seconds(400LL * 24 * 60 * 60));
}

// An internationalised host and its Domain match in their ASCII form, whichever form each
// comes in; a public suffix written in Unicode is refused as a Domain in both forms.
TEST(CookieLinesTest, InternationalisedDomainsMatchInTheirASCIIForm) {
  struct Case {
    const char* url;
    const char* line;
    // Empty: refused.
    const char* domain;
  } cases[] = {
      {"http://www.example.公司.cn/", "id=1; Domain=公司.cn", ""},
      {"http://www.example.公司.cn/", "id=1; Domain=xn--55qx5d.cn", ""},
      {"http://www.example.xn--55qx5d.cn/", "id=1; Domain=公司.cn", ""},
      {"http://www.example.公司.cn/", "id=1; Domain=example.xn--55qx5d.cn",
       ".example.xn--55qx5d.cn"},
      {"http://www.example.xn--55qx5d.cn/", "id=1; Domain=EXAMPLE.公司.cn",
       ".example.xn--55qx5d.cn"},
      {"http://Bücher.example/", "id=1", "xn--bcher-kva.example"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.url) + " " + test.line);
    const std::optional<CanonicalCookie> cookie =
        ParseSetCookieLine(url::Url(test.url), test.line, kNow);
    // Compares the text; comparing the two char pointers with == would test addresses instead.
    if (std::string_view(test.domain).empty()) {
      EXPECT_FALSE(cookie);
      continue;
    }
    ASSERT_TRUE(cookie);
    EXPECT_EQ(cookie->domain, test.domain);
  }
  // Stored as .example.xn--55qx5d.cn, since the parser turns the Domain into ASCII before keeping
  // it.
  const std::optional<CanonicalCookie> cookie = ParseSetCookieLine(
      url::Url("http://www.example.xn--55qx5d.cn/"), "id=1; Domain=example.公司.cn", kNow);
  ASSERT_TRUE(cookie);
  // One the manager was given with its domain in Unicode (and no creation time: it goes first).
  CanonicalCookie given;
  given.name = "given";
  given.value = "1";
  // Mixed case and Unicode, set directly and so never normalised by the parser. Matching has to
  // bring it to the same form as the host, or only the id cookie would be sent.
  given.domain = ".Example.公司.cn";
  EXPECT_EQ(CookieLineFor({*cookie, given}, url::Url("http://shop.example.公司.cn/"), kNow,
                          SameSiteContext::kStrict),
            "given=1; id=1");
}

TEST(CookieLinesTest, ExpiryComesFromMaxAgeBeforeExpires) {
  struct Case {
    const char* attributes;
    std::optional<double> expiry_seconds;  // Since the epoch; none: a session cookie.
  } cases[] = {
      {"; Expires=Wed, 21 Oct 2026 07:28:00 GMT", 1792567680},
      {"; expires=Wednesday, 21-Oct-26 07:28:00 GMT", 1792567680},
      {"; Max-Age=60; Expires=Wed, 21 Oct 2026 07:28:00 GMT", 1'800'000'060},
      {"; Max-Age=0", 0},
      {"; Max-Age=-5", 0},
      // Too many digits to hold: still expired, never a cookie for the session.
      {"; Max-Age=-99999999999999999999", 0},
      {"; Max-Age=-99999999999999999999; Expires=Wed, 21 Oct 2026 07:28:00 GMT", 0},
      // Nothing lasts beyond 400 days, however far the server asks.
      {"; Max-Age=99999999999999999999", 1'800'000'000 + 400 * 86400},
      {"; Max-Age=9223372036854775807", 1'800'000'000 + 400 * 86400},
      {"; Expires=Wed, 21 Oct 2099 07:28:00 GMT", 1'800'000'000 + 400 * 86400},
      {"; Expires=not a date", std::nullopt},
      {"; Max-Age=soon", std::nullopt},
      {"; Max-Age=-", std::nullopt},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.attributes);
    // The attributes begin with their own semicolon, so they can be appended as they stand: "id=1;
    // Max-Age=60".
    const std::optional<CanonicalCookie> cookie = ParseSetCookieLine(
        url::Url("http://a.example/"), std::string("id=1") + test.attributes, kNow);
    // A cookie that has already expired is still returned. The date in 2026 is 1792567680, which
    // is 7'432'320 seconds before kNow, and the row expects that expiry rather than a refusal.
    ASSERT_TRUE(cookie);
    // Asks whether a number is present, not whether it is zero: 0 is a real expiry, the epoch,
    // which Max-Age=0 and negative ages give. An unreadable value such as "soon" or a lone "-" is
    // ignored and leaves a session cookie.
    if (!test.expiry_seconds) {
      EXPECT_FALSE(cookie->IsPersistent());
    } else {
      // Whole seconds of this size are exact in a double, so equality is sound. The upper limit is
      // 1'800'000'000 + 34'560'000 = 1'834'560'000, and even the largest 64-bit Max-Age must reach
      // it without overflowing when added to the time.
      EXPECT_EQ(cookie->expiry_time, base::Time::FromSecondsSinceUnixEpoch(*test.expiry_seconds));
    }
  }
}

// __Secure- demands Secure, and so an https URL, but leaves Domain and Path free. __Host- demands
// Secure as well as no Domain and a Path of exactly /. Prefixes match in any case, and the hyphen
// is part of them, so __Hostile is an ordinary name.
TEST(CookieLinesTest, PrefixedNamesKeepTheirPromise) {
  struct Case {
    const char* url;
    const char* line;
    bool kept;
  } cases[] = {
      {"https://a.example/dir/page", "__Secure-id=1; Secure", true},
      {"https://a.example/", "__Secure-id=1", false},
      {"https://a.example/", "__SECURE-id=1", false},
      {"http://a.example/", "__Secure-id=1; Secure", false},
      {"https://a.example/", "__Secure-id=1; Secure; Domain=a.example; Path=/dir", true},
      {"https://a.example/dir/page", "__Host-id=1; Secure; Path=/", true},
      {"https://a.example/", "__host-id=1; Path=/", false},
      {"https://a.example/", "__Host-id=1; Secure; Path=/; Domain=a.example", false},
      // Without a Path the cookie lives in the page's folder, not at the root.
      {"https://a.example/dir/page", "__Host-id=1; Secure", false},
      {"https://a.example/", "__Host-id=1; Secure; Path=/dir", false},
      {"https://a.example/", "__Hostile=1", true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.url) + " " + test.line);
    EXPECT_EQ(ParseSetCookieLine(url::Url(test.url), test.line, kNow).has_value(), test.kept);
  }
}

TEST(CookieLinesTest, RequestsCarryTheCookiesOfTheirURL) {
  // Every cookie gets the same creation time, so age cannot order them; those with equally long
  // paths must then keep their order in the list.
  auto make = [](const char* name, const char* domain, const char* path, bool secure) {
    CanonicalCookie cookie;
    cookie.name = name;
    cookie.value = "v";
    cookie.domain = domain;
    cookie.path = path;
    cookie.secure = secure;
    cookie.creation_time = kNow;
    return cookie;
  };
  CanonicalCookie expired = make("expired", "a.example", "/", false);
  // Expiry equal to the current time already counts as expired, so no expected line holds this
  // cookie.
  expired.expiry_time = kNow;
  CanonicalCookie http_only = make("http_only", "a.example", "/", false);
  http_only.http_only = true;
  const std::vector<CanonicalCookie> cookies = {
      make("host", "a.example", "/", false),
      make("domain", ".a.example", "/", false),
      make("deep", "a.example", "/dir", false),
      make("secure", "a.example", "/", true),
      expired,
      http_only,
  };
  struct Case {
    const char* url;
    // The longest path goes first, which puts deep ahead of host although it comes later in the
    // list. /dir covers /dir and /dir/x but not /directory, because a match must end at a slash or
    // at the end of the path. Likewise xa.example is no subdomain of a.example: the match must
    // begin at a label.
    const char* line;
  } cases[] = {
      {"http://a.example/", "host=v; domain=v; http_only=v"},
      {"https://a.example/dir/x", "deep=v; host=v; domain=v; secure=v; http_only=v"},
      {"http://a.example/dir", "deep=v; host=v; domain=v; http_only=v"},
      {"http://a.example/directory", "host=v; domain=v; http_only=v"},
      {"http://www.a.example/dir", "domain=v"},
      {"http://xa.example/", ""},
      {"http://example/", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.url);
    // The strictest same-site context withholds nothing, so only domain, path, scheme and expiry
    // decide here.
    EXPECT_EQ(CookieLineFor(cookies, url::Url(test.url), kNow, SameSiteContext::kStrict),
              test.line);
  }
}

TEST(CookieLinesTest, SameSiteContextOfARequest) {
  const url::Url page("https://www.example.co.uk/page");
  const url::Origin same = url::Url("https://shop.example.co.uk/").GetOrigin();
  // Shares only the public suffix co.uk with the page, so it is another site, whereas
  // shop.example.co.uk shares example.co.uk and is the same one.
  const url::Origin other = url::Url("https://other.co.uk/").GetOrigin();
  struct Case {
    const char* what;
    url::Url site_for_cookies;
    // None means that no document asked, as with a typed address, and does not count against the
    // request. A default-made origin is different: it stands for a sandboxed document and matches
    // no site, so its link gets only kLax.
    std::optional<url::Origin> initiator;
    bool top_level_navigation;
    // Matters for a cross-site navigation, where GET and HEAD give kLax and POST gives kCrossSite.
    // The row with "head" shows that case is ignored.
    const char* method;
    SameSiteContext context;
  } cases[] = {
      {"the application's own request", url::Url(), std::nullopt, false, "POST",
       SameSiteContext::kStrict},
      {"same-site sub-resource", page, same, false, "GET", SameSiteContext::kStrict},
      {"sub-resource of another site's page", url::Url("https://other.co.uk/"), other, false, "GET",
       SameSiteContext::kCrossSite},
      {"same-site page, cross-site asker", page, other, false, "GET", SameSiteContext::kCrossSite},
      {"navigation typed by the user", page, std::nullopt, true, "GET", SameSiteContext::kStrict},
      {"link from another site", page, other, true, "GET", SameSiteContext::kLax},
      {"link from another site, HEAD", page, other, true, "head", SameSiteContext::kLax},
      {"form POST from another site", page, other, true, "POST", SameSiteContext::kCrossSite},
      {"link from a sandboxed document", page, url::Origin(), true, "GET", SameSiteContext::kLax},
      {"http: page of the same domain", url::Url("http://www.example.co.uk/"), std::nullopt, false,
       "GET", SameSiteContext::kCrossSite},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // The request is always https, and the scheme is part of the site: the http page of the very
    // same host yields kCrossSite.
    EXPECT_EQ(ComputeSameSiteContext(url::Url("https://www.example.co.uk/x"), test.site_for_cookies,
                                     test.initiator, test.top_level_navigation, test.method),
              test.context);
  }
}

TEST(CookieLinesTest, SameSiteModeDecidesWhichContextsCarryACookie) {
  using enum SameSiteContext;
  struct Case {
    CookieSameSite mode;
    // Contexts not listed are checked too, as ones where the cookie must stay behind. A cookie
    // without a named mode behaves as Lax.
    std::vector<SameSiteContext> sent_in;
  } cases[] = {
      {CookieSameSite::kStrictMode, {kStrict}},
      {CookieSameSite::kLaxMode, {kStrict, kLax}},
      {CookieSameSite::kUnspecified, {kStrict, kLax}},
      {CookieSameSite::kNoRestriction, {kStrict, kLax, kCrossSite}},
  };
  for (const Case& test : cases) {
    CanonicalCookie cookie;
    cookie.name = "id";
    cookie.value = "1";
    cookie.domain = "a.example";
    // Secure, sent to an https URL of its own host, so that nothing but the mode and the context
    // can decide.
    cookie.secure = true;
    cookie.same_site = test.mode;
    for (SameSiteContext context : {kStrict, kLax, kCrossSite}) {
      // The casts are needed because a scoped enum does not convert to a number by itself when
      // streamed.
      SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(test.mode) << " context "
                                      << static_cast<int>(context));
      const bool expected =
          std::find(test.sent_in.begin(), test.sent_in.end(), context) != test.sent_in.end();
      EXPECT_EQ(IsCookieSentTo(cookie, url::Url("https://a.example/"), kNow, context), expected);
    }
  }
}

// A response sets a SameSite cookie only in a context that would send it back, except that a
// top-level navigation is never cross-site for setting: another site's form POST ending at a
// login may set the login's Strict cookie.
TEST(CookieLinesTest, ResponsesSetSameSiteCookiesOnlyInTheirContext) {
  const url::Url page("https://www.example.co.uk/page");
  const url::Origin other = url::Url("https://other.co.uk/").GetOrigin();
  struct Case {
    const char* what;
    url::Url site_for_cookies;
    std::optional<url::Origin> initiator;
    bool top_level_navigation;
    // The modes the response may set, of Strict, Lax, none named, None.
    std::vector<CookieSameSite> set;
  } cases[] = {
      {"the application's own request",
       url::Url(),
       std::nullopt,
       false,
       {CookieSameSite::kStrictMode, CookieSameSite::kLaxMode, CookieSameSite::kUnspecified,
        CookieSameSite::kNoRestriction}},
      {"same-site sub-resource",
       page,
       url::Url("https://shop.example.co.uk/").GetOrigin(),
       false,
       {CookieSameSite::kStrictMode, CookieSameSite::kLaxMode, CookieSameSite::kUnspecified,
        CookieSameSite::kNoRestriction}},
      {"sub-resource of another site's page",
       url::Url("https://other.co.uk/"),
       other,
       false,
       {CookieSameSite::kNoRestriction}},
      {"same-site frame asked for by another site",
       page,
       other,
       false,
       {CookieSameSite::kNoRestriction}},
      {"link from another site",
       page,
       other,
       true,
       {CookieSameSite::kStrictMode, CookieSameSite::kLaxMode, CookieSameSite::kUnspecified,
        CookieSameSite::kNoRestriction}},
      {"link from a sandboxed document",
       page,
       url::Origin(),
       true,
       {CookieSameSite::kStrictMode, CookieSameSite::kLaxMode, CookieSameSite::kUnspecified,
        CookieSameSite::kNoRestriction}},
  };
  for (const Case& test : cases) {
    // Takes no method, unlike the function for requests, because a navigation's method has no
    // bearing on what its answer may set.
    const SameSiteContext context = ComputeSameSiteContextForResponse(
        url::Url("https://www.example.co.uk/x"), test.site_for_cookies, test.initiator,
        test.top_level_navigation);
    // All four carry Secure, since SameSite=None is refused without it; the mode is then the only
    // difference between them.
    for (const char* line : {"id=1; Secure; SameSite=Strict", "id=1; Secure; SameSite=Lax",
                             "id=1; Secure", "id=1; Secure; SameSite=None"}) {
      SCOPED_TRACE(std::string(test.what) + ": " + line);
      const std::optional<CanonicalCookie> cookie =
          ParseSetCookieLine(url::Url("https://www.example.co.uk/x"), line, kNow);
      // Parsing knows nothing of the context, so it succeeds in the cross-site rows too. The
      // refusal has to come from IsCookieSetPermitted, and a caller needs both steps.
      ASSERT_TRUE(cookie);
      // Looks up the mode the parser recorded, not the text of the line, so the line without
      // SameSite is judged by what it became.
      const bool expected =
          std::find(test.set.begin(), test.set.end(), cookie->same_site) != test.set.end();
      // A link from another site allows even the Strict cookie to be set, although a request in
      // kLax would not carry that same cookie.
      EXPECT_EQ(IsCookieSetPermitted(*cookie, context), expected);
    }
  }
}

// A form POST of another site's page is kCrossSite for what it carries, but not for what its
// answer sets.
TEST(CookieLinesTest, ANavigationsMethodCountsOnlyForWhatItCarries) {
  // Serves as both the target and the site for cookies, as the page being navigated to is its own
  // top-level site.
  const url::Url url("https://www.example.co.uk/login");
  const url::Origin other = url::Url("https://other.co.uk/").GetOrigin();
  EXPECT_EQ(ComputeSameSiteContext(url, url, other, /*top_level_navigation=*/true, "POST"),
            SameSiteContext::kCrossSite);
  // The same navigation without its method: the foreign initiator still keeps it from being
  // kStrict, but kLax is enough to set a Strict cookie.
  EXPECT_EQ(ComputeSameSiteContextForResponse(url, url, other, /*top_level_navigation=*/true),
            SameSiteContext::kLax);
}

}  // namespace
}  // namespace net
