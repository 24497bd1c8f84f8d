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
// blob with its type and a header, a 10 MiB body whole and as a stream of pieces, a redirect, a
// 404; an https request the main script intercepts, read under the cross-origin rules; requests
// aborted by a controller and by a timeout while their handler never answers; a scheme the page
// may not read.
TEST_F(PageNetworkTest, FetchesOfScriptServedSchemes) {
  const ProcessResult result = Run("served");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "json value: {\"answer\":42}\n"
            "json: 200 basic \"{\\\"answer\\\": 42}\"\n"
            "posted: 200 basic \"text/x-mine yes posted bytes\"\n"
            "big: 200 basic 10485760 bytes\n"
            "big, as a stream: 10485760 bytes in pieces\n"
            "redirect: 200 basic \"{\\\"answer\\\": 42}\" from app://bundle/data.json\n"
            "intercepted https: 200 cors \"intercepted\"\n"
            "missing: 404 basic \"missing\"\n"
            "aborted: AbortError: signal is aborted without reason\n"
            "timed out: TimeoutError: signal timed out\n"
            "another scheme: TypeError: Failed to fetch\n"
            "handlers saw: GET /index.html, GET /data.json, POST /echo, GET /big, GET /big, GET "
            "/moved, GET /data.json, intercepted https://api.invalid/answer, GET /nothing, GET "
            "/hang, GET /hang\n")
      << Describe(result);
}

// Headers, Request and Response as the standard defines them: guards, validation, method
// normalisation, bodies of every kind read once, fetch() of data: URLs and its rejections.
TEST_F(PageNetworkTest, FetchInterfaces) {
  const ProcessResult result = Run("interfaces");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out, "done\n") << Describe(result);
}

// XMLHttpRequest against a loopback server: the readyState sequence and the events of a request
// and of its upload in order, each response type, a timeout, an abort, another origin's refusal
// and its exposed headers, synchronous requests (answered, refused, 404) and the standard's
// exceptions.
TEST_F(PageNetworkTest, XMLHttpRequests) {
  const ProcessResult result = Run("xhr");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(
      result.out,
      "text events: readystatechange(1) loadstart(0/0) readystatechange(2) readystatechange(3) "
      "progress(5/5) progress(5/5) readystatechange(4) load(5/5) loadend(5/5)\n"
      "text: 200 Fine \"héll\" one true\n"
      "all headers: \"connection: keep-alive\\r\\ncontent-length: 5\\r\\ncontent-type: text/plain; "
      "charset=utf-8\\r\\nkeep-alive: timeout=5\\r\\nx-extra: one\\r\\n\"\n"
      "post events: readystatechange(1) loadstart(0/0) upload.loadstart(0/6) upload.progress(6/6) "
      "upload.load(6/6) upload.loadend(6/6) readystatechange(2) readystatechange(3) progress(40/0) "
      "progress(40/0) readystatechange(4) load(40/0) loadend(40/0)\n"
      "post: POST text/plain;charset=UTF-8 set posted\n"
      "responseType json: {\"list\":[1,2]}\n"
      "responseType arraybuffer: ArrayBuffer 16\n"
      "responseType blob: Blob 16 application/json\n"
      "responseType document: doc para\n"
      "responseType text: {\"list\": [1, 2]}\n"
      "timeout: readystatechange(1) loadstart(0/0) readystatechange(4) timeout(0/0) loadend(0/0) "
      "status 0\n"
      "abort: readystatechange(1) readystatechange(4) abort loadend then state 0\n"
      "another origin, not allowed: readystatechange(1) loadstart(0/0) readystatechange(4) "
      "error(0/0) loadend(0/0)\n"
      "another origin, exposed: \"content-type: text/plain\\r\\nx-shown: yes\\r\\n\" exposed\n"
      "sync: 1,4 200 POST text/x-sync undefined synchronously\n"
      "sync, refused: NetworkError state 4\n"
      "sync, 404: 404 Nope\n"
      "errors: InvalidStateError InvalidStateError SyntaxError SecurityError SyntaxError "
      "InvalidAccessError InvalidAccessError SyntaxError InvalidStateError\n"
      "constants: 0,1,2,3,4,4\n")
      << Describe(result);
}

// WebSocket against a server the main script runs: the handshake with the page's origin and a
// protocol, text, binary and blob messages both ways (one over 64 KiB, one in fragments after
// a ping the engine answers), bufferedAmount, closes begun by the page and by the server, a
// dropped connection, a refused handshake, messages it cannot take (failed with the close code
// the server hears: 1007 for text or a reason that is no UTF-8, 1009 past the bound) and the
// standard's exceptions; every frame the page sends is masked.
TEST_F(PageNetworkTest, WebSockets) {
  const ProcessResult result = Run("websocket");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(
      result.out,
      "echo: state 0; open 1 protocol \"chat\"; buffered 70008; message \"echo: hello\"; message "
      "bytes 3,2,1; message \"long 70000\"; buffered after 0; closing 2; close true 3001 \"bye\" "
      "state 3\n"
      "fragments: state 0; open 1 protocol \"\"; message \"fragmented\"; close true 1005 \"\" "
      "state 3\n"
      "server closes: state 0; open 1 protocol \"chat\"; close true 4000 \"server done\" state 3\n"
      "dropped: state 0; open 1 protocol \"\"; error; close false 1006 \"\" state 3\n"
      "refused: state 0; error; close false 1006 \"\" state 3\n"
      "blob: state 0; open 1 protocol \"\"; message a blob; a Blob of 2; close true 1000 \"\" "
      "state 3\n"
      "not utf-8: state 0; open 1 protocol \"\"; error; close false 1006 \"\" state 3\n"
      "close reason not utf-8: state 0; open 1 protocol \"\"; error; close false 1006 \"\" "
      "state 3\n"
      "too big: state 0; open 1 protocol \"\"; error; close false 1006 \"\" state 3\n"
      "errors: SyntaxError SyntaxError SyntaxError SyntaxError SyntaxError InvalidStateError "
      "InvalidAccessError SyntaxError\n"
      "http is ws: true\n"
      "constants: 0,1,2,3\n"
      "the server heard:\n"
      "  /echo: origin the page, protocols chat, other\n"
      "  /echo: text of 5 bytes\n"
      "  /echo: binary 1,2,3\n"
      "  /echo: text of 70000 bytes\n"
      "  /echo: close 3001 \"bye\"\n"
      "  /fragments: origin the page, protocols -\n"
      "  /fragments: text of 9 bytes\n"
      "  /fragments: pong ping\n"
      "  /fragments: close none \"\"\n"
      "  /server-closes: origin the page, protocols chat\n"
      "  /server-closes: text of 8 bytes\n"
      "  /server-closes: close 4000 \"\"\n"
      "  /drop: origin the page, protocols -\n"
      "  /drop: text of 7 bytes\n"
      "  /refuse: origin the page, protocols -\n"
      "  /blob: origin the page, protocols -\n"
      "  /blob: binary 7,8\n"
      "  /blob: close 1000 \"\"\n"
      "  /not-utf8: origin the page, protocols -\n"
      "  /not-utf8: text of 8 bytes\n"
      "  /not-utf8: close 1007 \"\"\n"
      "  /bad-reason: origin the page, protocols -\n"
      "  /bad-reason: text of 10 bytes\n"
      "  /bad-reason: close 1007 \"\"\n"
      "  /too-big: origin the page, protocols -\n"
      "  /too-big: text of 7 bytes\n"
      "  /too-big: close 1009 \"\"\n")
      << Describe(result);
}

}  // namespace
}  // namespace brindlex
