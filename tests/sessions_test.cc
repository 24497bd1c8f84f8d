// Black-box tests of sessions: the built `brindlex` runs the applications under apps/sessions,
// whose main scripts look sessions up, use their cookies (with pages served from a server of
// their own on the loopback address) and print what they saw.
#include <string>
#include <string_view>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "src/api/application_names.h"
#include "src/api/session_names.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_SESSION_APPS_DIR;

// The switch of src/platform_win/testing/script_answered_dialogs.h: the app answers its dialogs.
constexpr char kScriptAnsweredDialogs[] = "--script-answered-dialogs-for-testing";

class SessionTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", kScriptAnsweredDialogs,
                                   base::FilePath(kAppsDir).Append(app).value()});
  }
};

std::string Line(std::string_view label, std::string_view text) {
  return std::string(label) + ": " + std::string(text) + "\n";
}

std::string TypeErrorLine(std::string_view label, std::string_view message) {
  return Line(label, "TypeError: " + std::string(message));
}

// The lookups refuse before readiness and names that could reach another folder; one name gives
// one session, announced once; each session says where it keeps its data.
TEST_F(SessionTest, LookupsGiveOneSessionPerNameAndRefuseWhatCouldReachAnotherFolder) {
  const ProcessResult result = Run("lookups");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  std::string expected = TypeErrorLine("before ready", kSessionNotReadyError) +
                         "same object twice: true\n"
                         "the prefix alone is the default session: true\n"
                         "the empty name is the default session: true\n"
                         "a prefix in another case is in memory: true\n"
                         "default: persistent true, storage (the session data), getStoragePath "
                         "agrees true\n"
                         "kept: persistent true, storage partitions/kept, getStoragePath agrees "
                         "true\n"
                         "scratch: persistent false, storage null, getStoragePath agrees true\n";
  for (const char* name : {R"("../outside")", R"("a/b")", R"("persist:a\\b")", R"("a\u0000b")"})
    expected += TypeErrorLine(std::string("partition ") + name, kPartitionNameError);
  expected +=
      "created once each: kept default scratch\n"
      "a folder of its own: true\n"
      "an empty path: null\n"
      "a relative path: null\n" +
      Line("the constructor", "Error: " + std::string(kSessionConstructorError)) +
      "a method on another object: TypeError: This method must be called on an object of "
      "type Session\n"
      "the cookie object stays: true\n"
      "user agent: Tester/1\n" +
      TypeErrorLine("user agent with CR LF", kUserAgentError) + "user agent after: Tester/1\n" +
      TypeErrorLine("clearing an unknown storage",
                    std::string(kUnknownStorageTypeError) + "cookie") +
      TypeErrorLine("clearing an unknown quota",
                    std::string(kUnknownQuotaTypeError) + "persistent") +
      TypeErrorLine("a relative download path", kDownloadPathError);
  EXPECT_EQ(result.out, expected);
}

// Cookies set from the script go with a page of the session to a loopback server, whose own
// Set-Cookie reaches the change event; queries filter, refused cookies say why, and removing and
// clearing take them away from this session alone.
TEST_F(SessionTest, CookiesFromTheScriptReachTheServerAndItsCookiesReachTheChangeEvent) {
  const ProcessResult result = Run("cookies");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  const std::string expected =
      "set from script: token=abc domain 127.0.0.1 hostOnly true path / secure false httpOnly "
      "false session true sameSite lax "
      "[name,value,domain,hostOnly,path,secure,httpOnly,session,sameSite]\n"
      "set from script: kept=long domain 127.0.0.1 hostOnly true path /deep secure false "
      "httpOnly false session false sameSite lax expires in ~2h "
      "[name,value,domain,hostOnly,path,secure,httpOnly,session,expirationDate,sameSite]\n"
      "/page carried: token=abc\n"
      "get all: kept served token\n"
      "get by name: served\n"
      "get by domain: kept served token\n"
      "get by a domain that only ends the same: (none)\n"
      "get session only: token\n"
      "get httpOnly only: served\n"
      "get a name that is no text is no criterion: kept served token\n"
      "get by url: kept served token\n"
      "get by a url elsewhere: served token\n" +
      Line("no url", kCookieMissingUrlError) +
      Line("sameSite in capitals",
           std::string(kCookieSameSitePrefix) + "LAX" + std::string(kCookieSameSiteSuffix)) +
      Line("a public suffix domain", kCookieDomainMismatchError) +
      Line("another domain", kCookieDomainMismatchError) +
      Line("CR LF in the value", kCookieDisallowedCharacterError) +
      Line("a name with =", kCookieDisallowedCharacterError) +
      Line("secure over http", kCookieSecureOnlyError) + Line("not a url", kCookieInvalidUrlError) +
      Line("a broken prefix", kCookieInvalidPrefixError) +
      "after refusals: kept served token\n"
      "after removal: kept served\n"
      "changed: token inserted removed false\n"
      "changed: kept inserted removed false\n"
      "changed: served inserted removed false\n"
      "changed: token explicit removed true\n"
      "after clearing cookies: (none)\n"
      "default session untouched: (none)\n";
  EXPECT_EQ(result.out, expected);
}

// A page's local storage is kept per session and origin: on disk for a persistent session, so that
// it is there again after a restart, in memory for another; session storage stays with its page;
// clearing a session's local storage empties it. The application's file: pages keep theirs; a
// data: page has none.
TEST_F(SessionTest, LocalStorageOutlivesARestartOnlyInAPersistentSession) {
  const auto page_line = [](std::string_view name, std::string_view local, std::string_view session,
                            std::string_view keys) {
    const bool empty = local == "null";
    return std::string(name) + ": unreadable [] local " + std::string(local) + " session " +
           std::string(session) + " length " + (empty ? "0" : "2") + " keys [" + std::string(keys) +
           "] theme " + (empty ? "undefined" : "dark") +
           " quota QuotaExceededError no key TypeError\n";
  };
  // Whatever the run, a data: page has no storage.
  const std::string kDataPageLine = "data page: SecurityError\n";
  const struct {
    const char* run;
    std::string expected;
  } runs[] = {
      {"first", page_line("kept", "null", "null", "") +
                    page_line("kept again", "first", "first", "theme,visits") +
                    page_line("scratch", "null", "null", "") +
                    page_line("scratch again", "first", "first", "theme,visits") + kDataPageLine},
      {"second", page_line("kept", "first first", "null", "theme,visits") +
                     page_line("kept again", "first first second", "second", "theme,visits") +
                     page_line("scratch", "null", "null", "") +
                     page_line("scratch again", "second", "second", "theme,visits") +
                     kDataPageLine},
      {"clear", page_line("kept", "null", "null", "") +
                    page_line("kept again", "clear", "clear", "theme,visits") +
                    page_line("scratch", "null", "null", "") +
                    page_line("scratch again", "clear", "clear", "theme,visits") + kDataPageLine},
      // A database file that is no database goes aside as .bad; the pages start without items.
      {"damage", page_line("kept", "null", "null", "") +
                     page_line("kept again", "damage", "damage", "theme,visits") +
                     page_line("scratch", "null", "null", "") +
                     page_line("scratch again", "damage", "damage", "theme,visits") +
                     kDataPageLine + "the damaged database went aside: true\n"},
  };
  const std::string app = base::FilePath(kAppsDir).Append("local-storage").value();
  for (const auto& [run, expected] : runs) {
    SCOPED_TRACE(run);
    const ProcessResult result = RunInHome(kExecutable, {"brindlex", app, run});
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    EXPECT_EQ(result.out, expected);
  }
}

// Downloads from a loopback server: 5 MiB with progress, paused (nothing more comes) and resumed
// with a range request from where it stopped, validated by the entity tag; one cancelled midway
// (its partial file goes); one a listener prevents (the session lets go of it, its save path stays
// readable); one recreated from the first MiB its file holds and resumed from there; one the
// server names "../../escape.bin", which the save dialog offers as "escape.bin" in the download
// folder and which is written nowhere but where the user chose; and the arguments refused.
TEST_F(SessionTest, DownloadsPauseResumeCancelAndStayWhereTheUserChose) {
  const ProcessResult result = Run("downloads");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            TypeErrorLine("a number header", kDownloadHeadersError) +
                TypeErrorLine("not a url", kDownloadUrlError) +
                Line("nothing to recreate", "Error: " + std::string(kInterruptedMissingError)) +
                Line("offset at the length", "Error: " + std::string(kInterruptedOffsetError)) +
                TypeErrorLine("a relative path", kDownloadPathError) +
                "announced: progressing true application/octet-stream total 5242880 contents "
                "null name big\n"
                "paused: true can resume true state progressing\n"
                "held while paused: true\n"
                "resumed: false\n"
                "done: completed completed 5242880/5242880 file intact true progress events true "
                "save path true etag \"v1\"\n"
                "requests: first header yes range undefined; resumed at the pause true if-range "
                "\"v1\"\n"
                "cancelled: cancelled cancelled can resume false partial file kept false\n" +
                Line("prevented", "Error: " + std::string(kDownloadGoneError) +
                                      "; save path still true file false") +
                "createInterruptedDownload returned undefined before the announcement\n"
                "recreated: interrupted 1048576/5242880 can resume true save path true chain "
                "[\"/big\"] start 1.5 etag \"v1\"\n"
                "recreated done: completed file intact true asked from bytes=1048576-\n"
                "named: escape.bin save path \"\"\n"
                "named done: completed chosen true holds named body escaped []\n"
                "shown save \"escape.bin\"\n");
}

// A session's own proxy is real: its download of a host that does not exist goes to the loopback
// proxy, which answers it, while the default session keeps its own answer; a bypass rule loads
// directly; a mode that is no mode rejects. Emulated offline, its download fails without reaching
// the proxy; an emulated latency holds the request back; disabled, it loads again. Host lookups
// answer the resolver's addresses, reject a host without any with the network error, and refuse a
// text that is no host.
TEST_F(SessionTest, ASessionsProxyCarriesItsLoadsAndItsHostLookupsAnswer) {
  const ProcessResult result = Run("network");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "set: resolved undefined\n"
            "resolved: true; the default session's differs true\n"
            "download: completed holds \"through the proxy\" proxy asked "
            "[\"http://downloads.example/file.txt\"]\n"
            "offline: interrupted, the proxy was asked 1 time(s)\n"
            "latency: completed after 300 ms true\n"
            "emulation off: completed\n"
            "emulation of no options: TypeError\n"
            "bypassed: DIRECT\n"
            "no such mode: rejected " +
                std::string(kProxyModeError) +
                "\n"
                "reload: resolved undefined\n"
                "localhost: true\n"
                "no such host: rejected net::ERR_NAME_NOT_RESOLVED\n" +
                TypeErrorLine("a bad host", kResolveHostError));
}

}  // namespace
}  // namespace brindlex
