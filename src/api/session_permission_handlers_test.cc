/*
 * Runs short script handlers through the converters and a real arbiter, and compares the answers
 * that come back. A test turns script source into a handler, puts it on the fixture's arbiter,
 * then asks the arbiter for a permission, device, USB class or pairing decision. What the script
 * saw or kept travels back through properties of globalThis, which later lines read as text.
 * Answers may arrive after the asking call has returned, so the request and pairing helpers keep
 * them in shared storage that the native callbacks also hold.
 */
#include "src/api/session_permission_handlers.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/json_writer.h"
#include "engine/content/frame_host.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/bindings/event_emitter.h"
#include "src/browser/granted_device_store.h"

namespace brindlex {
namespace {

using content::PermissionStatus;
using content::PermissionType;

// The handlers on the arbiter hold script functions, and the frame's address is passed into
// requests, so both are members that TearDown can release at a chosen moment.
class SessionPermissionHandlersTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    // The null arguments leave the frame without a contents object, which is why the details test
    // expects the handler to see null first.
    frame_ = std::make_unique<content::FrameHost>(nullptr, nullptr, content::GlobalFrameId{4, 2});
    url::Url url("https://example.com/page");
    frame_->SetLastCommitted(url, url.GetOrigin());
  }
  void TearDown() override {
    // The arbiter goes first, because its handlers hold script functions that have to be released
    // while the V8 environment still stands.
    arbiter_.reset();
    frame_.reset();
    V8Test::TearDown();
  }

  void SetRequestHandler(const char* source) {
    // The scope covers only the local handle to the function; the handler made from it has to keep
    // the function alive itself after this returns.
    v8::HandleScope scope(isolate());
    arbiter_->SetRequestHandler(
        RequestHandlerFromScript(isolate(), RunScript(source).As<v8::Function>()));
  }
  // The answers of a pairing prompt, as JSON; kept beyond the prompt, since a callback the
  // handler keeps may answer at any later time.
  std::shared_ptr<std::vector<std::string>> AskPairing(const base::Value::Dict& details) {
    // Shared between the caller and the bound callback, so an answer given after this function has
    // returned still has a vector to land in.
    auto answers = std::make_shared<std::vector<std::string>>();
    arbiter_->AskBluetoothPairing(
        details, frame_->GetGlobalId(),
        base::BindOnce(
            [](const std::shared_ptr<std::vector<std::string>>& answers, base::Value::Dict answer) {
              // One entry per answer, so a second answer would show up as an extra string instead
              // of overwriting the first.
              answers->push_back(*base::JSONWriter::WriteJson(base::Value(std::move(answer))));
            },
            answers));
    return answers;
  }
  // Returns what is known when the arbiter's call returns: the status if the handler answered at
  // once, nullopt if it kept the callback. A later answer changes the shared entry in results_,
  // not the copy returned here.
  std::optional<PermissionStatus> Request(PermissionType kind) {
    auto result = std::make_shared<std::optional<PermissionStatus>>();
    arbiter_->RequestPermission(kind, frame_.get(), frame_->GetLastCommittedURL(), false, {},
                                [result](PermissionStatus status) { *result = status; });
    // Entries stand in request order, so results_[0] is the first request of a test and back() the
    // latest.
    results_.push_back(result);
    return *result;
  }

  // Declared before the arbiter, which is given its address, so that it is built first and
  // destroyed last.
  GrantedDeviceStore devices_;
  std::unique_ptr<PermissionArbiter> arbiter_ = std::make_unique<PermissionArbiter>(&devices_);
  std::unique_ptr<content::FrameHost> frame_;
  std::vector<std::shared_ptr<std::optional<PermissionStatus>>> results_;
};

// The cases run in order on one arbiter and share globalThis. The case that keeps its callback has
// to stay last, because the lines after the loop take results_.back() to be its request.
TEST_F(SessionPermissionHandlersTest, RequestHandlerAnswers) {
  struct Case {
    const char* handler;
    std::optional<PermissionStatus> expected;
  } cases[] = {
      {"(c, p, cb) => cb(true)", PermissionStatus::kGranted},
      {"(c, p, cb) => cb(false)", PermissionStatus::kDenied},
      {"(c, p, cb) => { throw new Error('boom'); }", PermissionStatus::kDenied},
      // A verdict that is not a boolean denies, and the handler hears why.
      {"(c, p, cb) => { try { cb('yes'); } catch (e) { globalThis.thrown = e.name; } }",
       PermissionStatus::kDenied},
      {"(c, p, cb) => { globalThis.later = cb; }", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    SetRequestHandler(c.handler);
    // Comparing optionals lets one line cover both outcomes: nullopt means that the handler has
    // not answered yet, which differs from kDenied.
    EXPECT_EQ(Request(PermissionType::kNotifications), c.expected);
  }
  v8::HandleScope scope(isolate());
  EXPECT_EQ(RunScriptToString("thrown"), "TypeError");
  // The one left waiting answers later, once.
  RunScript("later(true); later(false);");
  // The first call decides: later(true) grants, and later(false) leaves that as it is.
  EXPECT_EQ(*results_.back(), PermissionStatus::kGranted);
}

TEST_F(SessionPermissionHandlersTest, TheHandlerSeesThePermissionAndTheDetails) {
  // String(c) is needed because join() writes a null element as empty text; without it the result
  // would begin with a comma instead of "null".
  SetRequestHandler(
      "(c, p, cb, d) => { globalThis.seen = [String(c), p, d.requestingUrl, d.isMainFrame]; "
      "cb(true); }");
  Request(PermissionType::kAudioCapture);
  v8::HandleScope scope(isolate());
  EXPECT_EQ(RunScriptToString("seen.join()"), "null,media,https://example.com/page,true");
  SetRequestHandler("(c, p, cb) => { globalThis.kind = p; cb(true); }");
  // The handler overwrites globalThis.kind on every request, so a pass reads its own name. The
  // last pair casts a bare number to the enum to reach the "unknown" name.
  for (auto [kind, name] : {std::pair{PermissionType::kOpenExternal, "openExternal"},
                            std::pair{PermissionType::kKeyboardLock, "keyboardLock"},
                            std::pair{static_cast<PermissionType>(42), "unknown"}}) {
    Request(kind);
    EXPECT_EQ(RunScriptToString("kind"), name);
  }
}

// The values 'true' and 1 are truthy in script but must not grant; only the boolean true does. The
// last case grants only if the name, origin and media type all reach the handler as expected.
TEST_F(SessionPermissionHandlersTest, CheckHandlerGrantsOnlyOnTrue) {
  struct Case {
    const char* handler;
    bool granted;
  } cases[] = {
      {"() => true", true},
      {"() => 'true'", false},
      {"() => 1", false},
      {"() => { throw new Error('boom'); }", false},
      {"(c, p, origin, d) => p === 'media' && origin === 'https://example.com' && "
       "d.mediaType === 'video'",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    v8::HandleScope scope(isolate());
    arbiter_->SetCheckHandler(
        CheckHandlerFromScript(isolate(), RunScript(c.handler).As<v8::Function>()));
    // The details argument is empty here, so the mediaType 'video' that the last handler looks for
    // has to come from the kind, kVideoCapture.
    EXPECT_EQ(arbiter_->CheckPermissionWithDetails(PermissionType::kVideoCapture, frame_.get(),
                                                   frame_->GetLastCommittedURL(), {}),
              c.granted);
  }
}

}  // namespace
}  // namespace brindlex

namespace brindlex {
namespace {

TEST_F(SessionPermissionHandlersTest, DeviceHandlerDecidesFromTheDetails) {
  v8::HandleScope scope(isolate());
  arbiter_->SetDeviceCheckHandler(DeviceCheckHandlerFromScript(
      isolate(), RunScript("(d) => { globalThis.seen = JSON.stringify(d); "
                           "return d.device.serialNumber === 'ok'; }")
                     .As<v8::Function>()));
  // Port 443 is the default for https, so the origin's text is expected without a port.
  const url::Origin origin("https", "pads.example", 443);
  base::Value::Dict device;
  device.Set("vendorId", 4660);
  device.Set("serialNumber", "ok");
  EXPECT_TRUE(arbiter_->CheckDevicePermission(PermissionType::kHid, origin, device));
  // The device's keys are expected in alphabetical order, serialNumber before vendorId, although
  // they were set the other way round.
  EXPECT_EQ(RunScriptToString("seen"), R"({"deviceType":"hid","origin":"https://pads.example",)"
                                       R"("device":{"serialNumber":"ok","vendorId":4660}})");
  // Only the serial number changes and the handler stays, so the refusal comes from the script's
  // own comparison.
  device.Set("serialNumber", "other");
  EXPECT_FALSE(arbiter_->CheckDevicePermission(PermissionType::kHid, origin, device));

  arbiter_->SetDeviceCheckHandler(DeviceCheckHandlerFromScript(
      isolate(), RunScript("() => { throw new Error('no'); }").As<v8::Function>()));
  EXPECT_FALSE(arbiter_->CheckDevicePermission(PermissionType::kHid, origin, device));
}

// An empty array is a valid answer that protects nothing, while a string or a throw counts as
// failure and keeps both classes. With {0x01, 0x03}, filtering out 'audio' leaves ['hid'], which
// comes back as {0x03}.
TEST_F(SessionPermissionHandlersTest, UsbClassHandlerKeepsWhatItReturns) {
  const std::vector<uint8_t> all = {0x01, 0x03};  // audio, HID
  struct Case {
    const char* handler;
    std::vector<uint8_t> kept;
  } cases[] = {
      {"(d) => []", {}},
      {"(d) => d.protectedClasses.filter((name) => name !== 'audio')", {0x03}},
      {"(d) => ['no-such-class', 'hid']", {0x03}},
      // A handler that fails in any way leaves everything protected.
      {"(d) => 'audio'", all},
      {"() => { throw new Error('no'); }", all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    v8::HandleScope scope(isolate());
    arbiter_->SetUsbClassHandler(
        UsbClassHandlerFromScript(isolate(), RunScript(c.handler).As<v8::Function>()));
    EXPECT_EQ(arbiter_->CheckProtectedUsbClasses(all), c.kept);
  }
}

TEST_F(SessionPermissionHandlersTest, PairingHandlerAnswersOnce) {
  struct Case {
    const char* handler;
    // Script to run once the prompt has been made, or null for none.
    const char* later;
    std::vector<std::string> answers;  // JSON of each answer
  } cases[] = {
      {"(d, cb) => cb({confirmed: d.pairingKind === 'confirm'})",
       nullptr,
       {R"({"confirmed":true})"}},
      {"(d, cb) => { try { cb(true); } catch (e) { globalThis.thrown = e.message; } }",
       nullptr,
       {R"({"confirmed":false})"}},
      {"() => { throw new Error('no'); }", nullptr, {R"({"confirmed":false})"}},
      {"(d, cb) => { globalThis.later = cb; }", nullptr, {}},
      {"(d, cb) => { globalThis.later = cb; }",
       "later({confirmed: true, pin: '1234'}); later({})",
       {R"({"confirmed":true,"pin":"1234"})"}},
  };
  // The fifth case overwrites the callback that the fourth kept. If that one is collected later,
  // its refusal goes to the fourth case's own vector, which has already been compared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    v8::HandleScope scope(isolate());
    arbiter_->SetPairingHandler(
        PairingHandlerFromScript(isolate(), RunScript(c.handler).As<v8::Function>()));
    base::Value::Dict details;
    // The first case's handler compares this value, which gives {confirmed: true}.
    details.Set("pairingKind", "confirm");
    const std::shared_ptr<std::vector<std::string>> answers = AskPairing(details);
    if (c.later)
      RunScript(c.later);
    EXPECT_EQ(*answers, c.answers);
  }
  v8::HandleScope scope(isolate());
  // Set by the second case, whose answer was the boolean true and not an object.
  EXPECT_EQ(RunScriptToString("thrown"), kPairingResponseError);
}

// A callback the handler lets go unanswered still answers once it is collected: the request is
// denied and the pairing refused; an answer given before it went stands.
TEST_F(SessionPermissionHandlersTest, ACallbackLetGoUnansweredRefuses) {
  v8::HandleScope scope(isolate());
  SetRequestHandler("(c, p, cb) => { globalThis.kept = cb; }");
  EXPECT_EQ(Request(PermissionType::kNotifications), std::nullopt);
  // The handler stores this request's callback over the first one, so from here no script variable
  // refers to the first.
  EXPECT_EQ(Request(PermissionType::kGeolocation), std::nullopt);
  // The second request is answered; then both callbacks go.
  RunScript("kept(true); delete globalThis.kept;");
  EXPECT_EQ(*results_[1], PermissionStatus::kGranted);
  EXPECT_EQ(*results_[0], std::nullopt);
  // Deleting the variable answers nothing by itself; the denial of the first request comes with
  // the collection.
  CollectAllGarbage();
  EXPECT_EQ(*results_[0], PermissionStatus::kDenied);
  EXPECT_EQ(*results_[1], PermissionStatus::kGranted);

  arbiter_->SetPairingHandler(PairingHandlerFromScript(
      isolate(), RunScript("(d, cb) => { globalThis.kept = cb; }").As<v8::Function>()));
  const std::shared_ptr<std::vector<std::string>> answers = AskPairing(base::Value::Dict());
  EXPECT_TRUE(answers->empty());
  RunScript("delete globalThis.kept;");
  CollectAllGarbage();
  EXPECT_EQ(*answers, std::vector<std::string>{R"({"confirmed":false})"});
}

// The details' frame is read when the handler reads it: null once the frame has gone, as it may
// have by the time a handler that answers later looks.
TEST_F(SessionPermissionHandlersTest, PairingDetailsReadTheirFrameWhileItLives) {
  v8::HandleScope scope(isolate());
  // Frame objects are event emitters.
  SetEventEmitterPrototype(isolate(), RunScript("(class {}).prototype").As<v8::Object>());
  arbiter_->SetPairingHandler(PairingHandlerFromScript(
      isolate(), RunScript("(d, cb) => { globalThis.details = d; globalThis.answer = cb; }")
                     .As<v8::Function>()));
  base::Value::Dict details;
  details.Set("deviceId", "d1");
  // The answer is not looked at here, so the callback ignores it; the test is about the details
  // object that the script kept.
  arbiter_->AskBluetoothPairing(details, frame_->GetGlobalId(),
                                base::BindOnce([](base::Value::Dict) {}));
  EXPECT_EQ(RunScriptToString("Object.keys(details).join()"), "deviceId,frame");
  // In script typeof null is also "object", so null has to be ruled out first for the result to
  // prove that a frame was returned.
  EXPECT_EQ(RunScriptToString("details.frame === null ? 'null' : typeof details.frame"), "object");
  // Only the native frame goes; the script still holds the same details object, and its next read
  // of frame must give null.
  frame_.reset();
  EXPECT_EQ(RunScriptToString("String(details.frame)"), "null");
  RunScript("answer({confirmed: false})");
}

}  // namespace
}  // namespace brindlex
