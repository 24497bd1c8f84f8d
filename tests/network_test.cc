// Black-box tests of pages over real HTTP: the built `brindlex` runs the applications under
// apps/network, whose main scripts serve their pages from a server of their own on the loopback
// address and print what the contents object saw.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_NETWORK_APPS_DIR;
constexpr char kFusesTool[] = BRINDLEX_FUSES_TOOL;

class NetworkTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", base::FilePath(kAppsDir).Append(app).value()});
  }
};

// A document reached through a redirect runs a script reached through another; a page behind a
// challenge is let in on the second answer; a port nobody listens on fails the load.
TEST_F(NetworkTest, PagesLoadThroughRedirectsChallengesAndFailures) {
  const ProcessResult result = Run("pages");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "redirected to /page\n"
            "page said: script ran for /page\n"
            "the request named the product: true\n"
            "login for /private: first true, basic \"Staff\" at 127.0.0.1, challenge header "
            "Basic realm=\"Staff\"\n"
            "login for /private: first false, basic \"Staff\" at 127.0.0.1, challenge header "
            "Basic realm=\"Staff\"\n"
            "page said: welcome\n"
            "failed: -102 ERR_CONNECTION_REFUSED\n");
}

// navigator.userAgent is the agent the page's own requests send, the runtime's or the one the
// application set; a fallback holding CR, LF or NUL throws and the one before it stays, so that
// no header line can be added through it.
TEST_F(NetworkTest, PagesSayTheAgentTheirRequestsSend) {
  const ProcessResult result = Run("agent");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  std::string expected =
      "the runtime's agent: the page's navigator says the document request's agent true, "
      "the script request's true, the fallback true\n"
      "the application's fallback: the page's navigator says the document request's agent "
      "true, the script request's true, the fallback true\n";
  for (const char* agent : {R"("Tester/3\r\nX-Injected: 1")", R"("Tester/3\n")", R"("Tester/3\r")",
                            R"("Tester/3\u0000")"}) {
    expected += std::string("after refused agents: ") + agent +
                ": TypeError: userAgentFallback must not contain CR, LF or NUL\n";
  }
  expected +=
      "after refused agents: the page's navigator says the document request's agent true, "
      "the script request's true, the fallback true\n";
  EXPECT_EQ(result.out, expected);
}

// A cookie a response sets, a redirect's too, goes with the page's next requests; a secure one
// from http: is never kept.
TEST_F(NetworkTest, CookiesGoWithThePagesNextRequests) {
  const ProcessResult result = Run("cookies");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "/start carried: (none)\n"
            "/page carried: hop=1\n"
            "/script.js carried: hop=1; page=2\n");
}

// Secure DNS whose server templates do not parse has no servers: the application starts, and its
// pages load, as ever.
TEST_F(NetworkTest, DnsFeaturesThatDoNotParseLeaveTheApplicationRunning) {
  const ProcessResult result =
      RunInHome(kExecutable, {"brindlex", "--enable-logging=stderr",
                              "--enable-features=AsyncDns,DnsOverHttps:Fallback/false/Templates/"
                              "http%3A%2F%2Fplain.example",
                              base::FilePath(kAppsDir).Append("cookies").value()});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "/start carried: (none)\n"
            "/page carried: hop=1\n"
            "/script.js carried: hop=1; page=2\n");
  EXPECT_TRUE(blackbox::Contains(result.err, "secure DNS has no servers")) << result.err;
}

// Another site's page does not send a Strict or Lax cookie with its sub-resource; its script's
// navigation of the top frame sends the Lax one and the one of no mode, never the Strict one.
TEST_F(NetworkTest, SameSiteCookiesStayWithTheirSite) {
  const ProcessResult result = Run("same-site-cookies");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "/set carried: (none)\n"
            "/script.js carried: (none)\n"
            "/landed carried: lax=1; unspecified=1\n");
}

// A script of another site's page cannot set its site's SameSite cookies, not even one that
// names no mode; the top-level navigation that page starts can, Strict ones too.
TEST_F(NetworkTest, AnotherSitesPageCannotSetSameSiteCookies) {
  const ProcessResult result = Run("same-site-set-cookies");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "/script.js carried: (none)\n"
            "/landing carried: (none)\n"
            "/own carried: landing-strict=1; landing-lax=1; landing-unnamed=1\n");
}

// The default session is on disk: a cookie with an expiry time is there in the next run, a
// session cookie is not.
TEST_F(NetworkTest, CookiesWithAnExpiryOutliveTheRun) {
  const std::string app = base::FilePath(kAppsDir).Append("kept-cookies").value();
  const ProcessResult first = RunInHome(kExecutable, {"brindlex", app});
  ASSERT_EQ(first.exit_code, 0) << Describe(first);
  EXPECT_EQ(first.out, "/first carried: (none)\n");
  const ProcessResult second = RunInHome(kExecutable, {"brindlex", app, "--second"});
  ASSERT_EQ(second.exit_code, 0) << Describe(second);
  EXPECT_EQ(second.out, "/second carried: kept=1\n");
}

// Each partition kept on disk has cookies of its own in the next run, an in-memory one none; with
// fuse 1 on, the values move to encrypted ones at the next save and none stays in the clear, and
// they are read again in the run after.
TEST_F(NetworkTest, PartitionsKeepTheirOwnCookiesEncryptedUnderFuse1) {
  const std::string app = base::FilePath(kAppsDir).Append("partition-cookies").value();
  const base::FilePath user_data = base::FilePath(home()).Append("config").Append("brindlex");
  const base::FilePath partitions = user_data.Append("partitions");
  auto cookie_file = [&partitions](std::string_view partition) {
    return partitions.Append(partition).Append("Network").Append("Cookies");
  };
  auto file_bytes = [](const base::FilePath& path) {
    std::string bytes;
    EXPECT_TRUE(base::ReadFileToString(path, &bytes)) << path.value();
    return bytes;
  };

  const ProcessResult first = RunInHome(kExecutable, {"brindlex", app, "first"});
  ASSERT_EQ(first.exit_code, 0) << Describe(first);
  EXPECT_EQ(first.out,
            "/first/a carried: (none)\n"
            "/first/b carried: (none)\n"
            "/first/scratch carried: (none)\n");
  EXPECT_NE(file_bytes(cookie_file("a")).find("secret-a-first"), std::string::npos);
  EXPECT_FALSE(base::PathExists(partitions.Append("scratch")));
  EXPECT_FALSE(base::PathExists(user_data.Append("encryption-key")));

  std::string encrypting;
  const ProcessResult edit = blackbox::CopyExecutableWithFuses(
      kExecutable, kFusesTool, home() + "/fuse-1-on", {"1=on"}, &encrypting);
  ASSERT_EQ(edit.exit_code, 0) << Describe(edit);
  const ProcessResult second = RunInHome(encrypting, {"brindlex", app, "second"});
  ASSERT_EQ(second.exit_code, 0) << Describe(second);
  EXPECT_EQ(second.out,
            "/second/a carried: a-first=secret-a-first\n"
            "/second/b carried: b-first=secret-b-first\n"
            "/second/scratch carried: (none)\n");
  for (const char* partition : {"a", "b"}) {
    SCOPED_TRACE(partition);
    const std::string bytes = file_bytes(cookie_file(partition));
    EXPECT_EQ(bytes.find("secret-"), std::string::npos);
    EXPECT_NE(bytes.find(std::string(partition) + "-second"), std::string::npos);
  }
  struct stat key_info;
  ASSERT_EQ(stat(user_data.Append("encryption-key").value().c_str(), &key_info), 0);
  EXPECT_EQ(key_info.st_mode & 0777, 0600u);

  const ProcessResult third = RunInHome(encrypting, {"brindlex", app, "third"});
  ASSERT_EQ(third.exit_code, 0) << Describe(third);
  EXPECT_EQ(third.out,
            "/third/a carried: a-first=secret-a-first; a-second=secret-a-second\n"
            "/third/b carried: b-first=secret-b-first; b-second=secret-b-second\n"
            "/third/scratch carried: (none)\n");
}

// A certificate no root vouches for is asked about before anything is sent: unanswered it
// denies; let through, the page loads and the certificate is not asked about again.
TEST_F(NetworkTest, UntrustedCertificatesAskTheApplication) {
  const ProcessResult result = Run("certificate");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "asked: /denied net::ERR_CERT_AUTHORITY_INVALID localhost main frame true, the "
            "page's own contents true\n"
            "failed: ERR_CERT_AUTHORITY_INVALID, requests the server saw: 0\n"
            "asked: /allowed net::ERR_CERT_AUTHORITY_INVALID localhost main frame true, the "
            "page's own contents true\n"
            "page said: secure page /allowed\n"
            "page said: secure page /again\n"
            "requests the server saw: 2\n");
}

// Only `true` trusts a certificate: a truthy text or an object throws a TypeError and denies, as
// a callback let go does; none of them lets a request reach the server.
TEST_F(NetworkTest, OnlyTrueTrustsACertificate) {
  const ProcessResult result = RunInHome(
      kExecutable, {"brindlex", base::FilePath(kAppsDir).Append("certificate-answers").value(),
                    "--js-flags=--expose-gc"});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  const std::string denied = "  failed: ERR_CERT_AUTHORITY_INVALID, requests the server saw: 0\n";
  const std::string not_a_boolean =
      ": TypeError: Argument 1 has the wrong type: expected a boolean, got ";
  EXPECT_EQ(result.out, "the text no" + not_a_boolean + "a string\n" + denied + "the text yes" +
                            not_a_boolean + "a string\n" + denied + "an empty object" +
                            not_a_boolean + "an object\n" + denied + "the number 1" +
                            not_a_boolean + "a number\n" + denied + denied +
                            "true: answered\n  loaded, requests the server saw: 1\n");
}

}  // namespace
}  // namespace brindlex
