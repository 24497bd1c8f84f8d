/*
 * Script snippets are turned into answers for SchemeHandlerRespond(), and the head, body and
 * completion code that a recording client hears are compared with the expected ones. The fixture's
 * Answer() builds the request, evaluates the snippet and returns the record, so most tests are a
 * table or a few calls of it. The last test goes through SchemeHandlerFromFunction() instead,
 * because there the script itself holds the respond function and can call it twice, late or not at
 * all. Clients write to their record through a raw pointer, so a record has to outlive the calls
 * its client may get.
 */
#include "src/api/scheme_handler_respond.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/base/files.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/net/filename_util.h"
#include "engine/net/http_transaction.h"
#include "engine/net/net_errors.h"
#include "engine/v8/converter.h"
#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

// What a requester heard of one request.
struct Heard {
  // Stays empty when the request ends without a head, which is how the tests tell a failed request
  // from an answered one.
  std::optional<content::ResponseHead> head;
  std::string body;
  // Empty while the request is still open; net::OK is a value like any other here, so an
  // unfinished request cannot pass for a good one.
  std::optional<int> completion;

  // Dereferences `head`, so a test may call it only once a head was heard. A missing header reads
  // as "(none)", which keeps it apart from a header with an empty value.
  std::string Header(const std::string& name) const {
    const auto it = head->headers.find(name);
    return it == head->headers.end() ? "(none)" : it->second;
  }
};

// Chunks are appended while a second head or completion would overwrite the first, so a body sent
// twice shows up as doubled text in the record.
class RecordingClient : public content::URLLoaderClient {
 public:
  explicit RecordingClient(Heard* heard) : heard_(heard) {}
  void OnReceiveResponse(const content::ResponseHead& head) override { heard_->head = head; }
  void OnReceiveBodyChunk(std::string_view chunk) override { heard_->body.append(chunk); }
  void OnComplete(int net_error) override { heard_->completion = net_error; }

 private:
  Heard* const heard_;
};

class SchemeHandlerRespondTest : public v8_helpers::testing::V8Test {
 protected:
  // The answer `answer_script` evaluates to, for a request of `url` with `range` (none: no Range
  // header), given to a handler of `kind`.
  Heard Answer(SchemeHandlerKind kind,
               std::string_view answer_script,
               std::string url = "app://bundle/page",
               std::optional<std::string> range = std::nullopt) {
    // Keeps the handles of the evaluated answer alive until SchemeHandlerRespond() has read them.
    v8::HandleScope scope(isolate());
    content::ResourceRequest request;
    request.url = url::Url(url);
    if (range)
      request.headers["Range"] = *range;
    // The client points at this local, so the helper fits answers that complete before
    // SchemeHandlerRespond() returns. No run loop is turned here; an answer that finishes in a
    // later task would need a record owned by the test.
    Heard heard;
    // Left empty for an empty script, which stands for respond() called with no argument; a script
    // of "undefined" would be a value instead.
    v8::MaybeLocal<v8::Value> answer;
    if (!answer_script.empty())
      answer = RunScript(answer_script);
    SchemeHandlerRespond(isolate(), kind, /*session=*/nullptr, request,
                         std::make_unique<RecordingClient>(&heard), answer);
    return heard;
  }
};

TEST_F(SchemeHandlerRespondTest, EachKindTakesItsOwnAnswers) {
  using Kind = SchemeHandlerKind;
  // The failure code depends on the shape: a bare string given to a kBuffer handler is
  // ERR_NOT_IMPLEMENTED, while an object whose data has the wrong type is ERR_FAILED. With kAny,
  // data wins over url, and null or undefined data is an empty body that completes with net::OK.
  // An error of 0 is still an error answer: it completes with net::OK and its data is ignored. The
  // bytes 104, 105 are "hi" in ASCII.
  const struct {
    Kind kind;
    const char* answer;
    int completion;
    const char* body;
  } cases[] = {
      {Kind::kString, "'<p>hi</p>'", net::OK, "<p>hi</p>"},
      {Kind::kString, "({data: 'text'})", net::OK, "text"},
      {Kind::kString, "({})", net::ERR_FAILED, ""},
      {Kind::kBuffer, "'<p>hi</p>'", net::ERR_NOT_IMPLEMENTED, ""},
      {Kind::kBuffer, "new Uint8Array([104, 105])", net::OK, "hi"},
      {Kind::kBuffer, "({data: new Uint8Array([111, 107])})", net::OK, "ok"},
      {Kind::kBuffer, "({data: 'text'})", net::ERR_FAILED, ""},
      {Kind::kStream, "({})", net::ERR_FAILED, ""},
      {Kind::kStream, "({data: null})", net::OK, ""},
      {Kind::kAny, "({})", net::ERR_FAILED, ""},
      {Kind::kAny, "null", net::OK, ""},
      {Kind::kAny, "({data: undefined})", net::OK, ""},
      {Kind::kAny, "({data: 'text', url: 'https://a.example/'})", net::OK, "text"},
      {Kind::kAny, "42", net::ERR_FAILED, ""},
      {Kind::kUrl, "({url: 'not a url'})", net::ERR_FAILED, ""},
      {Kind::kString, "({error: -6})", net::ERR_FILE_NOT_FOUND, ""},
      {Kind::kString, "({error: 0, data: 'ignored'})", net::OK, ""},
      {Kind::kAny, "", net::ERR_NOT_IMPLEMENTED, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const Heard heard = Answer(c.kind, c.answer);
    // Guards the dereference below; a failure here leaves the test, so the later cases do not run.
    ASSERT_TRUE(heard.completion.has_value());
    EXPECT_EQ(*heard.completion, c.completion);
    EXPECT_EQ(heard.body, c.body);
  }
}

TEST_F(SchemeHandlerRespondTest, TheHeadComesFromTheAnswer) {
  Heard plain = Answer(SchemeHandlerKind::kString, "'x'");
  ASSERT_TRUE(plain.head);
  EXPECT_EQ(plain.head->http_status, 200);
  EXPECT_EQ(plain.head->status_text, "OK");
  EXPECT_EQ(plain.head->mime_type, "text/html");
  EXPECT_EQ(plain.head->charset, "utf-8");
  EXPECT_EQ(plain.Header("Access-Control-Allow-Origin"), "*");

  // 299 has no standard reason phrase, hence the empty status text. The 3 in the list is skipped
  // and the strings are joined to "a, b"; X-Number has no string at all, so the header is left
  // out.
  Heard typed = Answer(SchemeHandlerKind::kString,
                       "({statusCode: 299, mimeType: 'text/plain', data: 'x',"
                       "  headers: {'X-Many': ['a', 'b', 3], 'X-Number': 5}})");
  EXPECT_EQ(typed.head->http_status, 299);
  EXPECT_EQ(typed.head->status_text, "");
  EXPECT_EQ(typed.head->mime_type, "text/plain");
  EXPECT_EQ(typed.Header("content-type"), "text/plain");
  EXPECT_EQ(typed.Header("X-Many"), "a, b");
  EXPECT_EQ(typed.Header("X-Number"), "(none)");

  // A status of 1.5 is no integer and falls back to 200. The content-type header beats mimeType
  // and is split into type and charset, with UTF-16 lowered to utf-16.
  Heard overridden = Answer(SchemeHandlerKind::kString,
                            "({mimeType: 'text/plain', statusCode: 1.5, data: 'x',"
                            "  headers: {'Content-Type': 'application/json; charset=UTF-16'}})");
  EXPECT_EQ(overridden.head->http_status, 200);
  EXPECT_EQ(overridden.head->mime_type, "application/json");
  EXPECT_EQ(overridden.head->charset, "utf-16");
  EXPECT_EQ(overridden.Header("content-type"), "(none)");
}

// No header line can be smuggled in through a name or a value.
TEST_F(SchemeHandlerRespondTest, HeadersThatNoResponseMayCarryFailTheRequest) {
  // The doubled backslashes leave the escapes for the script to decode. For the NUL this matters
  // twice: a real one in the C++ literal would end the const char* early.
  for (const char* headers : {"{'X-A': 'one\\r\\nSet-Cookie: a=1'}", "{'X-A': ['fine', 'bad\\n']}",
                              "{'X A': 'x'}", "{'X-A\\r\\nB': 'x'}", "{'X-A': 'nul\\u0000'}"}) {
    SCOPED_TRACE(headers);
    const Heard heard =
        Answer(SchemeHandlerKind::kString, std::string("({data: 'x', headers: ") + headers + "})");
    // The headers are checked before anything is sent, so the client hears the error without a
    // head.
    EXPECT_FALSE(heard.head);
    EXPECT_EQ(heard.completion, net::ERR_INVALID_RESPONSE);
  }
}

TEST_F(SchemeHandlerRespondTest, ARedirectAnswersNothingElse) {
  // The last segment of /a/page is dropped to give /a/, and ".." climbs to the root, so "../other"
  // becomes /other.
  const Heard moved = Answer(SchemeHandlerKind::kString,
                             "({statusCode: 302, headers: {Location: '../other'}, data: 'body'})",
                             "app://bundle/a/page");
  ASSERT_TRUE(moved.head);
  EXPECT_EQ(moved.head->redirect_url.href(), "app://bundle/other");
  EXPECT_EQ(moved.body, "");
  EXPECT_EQ(moved.completion, net::OK);
  // Without a location there is nowhere to redirect to, so a 302 is delivered as an ordinary
  // answer with its body.
  const Heard unmoved = Answer(SchemeHandlerKind::kString, "({statusCode: 302, data: 'body'})");
  EXPECT_FALSE(unmoved.head->redirect_url.is_valid());
  EXPECT_EQ(unmoved.body, "body");
}

TEST_F(SchemeHandlerRespondTest, ARangeOfAWholeBody) {
  // The body has 10 bytes, offsets 0 to 9. "-2" means the last two, 8-9; an end of 100 is clipped
  // to 9; a start of 10 is already outside. Several ranges at once and units other than bytes are
  // refused with 416 as well.
  const struct {
    const char* range;
    int status;
    const char* content_range;
    const char* body;
  } cases[] = {
      {"bytes=2-4", 206, "bytes 2-4/10", "234"}, {"bytes=7-", 206, "bytes 7-9/10", "789"},
      {"bytes=-2", 206, "bytes 8-9/10", "89"},   {"bytes=5-100", 206, "bytes 5-9/10", "56789"},
      {"bytes=10-", 416, "bytes */10", ""},      {"bytes=0-1,4-5", 416, "bytes */10", ""},
      {"pages=1", 416, "bytes */10", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    const Heard heard =
        Answer(SchemeHandlerKind::kString, "'0123456789'", "app://bundle/page", c.range);
    ASSERT_TRUE(heard.head);
    EXPECT_EQ(heard.head->http_status, c.status);
    EXPECT_EQ(heard.Header("Content-Range"), c.content_range);
    EXPECT_EQ(heard.body, c.body);
    // A refused range is told by the status alone: the request itself still completes with
    // net::OK.
    EXPECT_EQ(heard.completion, net::OK);
  }
}

TEST_F(SchemeHandlerRespondTest, AFileAnswerServesTheFileWithTheAnswersHeaders) {
  v8::HandleScope scope(isolate());
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  // The space and the '#' are there on purpose: unescaped in a file URL, the '#' would start a
  // fragment and cut the name to "clip ".
  const base::FilePath file = dir.GetPath().Append("clip #1.txt");
  ASSERT_TRUE(base::WriteFile(file, "abcdefghij"));
  // Passing the path as a global avoids quoting it inside script text.
  SetGlobal("filePath", v8_helpers::StringToV8(isolate(), file.value()));
  const Heard whole = Answer(SchemeHandlerKind::kFile, "({path: filePath, headers: {'X-A': '1'}})");
  EXPECT_EQ(whole.body, "abcdefghij");
  EXPECT_EQ(whole.Header("X-A"), "1");
  // The answer names no mimeType, and the type follows the .txt file rather than the text/html
  // default.
  EXPECT_EQ(whole.head->mime_type, "text/plain");
  // A bare string is the path for this kind; "bytes=-3" of the ten letters is "hij".
  const Heard ranged = Answer(SchemeHandlerKind::kFile, "filePath", "app://b/clip", "bytes=-3");
  EXPECT_EQ(ranged.head->http_status, 206);
  EXPECT_EQ(ranged.body, "hij");
  const Heard missing = Answer(SchemeHandlerKind::kFile, "filePath + '.gone'");
  EXPECT_EQ(missing.completion, net::ERR_FILE_NOT_FOUND);
  EXPECT_EQ(net::FilePathToFileURL(file), "file://" + dir.GetPath().value() + "/clip%20%231.txt");
}

// A handler that never answers, or answers after its requester went: the request ends when the
// requester goes, and the late answer reaches nobody. One that answers twice: the first counts.
TEST_F(SchemeHandlerRespondTest, AnswersComeOnceAndNotAfterTheRequesterWent) {
  v8::HandleScope scope(isolate());
  SchemeHandler handler;
  // The arrow function is the script's last expression and so the value RunScript() gives. Respond
  // functions that are not called at once are kept in `pending`, where the test can reach them
  // later.
  ASSERT_TRUE(SchemeHandlerFromFunction(
      isolate(),
      RunScript("globalThis.pending = [];"
                "(request, respond) => {"
                "  if (request.url.endsWith('/twice')) { respond('first'); respond('second'); }"
                "  else pending.push(respond);"
                "}"),
      SchemeHandlerKind::kString, /*session=*/nullptr, &handler));
  // Returns the canceler the request carries, through which the test plays the requester that goes
  // away.
  const auto start = [&](const std::string& url, Heard* heard) {
    content::ResourceRequest request;
    request.url = url::Url(url);
    request.canceler = std::make_shared<net::TransactionCanceler>();
    handler.Run(request, std::make_unique<RecordingClient>(heard));
    return request.canceler;
  };
  Heard twice;
  start("app://x/twice", &twice);
  // Had the second answer got through, the appended body would read "firstsecond".
  EXPECT_EQ(twice.body, "first");
  EXPECT_EQ(twice.completion, net::OK);

  Heard abandoned;
  const std::shared_ptr<net::TransactionCanceler> canceler = start("app://x/never", &abandoned);
  // Runs whatever tasks are queued, so that the missing completion means waiting and not merely
  // work that had no turn yet.
  RunUntilIdle();
  EXPECT_FALSE(abandoned.completion) << "a request waits while its requester does";
  canceler->Cancel();
  RunUntilIdle();
  EXPECT_EQ(abandoned.completion, net::ERR_ABORTED);
  EXPECT_FALSE(abandoned.head);
  // The first pending function belongs to the cancelled request, since '/twice' never pushed one.
  RunScript("pending[0]('too late')");
  EXPECT_EQ(abandoned.body, "");
}

}  // namespace
}  // namespace brindlex
