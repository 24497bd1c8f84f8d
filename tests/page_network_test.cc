// Black-box tests of pages' own requests: the built `brindlex` runs the applications under
// apps/page_network, whose main scripts serve what their pages ask for on loopback servers and
// print what the pages could read.
#include <string>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_PAGE_NETWORK_APPS_DIR;

class PageNetworkTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", base::FilePath(kAppsDir).Append(app).value()});
  }
};

// A page's fetches of its own origin and of another: what the other origin allows is read (a
// simple request, any origin, credentials, exposed headers, a preflighted request whose answer
// is kept for the next), what it does not is refused, an opaque answer shows nothing, a
// redirect is followed, refused or handed back as the request asks, and no file is read; the
// other server sees who asked and the cookies of credentialed requests only. With web security
// off the page reads everything as its own.
TEST_F(PageNetworkTest, CrossOriginRules) {
  const ProcessResult result = Run("cors");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "same origin: basic 200 \"same with cookie\" x-own=mine set-cookie=null\n"
            "simple, allowed: cors 200 \"allowed\" content-type=text/plain\n"
            "simple, not allowed: TypeError: Failed to fetch\n"
            "any origin: cors 200 \"star\"\n"
            "any origin, credentialed: TypeError: Failed to fetch\n"
            "credentialed: cors 200 \"credentialed with cookie\"\n"
            "not credentialed: cors 200 \"credentialed no cookie\"\n"
            "exposed headers: cors 200 \"exposed\" x-shown=yes x-hidden=null "
            "content-type=text/plain set-cookie=null\n"
            "preflighted: cors 200 \"PUT with one\"\n"
            "preflighted again, from the cache: cors 200 \"PUT with two\"\n"
            "preflight refused: TypeError: Failed to fetch\n"
            "no-cors: opaque 0 \"\" content-type=null\n"
            "same-origin mode: TypeError: Failed to fetch\n"
            "redirected to the other origin: cors 200 \"allowed\" redirected\n"
            "redirected back, origin now null: TypeError: Failed to fetch\n"
            "redirect manual: opaqueredirect 0 \"\"\n"
            "redirect error: TypeError: Failed to fetch\n"
            "a file: TypeError: Failed to fetch\n"
            "the other server saw:\n"
            "  GET /allowed origin=PAGE no cookie\n"
            "  GET /denied origin=PAGE no cookie\n"
            "  GET /star origin=PAGE no cookie\n"
            "  GET /star origin=PAGE with cookie\n"
            "  GET /credentialed origin=PAGE with cookie\n"
            "  GET /credentialed origin=PAGE no cookie\n"
            "  GET /exposed origin=PAGE no cookie\n"
            "  OPTIONS /preflighted origin=PAGE no cookie\n"
            "  PUT /preflighted origin=PAGE no cookie\n"
            "  PUT /preflighted origin=PAGE no cookie\n"
            "  OPTIONS /preflight-refused origin=PAGE no cookie\n"
            "  GET /denied origin=- no cookie\n"
            "  GET /allowed origin=PAGE no cookie\n"
            "  GET /redirect-back origin=PAGE no cookie\n"
            "web security off:\n"
            "same origin: basic 200 \"same with cookie\" x-own=mine set-cookie=null\n"
            "simple, allowed: basic 200 \"allowed\" content-type=text/plain\n"
            "simple, not allowed: basic 200 \"secret\"\n"
            "any origin: basic 200 \"star\"\n"
            "any origin, credentialed: basic 200 \"star\"\n"
            "credentialed: basic 200 \"credentialed with cookie\"\n"
            "not credentialed: basic 200 \"credentialed no cookie\"\n"
            "exposed headers: basic 200 \"exposed\" x-shown=yes x-hidden=no "
            "content-type=text/plain set-cookie=null\n"
            "preflighted: basic 200 \"PUT with one\"\n"
            "preflighted again, from the cache: basic 200 \"PUT with two\"\n"
            "preflight refused: basic 200 \"should not be reached\"\n"
            "no-cors: basic 200 \"secret\" content-type=text/plain\n"
            "same-origin mode: basic 200 \"allowed\"\n"
            "redirected to the other origin: basic 200 \"allowed\" redirected\n"
            "redirected back, origin now null: basic 200 \"same no cookie\" redirected\n"
            "redirect manual: opaqueredirect 0 \"\"\n"
            "redirect error: TypeError: Failed to fetch\n"
            "a file: basic 200 \"a file of the application\"\n")
      << Describe(result);
}

// A page of a script-served scheme fetches from it: JSON (read twice through a clone), a posted
// blob with its type and a header, a 10 MiB body, a redirect, a 404; an https request the main
// script intercepts, read under the cross-origin rules; requests aborted by a controller and
// by a timeout while their handler never answers; a scheme the page may not read.
TEST_F(PageNetworkTest, FetchesOfScriptServedSchemes) {
  const ProcessResult result = Run("served");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(
      result.out,
      "json value: {\"answer\":42}\n"
      "json: 200 basic \"{\\\"answer\\\": 42}\"\n"
      "posted: 200 basic \"text/x-mine yes posted bytes\"\n"
      "big: 200 basic 10485760 bytes\n"
      "redirect: 200 basic \"{\\\"answer\\\": 42}\" from app://bundle/data.json\n"
      "intercepted https: 200 cors \"intercepted\"\n"
      "missing: 404 basic \"missing\"\n"
      "aborted: AbortError: signal is aborted without reason\n"
      "timed out: TimeoutError: signal timed out\n"
      "another scheme: TypeError: Failed to fetch\n"
      "handlers saw: GET /index.html, GET /data.json, POST /echo, GET /big, GET /moved, GET "
      "/data.json, intercepted https://api.invalid/answer, GET /nothing, GET /hang, GET /hang\n")
      << Describe(result);
}

// Headers, Request and Response as the standard defines them: guards, validation, method
// normalisation, bodies of every kind read once, fetch() of data: URLs and its rejections.
TEST_F(PageNetworkTest, FetchInterfaces) {
  const ProcessResult result = Run("interfaces");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out, "done\n") << Describe(result);
}

}  // namespace
}  // namespace brindlex
