/*
 * Drives the application object through a controller, a script context and small fakes that the
 * tests own, and checks the named-path lookup, the jump-list texts and the GPU field collector
 * beside it. The fixture wraps the object as the script global `app`; listeners push what they
 * hear into the global `heard`, and tests call the native side and read `heard` back as JSON.
 * Certificate tests pair recording callbacks with a listener's answers, since the rule that a
 * question is answered exactly once is the point of them. Tests that replace process-wide state,
 * such as the command line, the platform hooks or the resolver configuration, put it back at their
 * end.
 */
#include "src/api/application_object.h"

#include <unistd.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/base_paths.h"
#include "engine/base/command_line.h"
#include "engine/base/feature_list.h"
#include "engine/base/path_service.h"
#include "engine/base/run_loop.h"
#include "engine/content/browser_child_process_observer.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/embedder_paths.h"
#include "engine/content/network_url_loader_factory.h"
#include "engine/content/page_contents.h"
#include "engine/net/client_cert_store.h"
#include "engine/net/net_errors.h"
#include "engine/net/stub_resolver_config.h"
#include "engine/net/testing/test_certificates.h"
#include "engine/net/testing/test_http_server.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "gtest/gtest.h"
#include "src/api/application_gpu.h"
#include "src/api/application_paths.h"
#include "src/api/application_platform.h"
#include "src/api/application_shell.h"
#include "src/api/contents_object_impl.h"
#include "src/api/utility_process_registry.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/structured_clone.h"

namespace brindlex {
namespace {

// Walks the table itself, so an entry added later is covered without a change here, and each one
// has to come back with its own key.
TEST(NamedPathTableTest, EveryNameIsFoundAndNoOther) {
  for (const NamedPath& entry : NamedPathTable()) {
    SCOPED_TRACE(entry.name);
    const std::optional<int> key = NamedPathKey(entry.name);
    // A negative key marks a name that is listed but has no path to look up; the lookup has to
    // treat it like an unknown name instead of handing out the negative number.
    if (entry.key < 0) {
      EXPECT_FALSE(key);
    } else {
      EXPECT_EQ(key, entry.key);
    }
  }
  // Names that sort beside real ones: a prefix, a longer name, another case, nothing.
  for (std::string_view name : {"log", "logsx", "Logs", "", "zzz", "a"})
    EXPECT_FALSE(NamedPathKey(name)) << name;
}

// The codes -1 and 6 sit just outside the known range 0 to 5 and must give an empty text, so a
// lookup that indexes without checking both ends fails here.
TEST(JumpListResultTest, EveryCodeHasItsTextAndNoOtherOne) {
  const struct {
    int32_t code;
    std::string_view text;
  } cases[] = {{0, "ok"},
               {1, "argumentError"},
               {2, "error"},
               {3, "invalidSeparatorError"},
               {4, "fileTypeRegistrationError"},
               {5, "customCategoryAccessDeniedError"},
               {-1, ""},
               {6, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(JumpListResultToScript(c.code), c.text) << c.code;
}

// Two devices in enumeration order, the profile and attribute groups under their keys, and the
// value rules: low 32 bits, no empty texts, infinite spans, binary copies.
struct TwoDeviceInfo {
  void Enumerate(content::GpuInfo::Enumerator* e) const {
    // 2^32 + 5 is 4294967301, which does not fit an int. Its low 32 bits are 5, and that is the
    // value the collector has to store.
    e->AddInt64("big", (int64_t{1} << 32) + 5);
    e->AddString("empty", "");
    // Device groups are the ones that add up: every begin/end pair becomes one more entry of a
    // list, in call order. The decode profile below is opened twice as well, but lives under a
    // single key, where the second group takes the place of the first.
    for (int id : {1, 2}) {
      e->BeginGPUDevice();
      e->AddInt("deviceId", id);
      e->EndGPUDevice();
    }
    e->BeginVideoDecodeAcceleratorSupportedProfile();
    e->AddString("profile", "first");
    e->EndVideoDecodeAcceleratorSupportedProfile();
    e->BeginVideoDecodeAcceleratorSupportedProfile();
    e->AddString("profile", "second");
    e->EndVideoDecodeAcceleratorSupportedProfile();
    // The fields up to the matching end call land in this group's own dictionary and not at the
    // top level, which is why the test looks them up through the group's key.
    e->BeginAuxAttributes();
    e->AddTimeDeltaInSecondsF("forever", base::TimeDelta::Max());
    e->AddTimeDeltaInSecondsF("span", base::TimeDelta::FromMilliseconds(1500));
    e->AddBool("flag", true);
    const uint8_t bytes[] = {1, 2};
    e->AddBinary("bytes", bytes);
    e->EndAuxAttributes();
  }
};

TEST(GpuInfoFieldCollectorTest, GroupsNestAndValuesFollowTheEngineRules) {
  GpuInfoFieldCollector collector;
  // The collector is filled first and emptied once by TakeDictionary(); all the checks below read
  // that one result.
  TwoDeviceInfo().Enumerate(&collector);
  const base::Value::Dict info = collector.TakeDictionary();
  EXPECT_EQ(info.FindInt("big"), 5);
  EXPECT_FALSE(info.contains("empty"));
  const base::Value::List* devices = info.FindList(kGpuDeviceKey);
  ASSERT_TRUE(devices);
  ASSERT_EQ(devices->size(), 2u);
  EXPECT_EQ((*devices)[0].GetDict().FindInt("deviceId"), 1);
  EXPECT_EQ((*devices)[1].GetDict().FindInt("deviceId"), 2);
  const base::Value::Dict* profile = info.FindDict(kVideoDecodeProfileKey);
  ASSERT_TRUE(profile);
  EXPECT_EQ(*profile->FindString("profile"), "second") << "a later group replaces an earlier one";
  const base::Value::Dict* aux = info.FindDict(kAuxAttributesKey);
  ASSERT_TRUE(aux);
  EXPECT_EQ(aux->FindDouble("forever"), std::numeric_limits<double>::infinity());
  // The span comes back in milliseconds: 1500 ms is 1500.0 here and not 1.5, although the
  // enumerator's method is named for seconds.
  EXPECT_EQ(aux->FindDouble("span"), 1500.0);
  EXPECT_EQ(aux->FindBool("flag"), true);
  ASSERT_TRUE(aux->FindBlob("bytes"));
  EXPECT_EQ(*aux->FindBlob("bytes"), (std::vector<uint8_t>{1, 2}));
}

// The application object over a controller of the test's own, with an emitter of a few lines as
// the event-emitter prototype.
class ApplicationObjectTest : public v8_helpers::testing::V8Test {
 protected:
  // The order matters. The emitter prototype has to be set before the wrapper is made, and the
  // controller has to exist before the application object, whose constructor links itself to the
  // controller it finds. Making the wrapper is what turns events on at all, since an object
  // without one emits nothing.
  void SetUp() override {
    V8Test::SetUp();
    // Listeners are kept in a plain `listeners` property on the receiver, keyed by event name.
    // Tests rely on that: they assign `app.listeners[name]` directly to drop or replace the
    // listeners of one event, as the class has no method to remove them.
    SetEventEmitterPrototype(isolate(), RunScript(R"((class {
      on(name, listener) { ((this.listeners ||= {})[name] ||= []).push(listener); }
      emit(name, ...args) { for (const l of (this.listeners || {})[name] || []) l(...args); }
    }).prototype)")
                                            .As<v8::Object>());
    lifecycle_ = std::make_unique<LifecycleController>(LifecycleController::ExitCodeOffer());
    application_ = std::make_unique<ApplicationObject>();
    SetGlobal("app", application_->GetOrCreateWrapper(isolate()));
    // The quit listener also notes whether the lock is held while the event runs, a moment that
    // cannot be observed from outside once the shutdown call has returned.
    RunScript(R"(globalThis.heard = [];
      app.on('second-instance', (event, argv, cwd, data) => heard.push({argv, cwd, data}));
      app.on('quit', (event, code) => heard.push({quit: code, locked: app.hasSingleInstanceLock()}));
    )");
  }

  // The reverse of SetUp(): the object keeps a plain pointer to the controller and a strong handle
  // on its script wrapper, so it goes first, then the controller, and the script environment last.
  void TearDown() override {
    application_.reset();
    lifecycle_.reset();
    V8Test::TearDown();
  }

  // Gives the bytes a later instance would send as its additional data. They are copied into a
  // vector because the message they are read from is a local of this function.
  std::vector<uint8_t> Clone(std::string_view source) {
    StructuredCloneMessage message;
    EXPECT_TRUE(SerializeScriptValue(isolate(), RunScript(source), &message));
    return std::vector<uint8_t>(message.encoded_message.begin(), message.encoded_message.end());
  }

  std::unique_ptr<LifecycleController> lifecycle_;
  std::unique_ptr<ApplicationObject> application_;
};

// Covers the three answers to a delivery: before ready it is accepted but the listener runs from a
// posted task, after ready the listener has run by the time the call returns, and after shutdown
// the delivery is refused with false.
TEST_F(ApplicationObjectTest, ASecondInstanceBeforeReadyWaitsForATaskAfterwardsNot) {
  const std::vector<uint8_t> data = Clone("({nested: {list: [1, 2]}})");
  EXPECT_TRUE(application_->DeliverSecondInstance({"brindlex", "x"}, base::FilePath("/w"), data));
  // Still 0 although the delivery returned true: accepted does not mean handled. The posted task
  // runs in RunUntilIdle() below.
  EXPECT_EQ(RunScriptToString("heard.length"), "0");
  RunUntilIdle();
  EXPECT_EQ(RunScriptToString("JSON.stringify(heard)"),
            R"([{"argv":["brindlex","x"],"cwd":"/w","data":{"nested":{"list":[1,2]}}}])");

  lifecycle_->LifecycleFinishLaunching(base::Value::Dict());
  EXPECT_TRUE(application_->DeliverSecondInstance({"brindlex"}, base::FilePath("/v"), {}));
  // No RunUntilIdle() is needed here, as the application is ready. The empty byte list reaches the
  // listener as undefined, and JSON.stringify leaves such a key out, hence no `data` in the text.
  EXPECT_EQ(RunScriptToString("JSON.stringify(heard[1])"), R"({"argv":["brindlex"],"cwd":"/v"})");

  lifecycle_->LifecycleShutdown();
  EXPECT_FALSE(application_->DeliverSecondInstance({"brindlex"}, base::FilePath("/v"), {}));
}

// The listener sees the lock still held (`locked` is true) and the check after the shutdown sees
// it gone, which together pin the release to the time after the event. The exit code is 0 because
// nothing set another one.
TEST_F(ApplicationObjectTest, QuittingReleasesTheLockAfterTheQuitEvent) {
  // Keeps the test away from the real user data directory for as long as this object is in scope.
  base::ScopedPathOverride user_data(content::DIR_USER_DATA);
  EXPECT_EQ(RunScriptToString("app.requestSingleInstanceLock({a: 1})"), "true");
  EXPECT_EQ(RunScriptToString("app.hasSingleInstanceLock()"), "true");
  lifecycle_->LifecycleShutdown();
  EXPECT_EQ(RunScriptToString("JSON.stringify(heard)"), R"([{"quit":0,"locked":true}])");
  EXPECT_EQ(RunScriptToString("app.hasSingleInstanceLock()"), "false");
}

// Identities whose keys come at once, and a delegate that records every answer.
class TestIdentity : public net::ClientCertIdentity {
 public:
  using net::ClientCertIdentity::ClientCertIdentity;
  // Runs the callback before returning, so a chosen certificate reaches the delegate within the
  // script's answer and tests can check it right away. An empty key object is enough, as only its
  // presence is recorded.
  void AcquirePrivateKey(PrivateKeyCallback callback) override {
    std::move(callback).Run(std::make_shared<net::SSLPrivateKey>());
  }
};

struct ClientCertificateAnswers {
  // The common name of each answer's certificate; "" for none.
  std::vector<std::string> names;
  // Tells whether the latest answer came with a key; every answer overwrites it, while `names`
  // grows by one entry and so shows a second answer by its length.
  bool had_key = false;
};

class RecordingDelegate : public content::ClientCertificateDelegate {
 public:
  // `answers` has to outlive the delegate. A listener's callback can keep the delegate alive until
  // garbage collection, and letting it go unanswered still writes an answer, so tests collect
  // garbage while their `answers` is in scope.
  explicit RecordingDelegate(ClientCertificateAnswers* answers) : answers_(answers) {}
  void ContinueWithCertificate(net::X509CertificateRef certificate,
                               net::SSLPrivateKeyRef key) override {
    answers_->names.push_back(certificate ? certificate->subject().common_name : "");
    answers_->had_key = static_cast<bool>(key);
  }

 private:
  ClientCertificateAnswers* answers_;
};

// One certificate per name for the whole test program (each one made gets a new key).
const std::string& CertificateDer(const std::string& common_name) {
  // The same name must give the same bytes on each call, because tests offer an identity and
  // answer with its certificate in separate calls, and two separately made certificates would not
  // match. The map is never freed and std::map does not move its entries when it grows, so the
  // returned reference stays valid.
  static auto* made = new std::map<std::string, std::string>;
  auto [it, inserted] = made->try_emplace(common_name);
  if (inserted) {
    net::testing::TestCertificateOptions options;
    options.common_name = common_name;
    it->second = net::testing::MakeCertificate(options);
  }
  return it->second;
}

// Keeps the order of `names`, which matters to the tests: without a listener the first identity is
// the one chosen.
net::ClientCertIdentityList Identities(const std::vector<std::string>& names) {
  net::ClientCertIdentityList identities;
  for (const std::string& name : names) {
    identities.push_back(std::make_unique<TestIdentity>(
        net::X509Certificate::CreateFromBytes(CertificateDer(name))));
  }
  return identities;
}

// Goes through the ways a question can end: no listener, an explicit answer, an answer without its
// argument, and a callback that is dropped. Exactly one result is expected in each case, and
// kContinue comes from an explicit `true` and nothing else.
TEST_F(ApplicationObjectTest, ACertificateErrorIsDeniedUnlessAListenerTakesItAndAnswersOnce) {
  const net::X509CertificateRef certificate =
      net::X509Certificate::CreateFromBytes(CertificateDer("server"));
  std::vector<content::CertificateRequestResult> results;
  auto record = [&results](content::CertificateRequestResult result) { results.push_back(result); };
  application_->AllowCertificateError(nullptr, net::ERR_CERT_DATE_INVALID, certificate,
                                      "https://a.example/", true, false, base::BindOnce(record));
  EXPECT_EQ(results, (std::vector{content::CertificateRequestResult::kDeny}));

  RunScript(R"(app.on('certificate-error', (event, contents, url, error, certificate, callback,
                                           mainFrame) => {
      event.preventDefault();
      globalThis.seen = [url, error, certificate.subjectName, mainFrame];
      globalThis.answer = callback;
    });)");
  results.clear();
  application_->AllowCertificateError(nullptr, net::ERR_CERT_DATE_INVALID, certificate,
                                      "https://a.example/", true, false, base::BindOnce(record));
  // Nothing may be recorded yet: preventing the default moves the decision to the callback, which
  // the script has merely stored in `answer` so far.
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(RunScriptToString("JSON.stringify(seen)"),
            R"(["https://a.example/","net::ERR_CERT_DATE_INVALID","server",true])");
  RunScript("answer(true)");
  // The second answer throws, and `results` still holds the single kContinue from the first. A
  // later `false` can neither change the verdict nor run the once-only native callback again.
  RunScriptExpectingException("answer(false)");
  EXPECT_EQ(results, (std::vector{content::CertificateRequestResult::kContinue}));

  // A verdict without its argument throws, and still answers: deny, at once.
  results.clear();
  application_->AllowCertificateError(nullptr, net::ERR_CERT_DATE_INVALID, certificate,
                                      "https://a.example/", true, false, base::BindOnce(record));
  EXPECT_EQ(RunScriptExpectingException("answer()").rfind("TypeError: ", 0), 0u);
  EXPECT_EQ(results, (std::vector{content::CertificateRequestResult::kDeny}));

  // A listener that takes the question and lets the callback go: denied then.
  RunScript("app.listeners['certificate-error'] = [(event) => event.preventDefault()]");
  results.clear();
  application_->AllowCertificateError(nullptr, net::ERR_CERT_DATE_INVALID, certificate,
                                      "https://a.example/", true, false, base::BindOnce(record));
  EXPECT_TRUE(results.empty());
  CollectAllGarbage();
  EXPECT_EQ(results, (std::vector{content::CertificateRequestResult::kDeny}));
}

TEST_F(ApplicationObjectTest, CertificateQuestionsOfAPageCarryItsContentsObject) {
  auto page = content::PageContents::Create(content::PageContents::CreateParams(nullptr));
  RunScript(R"(app.on('certificate-error', (event, contents) => heard.push(
                   contents === null ? 'null' : contents.constructor.name));
    app.on('select-client-certificate', (event, contents) => heard.push(contents.id));)");
  const net::X509CertificateRef certificate =
      net::X509Certificate::CreateFromBytes(CertificateDer("server"));
  // The cast gives both list entries the same pointer type, without which the braced list has no
  // type to deduce. The first pass expects a null contents argument in script, the second an
  // object made for the page.
  for (content::PageContents* with : {static_cast<content::PageContents*>(nullptr), page.get()}) {
    application_->AllowCertificateError(with, net::ERR_CERT_DATE_INVALID, certificate,
                                        "https://a.example/", true, false,
                                        base::BindOnce([](content::CertificateRequestResult) {}));
  }
  ClientCertificateAnswers answers;
  application_->SelectClientCertificate(page.get(), net::SSLCertRequestInfo(),
                                        net::ClientCertIdentityList(),
                                        std::make_unique<RecordingDelegate>(&answers));
  // Nobody in this test made a contents object for the page; emitting the event did. Its id is
  // read here because the expected text has to hold whatever number it was given.
  ContentsObjectImpl* contents = ContentsObjectImpl::FromPage(page.get());
  ASSERT_TRUE(contents) << "the page was adopted";
  EXPECT_EQ(RunScriptToString("JSON.stringify(heard)"),
            "[\"null\",\"WebContents\"," + std::to_string(contents->id()) + "]");
  // Deleted by hand while the page is still alive, as `page` is destroyed later, at the end of the
  // scope.
  delete contents;
}

TEST_F(ApplicationObjectTest, AClientCertificateIsChosenOnceByDefaultOrByTheListener) {
  const std::string second_pem = net::testing::DerToPem(CertificateDer("second"));
  // In `answers`, a list with one empty string means one answer without a certificate, while an
  // empty list means no answer yet. The two cases with two calls answer differently the second
  // time, so a second answer that counted would show up as an extra name.
  const struct {
    const char* name;
    std::vector<std::string> identities;
    // Empty: no listener.
    std::string listener;
    std::string answer_script;
    std::vector<std::string> answers;
  } cases[] = {
      {"no listener", {"first", "second"}, "", "", {"first"}},
      {"no listener, no identity", {}, "", "", {""}},
      {"the listener answers null",
       {"first", "second"},
       "e.preventDefault(); globalThis.cb = cb;",
       "cb(null); cb({data: second})",
       {""}},
      {"the listener names the second",
       {"first", "second"},
       "e.preventDefault(); globalThis.cb = cb;",
       "cb({data: second}); cb(null)",
       {"second"}},
      {"the listener answers nothing yet",
       {"first"},
       "e.preventDefault(); globalThis.cb = cb;",
       "",
       {}},
  };
  SetGlobal("second", v8_helpers::StringToV8(isolate(), second_pem));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The application object is shared by all cases, so the previous case's listener has to go
    // first; the cases with an empty `listener` depend on there being none.
    RunScript("app.listeners['select-client-certificate'] = []");
    if (!c.listener.empty()) {
      RunScript("app.on('select-client-certificate', (e, contents, url, list, cb) => {" +
                c.listener + " globalThis.names = list.map((c) => c.subjectName); })");
    }
    ClientCertificateAnswers answers;
    application_->SelectClientCertificate(nullptr, net::SSLCertRequestInfo{"a.example:443"},
                                          Identities(c.identities),
                                          std::make_unique<RecordingDelegate>(&answers));
    if (!c.answer_script.empty())
      RunScript(c.answer_script);
    EXPECT_EQ(answers.names, c.answers);
    // Guards front(), which must not be called on an empty list. A key is expected exactly when a
    // certificate was chosen: true for "second", false for the empty name.
    if (!c.answers.empty()) {
      EXPECT_EQ(answers.had_key, !c.answers.front().empty());
    }
    // Let go unanswered, the request continues without a certificate.
    RunScript("globalThis.cb = undefined");
    // Clearing the global just makes the callback collectable; it is the collection that destroys
    // the open request and so triggers its answer. This has to happen before `answers` goes out of
    // scope, since the delegate writes to it.
    CollectAllGarbage();
    if (c.answers.empty()) {
      EXPECT_EQ(answers.names, std::vector<std::string>{""});
    }
  }
}

// Only a certificate answers; anything else throws a TypeError and goes on without one at once,
// since the TLS handshake waits on the answer.
TEST_F(ApplicationObjectTest, AClientCertificateAnswerThatIsNoOfferedCertificateRefusesAtOnce) {
  const std::string first_pem = net::testing::DerToPem(CertificateDer("first"));
  const std::string second_pem = net::testing::DerToPem(CertificateDer("second"));
  SetGlobal("first", v8_helpers::StringToV8(isolate(), first_pem));
  SetGlobal("second", v8_helpers::StringToV8(isolate(), second_pem));
  // Only "first" is offered. When the text holds several certificates the leading one decides:
  // `first + second` picks "first", while `second + first` is refused although an offered
  // certificate follows. A getter that throws gives the same TypeError as an answer of the wrong
  // shape, so the script's own error does not come through.
  const struct {
    const char* answer;
    std::string error;
    std::string chosen;
  } cases[] = {
      {"'first'", std::string(kClientCertificateAnswerError), ""},
      {"{}", std::string(kClientCertificateAnswerError), ""},
      {"{data: 5}", std::string(kClientCertificateAnswerError), ""},
      {"{data: 'not a certificate'}", std::string(kClientCertificateAnswerError), ""},
      {"{get data() { throw new Error('no'); }}", std::string(kClientCertificateAnswerError), ""},
      {"{data: second}", std::string(kClientCertificateNotOfferedError), ""},
      {"{data: second + first}", std::string(kClientCertificateNotOfferedError), ""},
      {"{data: first + second}", "", "first"},
  };
  RunScript(R"(app.listeners['select-client-certificate'] = [];
    app.on('select-client-certificate', (e, contents, url, list, cb) => {
      e.preventDefault();
      globalThis.cb = cb;
    });)");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ClientCertificateAnswers answers;
    application_->SelectClientCertificate(nullptr, net::SSLCertRequestInfo{"a.example:443"},
                                          Identities({"first"}),
                                          std::make_unique<RecordingDelegate>(&answers));
    const std::string call = std::string("cb(") + c.answer + ")";
    if (c.error.empty())
      RunScript(call);
    else
      EXPECT_EQ(RunScriptExpectingException(call), "TypeError: " + c.error);
    EXPECT_EQ(answers.names, std::vector<std::string>{c.chosen}) << "answered at once";
    // A valid answer after a refused one must not be taken. The count stays 1 and the call does
    // not throw, unlike a second call of the certificate-error callback.
    RunScript("cb({data: first})");
    EXPECT_EQ(answers.names.size(), 1u) << "the first answer counts";
  }
}

// The engine's side of the question: a TLS server that wants a certificate of `client_root`,
// the platform's identities, and a browser client that hands the question to the application
// object as the embedder's does.
class ForwardingBrowserClient : public content::ContentBrowserClient {
 public:
  // `application` is kept as a plain pointer and has to outlive this client, as it is used
  // whenever a server asks for a certificate.
  explicit ForwardingBrowserClient(ApplicationObject* application) : application_(application) {}
  base::OnceClosure SelectClientCertificate(
      content::BrowserContext* browser_context,
      content::PageContents* page,
      const net::SSLCertRequestInfo& request,
      net::ClientCertIdentityList identities,
      std::unique_ptr<content::ClientCertificateDelegate> delegate) override {
    application_->SelectClientCertificate(page, request, std::move(identities),
                                          std::move(delegate));
    return base::OnceClosure();
  }

 private:
  ApplicationObject* const application_;
};

TEST_F(ApplicationObjectTest, AServersRequestForACertificateIsAnsweredByTheListenersChoice) {
  // Two separate roots: the server's certificate is checked against the first, through the trust
  // anchor added below, and the server names the second as the issuer it accepts for client
  // certificates. Both identities come from that second root, so both are offered.
  net::testing::TestCertificateAuthority server_root({.common_name = "Server Root"});
  net::testing::TestCertificateAuthority client_root({.common_name = "Client Root"});
  net::testing::TlsIdentity tls;
  tls.chain_der = {server_root.Issue({.common_name = "localhost", .dns_names = {"localhost"}},
                                     &tls.private_key_der)};
  tls.client_authorities_der = {client_root.der()};
  tls.require_client_certificate = true;
  net::testing::TestHttpServer server(
      [](const net::testing::ReceivedRequest&) {
        return net::testing::HttpResponse(200, "OK", {}, "in");
      },
      std::move(tls));
  std::string key;
  // Both Issue() calls write to the same `key`, so the first identity has to be stored before the
  // second is issued, or its key would be lost.
  const std::string first = client_root.Issue({.common_name = "first"}, &key);
  ASSERT_TRUE(net::ClientCertStore::GetInstance()->AddIdentity({first}, key));
  const std::string second = client_root.Issue({.common_name = "second"}, &key);
  ASSERT_TRUE(net::ClientCertStore::GetInstance()->AddIdentity({second}, key));

  ForwardingBrowserClient browser_client(application_.get());
  content::ContentClient content_client;
  content_client.set_browser(&browser_client);
  // The global now points at objects on this test's stack. It is set back to null right after the
  // load and before the assertions, so a failed one cannot leave it dangling.
  content::SetContentClient(&content_client);
  auto verifier = std::make_shared<net::CertVerifier>();
  verifier->AddTrustAnchor(net::X509Certificate::CreateFromBytes(server_root.der()));
  content::NetworkURLLoaderFactory factory(nullptr, verifier);

  // Answers from inside the event with the second identity. The default would be the first, so the
  // certificate the server receives proves that the listener's choice went all the way through the
  // handshake.
  RunScript(R"(app.listeners['select-client-certificate'] = [];
    app.on('select-client-certificate', (event, contents, url, list, callback) => {
      event.preventDefault();
      heard.push([url, list.map((c) => c.subjectName)]);
      callback(list[1]);
    });)");
  std::optional<content::URLLoaderResult> result;
  content::ResourceRequest request;
  request.url = url::Url(server.Url("/", "localhost"));
  // The load answers later, through a task, so the test runs the loop until the callback stores
  // the result and quits it. Storing comes before quitting, since the checks below read `result`.
  base::RunLoop run_loop;
  factory.Load(request, base::BindOnce(
                            [](std::optional<content::URLLoaderResult>* result,
                               base::OnceClosure quit, content::URLLoaderResult answer) {
                              *result = std::move(answer);
                              std::move(quit).Run();
                            },
                            &result, run_loop.QuitClosure()));
  run_loop.Run();
  content::SetContentClient(nullptr);
  net::ClientCertStore::GetInstance()->RemoveAllIdentities();

  ASSERT_TRUE(result);
  EXPECT_EQ(result->net_error, net::OK);
  EXPECT_EQ(result->body, "in");
  EXPECT_EQ(
      RunScriptToString("JSON.stringify(heard)"),
      "[[\"https://localhost:" + std::to_string(server.port()) + "\",[\"first\",\"second\"]]]");
  ASSERT_EQ(server.requests().size(), 1u);
  // Compares the bytes the server received over TLS with the issued certificate, which is stronger
  // than comparing the names that the listener saw.
  EXPECT_EQ(server.requests()[0].client_certificate_der, second);
}

// The platform's relaunch hook is a plain function pointer and cannot carry state, so the recorder
// reaches the test's local list through this global. It is non-null only while that test runs.
std::vector<std::vector<std::string>>* g_relaunched = nullptr;

bool RecordRelaunch(const std::vector<std::string>& argv) {
  g_relaunched->push_back(argv);
  return true;
}

TEST_F(ApplicationObjectTest, RelaunchStartsTheGivenProgramAndArgumentsElseThisCommandLine) {
  std::vector<std::vector<std::string>> relaunched;
  g_relaunched = &relaunched;
  ApplicationPlatform platform;
  platform.relaunch = &RecordRelaunch;
  SetApplicationPlatform(platform);
  base::FilePath exe;
  ASSERT_TRUE(base::PathService::Get(base::FILE_EXE, &exe));
  const std::vector<std::string> current = base::CommandLine::ForCurrentProcess()->argv();

  // One usable option is enough to build a new command line: a missing program becomes this
  // executable, missing arguments become none. An empty `execPath` counts as missing but an empty
  // `args` as given, so that case yields the executable alone. A value of the wrong type is
  // ignored, and with nothing usable left, as in `{execPath: 3}`, the whole current command line
  // is used.
  const struct {
    const char* options;
    std::vector<std::string> argv;
  } cases[] = {
      {"{args: ['a', 'b c']}", {exe.value(), "a", "b c"}},
      {"{execPath: '/other', args: ['x']}", {"/other", "x"}},
      {"{execPath: '/other', args: 5}", {"/other"}},
      {"{execPath: '', args: []}", {exe.value()}},
      {"{execPath: 3}", current},
      {"{}", current},
      {"", current},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    relaunched.clear();
    EXPECT_EQ(RunScriptToString("app.relaunch(" + std::string(c.options) + ")"), "true");
    ASSERT_EQ(relaunched.size(), 1u);
    EXPECT_EQ(relaunched[0], c.argv);
  }
  SetApplicationPlatform(ApplicationPlatform());
  // With the default platform in place again there is no hook to call, and the script gets false
  // instead of an exception.
  EXPECT_EQ(RunScriptToString("app.relaunch()"), "false");
  g_relaunched = nullptr;
}

TEST_F(ApplicationObjectTest, EnablingTheSandboxRewritesTheCommandLineBeforeReadyOnly) {
  base::CommandLine* command_line = base::CommandLine::ForCurrentProcess();
  // The command line belongs to the whole test process, so a copy is kept and written back at the
  // end.
  const base::CommandLine original = *command_line;
  *command_line = base::CommandLine(
      std::vector<std::string>{"brindlex", "--no-sandbox", "app", "--no-sandbox", "--other"});
  RunScript("app.enableSandbox()");
  // Both `--no-sandbox` entries go, not just the first. The others keep their order, and the new
  // switch is added at the very end, even behind the plain argument `app`.
  EXPECT_EQ(command_line->argv(),
            (std::vector<std::string>{"brindlex", "app", "--other", "--enable-sandbox"}));
  lifecycle_->LifecycleFinishLaunching(base::Value::Dict());
  EXPECT_EQ(RunScriptExpectingException("app.enableSandbox()"),
            "Error: " + std::string(kSandboxAfterReadyError));
  *command_line = original;
}

// Nothing was launched here, so the single record comes from constructing the object. It describes
// the test process itself, which is why its id can be compared with getpid() and its memory is a
// real, non-zero measurement.
TEST_F(ApplicationObjectTest, TheMetricTableStartsWithTheMainProcess) {
  const ProcessMetricTable& table = application_->metric_table();
  ASSERT_EQ(table.size(), 1u);
  const ProcessMetric& main_process = *table.at(kMainProcessMetricId);
  EXPECT_EQ(main_process.process_type(), content::kProcessTypeBrowser);
  EXPECT_EQ(main_process.process().pid(), getpid());
  EXPECT_GT(main_process.ProcessMemoryInfo().working_set, 0u);
}

TEST_F(ApplicationObjectTest, ChildProcessesJoinTheMetricsUntilTheyEndAndABadEndIsReported) {
  // Reduces each record to what is stable between runs: measured values become a type name or a
  // comparison with 0. JSON turns an undefined array entry into null, which is how a record
  // without a service name or display name shows up below.
  RunScript(R"(app.on('child-process-gone', (event, details) => heard.push(details));
    globalThis.metrics = () => JSON.stringify(app.getAppMetrics().map(
        (m) => [m.pid === undefined ? 0 : m.type, m.serviceName, m.name, typeof m.cpu.percentCPUUsage,
                m.cpu.idleWakeupsPerSecond, m.memory.workingSetSize > 0, m.creationTime > 0,
                typeof m.integrityLevel, typeof m.sandboxed]));)");
  // Both children borrow the id of the test process. The metrics are measured on a living process,
  // so a made-up id could not give a memory size and creation time above 0.
  content::ChildProcessData utility{content::kProcessTypeUtility, 7, getpid(), "network.mojom",
                                    u"Network Service"};
  content::ChildProcessData gpu{content::kProcessTypeGpu, 8, getpid(), "", u""};
  // Before the main loop runs nothing is heard.
  content::NotifyBrowserChildProcessLaunchedAndConnected(utility);
  EXPECT_EQ(application_->metric_table().size(), 1u);

  // This hook is what makes the object listen to child processes. The launch announced before it
  // was missed and is not caught up on, so the utility child is announced again.
  lifecycle_->LifecyclePreMainLoopNotify();
  content::NotifyBrowserChildProcessLaunchedAndConnected(utility);
  content::NotifyBrowserChildProcessLaunchedAndConnected(gpu);
  EXPECT_EQ(RunScriptToString("metrics()"),
            R"([["Browser",null,null,"number",0,true,true,"string","boolean"],)"
            R"(["Utility","network.mojom","Network Service","number",0,true,true,"string",)"
            R"("boolean"],["GPU",null,null,"number",0,true,true,"string","boolean"]])");

  // The last case ends the GPU child a second time, when the table no longer has it, and the event
  // is expected all the same: the report does not depend on a stored record. An empty service name
  // is kept here as "", unlike in the metrics, where it is left out.
  const struct {
    content::ChildProcessData data;
    content::TerminationStatus status;
    int exit_code;
    const char* details;
  } ends[] = {
      {utility, content::TerminationStatus::kProcessCrashed, 11,
       R"({"type":"Utility","reason":"crashed","exitCode":11,"serviceName":"network.mojom",)"
       R"("name":"Network Service"})"},
      // Without a display name the details have no name.
      {gpu, content::TerminationStatus::kProcessWasKilled, 9,
       R"({"type":"GPU","reason":"killed","exitCode":9,"serviceName":""})"},
      {gpu, content::TerminationStatus::kOom, 0,
       R"({"type":"GPU","reason":"oom","exitCode":0,"serviceName":""})"},
  };
  for (const auto& end : ends) {
    RunScript("heard.length = 0");
    content::NotifyBrowserChildProcessExited(end.data, {end.status, end.exit_code});
    EXPECT_EQ(RunScriptToString("JSON.stringify(heard)"), std::string("[") + end.details + "]");
    EXPECT_FALSE(application_->metric_table().contains(end.data.id));
  }

  // A disconnected child leaves the table without an event.
  RunScript("heard.length = 0");
  content::NotifyBrowserChildProcessLaunchedAndConnected(gpu);
  content::NotifyBrowserChildProcessHostDisconnected(gpu);
  EXPECT_EQ(application_->metric_table().size(), 1u);
  EXPECT_EQ(RunScriptToString("heard.length"), "0");
}

// A script-side utility process as the registry sees it: notes its end and what the script had
// heard by then.
class RecordingUtilityProcess : public UtilityProcessExitTarget {
 public:
  explicit RecordingUtilityProcess(std::function<std::string()> heard) : heard_(std::move(heard)) {}
  // Takes the snapshot of `heard` at the moment of the call. Reading it after the notification
  // could not tell which of the two, this call or the event, came first.
  void OnUtilityProcessExit(int32_t exit_code) override { exits.push_back({exit_code, heard_()}); }
  std::vector<std::pair<int32_t, std::string>> exits;

 private:
  std::function<std::string()> heard_;
};

TEST_F(ApplicationObjectTest, AUtilityChildThatCrashesOrIsKilledEndsItsObjectBeforeTheEvent) {
  RunScript("app.on('child-process-gone', (event, details) => heard.push(details.exitCode))");
  lifecycle_->LifecyclePreMainLoopNotify();
  RecordingUtilityProcess object([this] { return RunScriptToString("JSON.stringify(heard)"); });
  const struct {
    int32_t process_type;
    content::TerminationStatus status;
    int exit_code;
    bool ends_the_object;
  } cases[] = {
      {content::kProcessTypeUtility, content::TerminationStatus::kProcessCrashed, 11, true},
      {content::kProcessTypeUtility, content::TerminationStatus::kProcessWasKilled, 9, true},
      // Another kind of child with the same process id is not the object's.
      {content::kProcessTypeGpu, content::TerminationStatus::kProcessCrashed, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exit_code);
    RunScript("heard.length = 0");
    object.exits.clear();
    RegisterUtilityProcess(4242, &object);
    content::ChildProcessData data{c.process_type, 7, 4242, "node.mojom", u"Script helper"};
    content::NotifyBrowserChildProcessLaunchedAndConnected(data);
    content::NotifyBrowserChildProcessExited(data, {c.status, c.exit_code});
    // The snapshot "[]" shows that the object was ended before any listener ran. A listener that
    // looks for the process therefore no longer finds it in the registry.
    if (c.ends_the_object) {
      // Ended with the code while the event had not been heard yet, and left the registry.
      EXPECT_EQ(object.exits, (std::vector<std::pair<int32_t, std::string>>{{c.exit_code, "[]"}}));
      EXPECT_EQ(FindUtilityProcessById(4242), nullptr);
    } else {
      EXPECT_TRUE(object.exits.empty());
      EXPECT_EQ(FindUtilityProcessById(4242), &object);
    }
    EXPECT_EQ(RunScriptToString("JSON.stringify(heard)"), "[" + std::to_string(c.exit_code) + "]");
    // Needed for the GPU case, whose object is still registered at this point; in the other two it
    // has already left, and the call changes nothing.
    UnregisterUtilityProcess(4242, &object);
  }
}

TEST_F(ApplicationObjectTest, TheHostResolverTakesAValidConfigurationWholeAndNothingElse) {
  lifecycle_->LifecycleFinishLaunching(base::Value::Dict());
  RunScript(R"(app.configureHostResolver({enableBuiltInResolver: true, secureDnsMode: 'secure',
      secureDnsServers: ['https://dns.example/q{?dns}', 'https://post.example/q'],
      enableAdditionalDnsQueryTypes: false}))");
  // The second field of each server follows from its template: false for one that contains
  // `{?dns}`, true for one without it.
  net::StubResolverConfig expected;
  expected.insecure_stub_resolver_enabled = true;
  expected.secure_dns_mode = net::SecureDnsMode::kSecure;
  expected.dns_over_https_servers = {{"https://dns.example/q{?dns}", false},
                                     {"https://post.example/q", true}};
  expected.additional_dns_types_enabled = false;
  EXPECT_EQ(net::GetStubResolverConfig(), expected);

  // The second template is refused after the first parsed: nothing changes.
  EXPECT_EQ(
      RunScriptExpectingException(R"(app.configureHostResolver({secureDnsMode: 'off',
      secureDnsServers: ['https://ok.example/{?dns}', 'https://bad.example/{?name}']}))"),
      "TypeError: " + std::string(kDnsServerTemplateErrorPrefix) + "https://bad.example/{?name}");
  // Neither the valid first server nor the mode 'off' was taken over: the options are checked
  // completely before any of them is applied.
  EXPECT_EQ(net::GetStubResolverConfig(), expected);

  // Absent keys take the defaults; an empty server list is a list without servers.
  RunScript("app.configureHostResolver({secureDnsServers: []})");
  // The secure mode and the two servers of the first call are gone, so a call replaces the whole
  // configuration and does not merge into the one in force.
  EXPECT_EQ(net::GetStubResolverConfig(), net::StubResolverConfig());

  // The defaults are what the engine's DNS features say; the options given override them alone.
  base::FeatureList::ClearInstanceForTesting();
  base::FeatureList::InitializeInstance(
      "AsyncDns,DnsOverHttps:Fallback/false/Templates/https%3A%2F%2Ffeature.example%2Fq", "");
  RunScript("app.configureHostResolver({enableAdditionalDnsQueryTypes: false})");
  net::StubResolverConfig from_features;
  from_features.insecure_stub_resolver_enabled = true;
  from_features.secure_dns_mode = net::SecureDnsMode::kSecure;
  from_features.dns_over_https_servers = {{"https://feature.example/q", true}};
  from_features.additional_dns_types_enabled = false;
  EXPECT_EQ(net::GetStubResolverConfig(), from_features);
  RunScript("app.configureHostResolver({secureDnsServers: []})");
  from_features.dns_over_https_servers.clear();
  // True again although the call before set it to false: each call starts from the feature
  // defaults, not from the result of the previous call. The given empty list still overrides the
  // feature's server.
  from_features.additional_dns_types_enabled = true;
  EXPECT_EQ(net::GetStubResolverConfig(), from_features);
  base::FeatureList::ClearInstanceForTesting();
  net::ConfigureStubHostResolver({});
}

// A second object beside the fixture's, which never gets a wrapper. It is called directly and not
// through the controller, so the fixture's wrapped object takes no part and the false can come
// from this one alone.
TEST_F(ApplicationObjectTest, NothingIsEmittedWithoutAWrapper) {
  ApplicationObject unwrapped;
  bool prevent = false;
  unwrapped.OnBeforeQuit(&prevent);
  EXPECT_FALSE(prevent);
}

}  // namespace
}  // namespace brindlex
