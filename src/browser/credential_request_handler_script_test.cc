/*
 * Runs real CredentialRequestHandler objects against script listeners and checks what reaches the
 * engine's callback. ScriptContentsObject stands in for the page's contents object and calls the
 * script's global onLogin, while Challenge makes a handler whose callback appends to answers_. The
 * handler emits from a posted task, so a test calls Challenge and then RunUntilIdle before it
 * looks at the outcome. A DropFlag bound into the callback shows when that callback is destroyed,
 * which together with an empty answers_ means a cancelled request.
 */
#include "src/browser/credential_request_handler.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/utf_string_conversions.h"
#include "engine/content/browser_context.h"
#include "engine/content/page_contents.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/browser/contents_object.h"

namespace brindlex {
namespace {

class TestBrowserContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsInMemory() override { return true; }
};

// The page's contents object: hands the login event to the script's global onLogin(details,
// authInfo, callback), whose true result stands for a prevented default. Without that global the
// page has no listener.
class ScriptContentsObject : public ContentsObject {
 public:
  explicit ScriptContentsObject(v8::Isolate* isolate) : isolate_(isolate) {}
  void EmitFirstLayout(content::FrameHost* frame) override {}
  void UpdateDraggableRegions(content::FrameHost* frame,
                              std::vector<DraggableRegion> regions) override {}
  void SetTemporaryZoom(double level) override {}
  // Replies at once, so that the callback is not left unrun.
  void GetZoomLevel(ZoomLevelReply reply) override { std::move(reply).Run(0); }
  bool EmitWithScriptArguments(std::string_view event_name,
                               ScriptArgumentsBuilder make_arguments) override {
    // Recorded before the listener lookup, so `emitted` also counts events that no listener
    // receives.
    emitted.push_back(std::string(event_name));
    v8::HandleScope scope(isolate_);
    v8::Local<v8::Context> context = isolate_->GetCurrentContext();
    v8::Local<v8::Value> listener;
    // A missing global reads as undefined and fails the function test. The builder is then never
    // run, so no answer function exists, and the false result makes the handler answer without
    // credentials.
    if (!context->Global()
             ->Get(context, v8::String::NewFromUtf8Literal(isolate_, "onLogin"))
             .ToLocal(&listener) ||
        !listener->IsFunction()) {
      return false;
    }
    std::vector<v8::Local<v8::Value>> arguments = std::move(make_arguments).Run(isolate_);
    v8::Local<v8::Value> result;
    // A listener that throws gives an empty result, which counts as not prevented.
    if (!listener.As<v8::Function>()
             ->Call(context, context->Global(), static_cast<int>(arguments.size()),
                    arguments.data())
             .ToLocal(&result)) {
      return false;
    }
    // Only the value true prevents the default; a listener that returns nothing yields undefined
    // and does not.
    return result->IsTrue();
  }

  std::vector<std::string> emitted;

 private:
  v8::Isolate* const isolate_;
};

using Answer = std::optional<net::AuthCredentials>;

class CredentialRequestHandlerTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    page_ = content::PageContents::Create(content::PageContents::CreateParams(&context_));
    contents_object_ = std::make_unique<ScriptContentsObject>(isolate());
    // The fixture keeps ownership of the contents object, so TearDown detaches it before it is
    // destroyed.
    ContentsObjectAttach(page_.get(), contents_object_.get());
  }
  void TearDown() override {
    // The handler goes first, since it observes the page and its callback points into this
    // fixture. The detach needs both the page and the contents object alive, and tasks still
    // queued are run before the V8 environment goes down.
    handler_.reset();
    ContentsObjectDetach(page_.get(), contents_object_.get());
    page_.reset();
    RunUntilIdle();
    V8Test::TearDown();
  }

  // Starts a request for `url` on the page; answers land in answers_.
  void Challenge(bool first_attempt = true) {
    net::AuthChallengeInfo challenge;
    challenge.is_proxy = false;
    challenge.challenger_host = "intranet.example";
    challenge.challenger_port = 443;
    challenge.scheme = "basic";
    challenge.realm = "Staff";
    auto headers = std::make_shared<net::HttpResponseHeaders>(401, "Unauthorized");
    headers->AddHeader("WWW-Authenticate", "Basic realm=\"Staff\"");
    // The new handler exists before the old one is destroyed. An old callback still unrun then
    // sets answer_dropped_ after the new DropFlag has cleared it, so the flag is only meaningful
    // in a test with one Challenge.
    handler_ = std::make_unique<CredentialRequestHandler>(
        challenge, page_.get(), /*is_main_frame=*/true, url::Url("https://intranet.example/a"),
        std::move(headers), first_attempt,
        base::BindOnce([](std::vector<Answer>* answers, const std::unique_ptr<DropFlag>&,
                          const Answer& answer) { answers->push_back(answer); },
                       &answers_, std::make_unique<DropFlag>(&answer_dropped_)));
  }

  // Set when the engine's answer callback is destroyed, run or not.
  struct DropFlag {
    // Clearing the flag here ties it to the callback being made; the destructor sets it whether or
    // not that callback ran.
    explicit DropFlag(bool* dropped) : dropped(dropped) { *dropped = false; }
    ~DropFlag() { *dropped = true; }
    bool* dropped;
  };

  // Keeps an answer without credentials ("none") apart from one with two empty texts (":").
  static std::string Text(const Answer& answer) {
    if (!answer)
      return "none";
    return base::UTF16ToUTF8(answer->username) + ":" + base::UTF16ToUTF8(answer->password);
  }

  TestBrowserContext context_;
  std::unique_ptr<content::PageContents> page_;
  std::unique_ptr<ScriptContentsObject> contents_object_;
  std::unique_ptr<CredentialRequestHandler> handler_;
  std::vector<Answer> answers_;
  bool answer_dropped_ = false;
};

TEST_F(CredentialRequestHandlerTest, ListenerSeesTheRequestAndTheChallenge) {
  RunScript(R"(
    globalThis.onLogin = (details, authInfo, callback) => {
      globalThis.seen = JSON.stringify([details, authInfo]);
      callback('ann', 's3cret');
      return true;
    };)");
  Challenge();
  EXPECT_TRUE(contents_object_->emitted.empty()) << "never inside the engine's call";
  RunUntilIdle();
  EXPECT_EQ(contents_object_->emitted, std::vector<std::string>{"login"});
  // Key order is part of the check, as JSON.stringify prints these keys in the order they were
  // set. The header added as WWW-Authenticate is expected in lower case, with a list of values.
  EXPECT_EQ(RunScriptToString("seen"),
            R"([{"url":"https://intranet.example/a","isMainFrame":true,"firstAuthAttempt":true,)"
            R"("responseHeaders":{"www-authenticate":["Basic realm=\"Staff\""]}},)"
            R"({"isProxy":false,"scheme":"basic","host":"intranet.example","port":443,)"
            R"("realm":"Staff"}])");
  // Stops the test here when there is no answer, since the next line reads the first element.
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(Text(answers_[0]), "ann:s3cret");
}

TEST_F(CredentialRequestHandlerTest, AnswersByListenerBehaviour) {
  struct Case {
    const char* name;
    // The listener's body; null: no listener.
    const char* listener;
    // Run after the event, when the listener kept the callback in `kept`.
    const char* later;
    // The whole list of answers: {} means the request still waits, {"none"} one answer without
    // credentials. In "twice" the first call consumes the engine's callback and the second finds
    // none, leaving just "a:b". In "unprevented_after_answer" the handler's own answer without
    // credentials comes too late in the same way.
    std::vector<std::string> expected;
  } cases[] = {
      {"no_listener", nullptr, nullptr, {"none"}},
      {"not_prevented", "return false;", nullptr, {"none"}},
      {"prevented_waits", "globalThis.kept = callback; return true;", nullptr, {}},
      {"later_answer", "globalThis.kept = callback; return true;", "kept('a', 'b')", {"a:b"}},
      {"user_name_only", "callback('ann'); return true;", nullptr, {"none"}},
      {"not_texts", "callback('ann', 42); return true;", nullptr, {"none"}},
      {"empty_texts_are_texts", "callback('', ''); return true;", nullptr, {":"}},
      {"twice", "callback('a', 'b'); callback('c', 'd'); return true;", nullptr, {"a:b"}},
      {"unprevented_after_answer", "callback('a', 'b'); return false;", nullptr, {"a:b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers_.clear();
    if (c.listener) {
      RunScript(std::string("globalThis.onLogin = (details, authInfo, callback) => {") +
                c.listener + "};");
    } else {
      // Globals last from one case to the next, so a case without a listener must remove the
      // former one.
      RunScript("delete globalThis.onLogin;");
    }
    // Replaces the previous case's handler. The one "prevented_waits" left unanswered is destroyed
    // with its callback unrun, so it adds nothing to answers_.
    Challenge();
    RunUntilIdle();
    if (c.later)
      RunScript(c.later);
    std::vector<std::string> texts;
    for (const Answer& answer : answers_)
      texts.push_back(Text(answer));
    EXPECT_EQ(texts, c.expected);
  }
}

// A listener that takes the question and lets the callback go: the engine's answer is dropped
// unrun, which cancels the request, rather than left waiting for a call that cannot come.
TEST_F(CredentialRequestHandlerTest, ACallbackLetGoUnansweredCancelsTheRequest) {
  RunScript(
      "globalThis.onLogin = (d, a, callback) => { globalThis.kept = callback; return true; };");
  Challenge();
  RunUntilIdle();
  // The script still holds the function in `kept`, so the end of the emission alone must not
  // cancel the request.
  EXPECT_FALSE(answer_dropped_);
  RunScript("delete globalThis.kept;");
  // Deleting the global only makes the function unreachable; the guard in its bound state runs
  // once the function is collected.
  CollectAllGarbage();
  EXPECT_TRUE(answer_dropped_);
  // The drop flag is also set after a normal run, so the empty list is what proves the callback
  // never ran.
  EXPECT_TRUE(answers_.empty());
}

TEST_F(CredentialRequestHandlerTest, RepeatedChallengeIsNotTheFirstAttempt) {
  RunScript(
      R"(globalThis.onLogin = (details) => { globalThis.first = details.firstAuthAttempt; };)");
  // This listener returns undefined, so the request also goes on without credentials; only the
  // reported flag matters here.
  Challenge(/*first_attempt=*/false);
  RunUntilIdle();
  EXPECT_EQ(RunScriptToString("first"), "false");
}

TEST_F(CredentialRequestHandlerTest, PageWithoutContentsObjectGetsNoCredentials) {
  ContentsObjectDetach(page_.get(), contents_object_.get());
  Challenge();
  RunUntilIdle();
  EXPECT_TRUE(contents_object_->emitted.empty());
  ASSERT_EQ(answers_.size(), 1u);
  // There is one answer, and it holds no credentials.
  EXPECT_FALSE(answers_[0]);
}

TEST_F(CredentialRequestHandlerTest, FinishedRequestIgnoresTheScript) {
  RunScript(
      "globalThis.onLogin = (d, a, callback) => { globalThis.kept = callback; return true; };");
  Challenge();
  RunUntilIdle();
  // Stands for the engine ending the request. `kept` survives in script, but its weak pointer to
  // the handler is now null.
  handler_.reset();
  RunScript("kept('late', 'answer')");
  EXPECT_TRUE(answers_.empty());

  // Gone before its task ran: nothing is emitted at all.
  contents_object_->emitted.clear();
  Challenge();
  // The emission is still queued here; its weak pointer is dead by the time RunUntilIdle reaches
  // it.
  handler_.reset();
  RunUntilIdle();
  EXPECT_TRUE(contents_object_->emitted.empty());
  EXPECT_TRUE(answers_.empty());
}

}  // namespace
}  // namespace brindlex
