/*
 * Drives the arbiter through its public calls and compares the statuses that come back, first with
 * no handler set and then with handlers that answer at once, later or not at all. A test commits a
 * document to a frame, asks through the fixture's request helper and either reads the answer
 * straight away or runs a response the recording handler has kept. The arbiter and its device
 * store are fixture members, so a handler set early in a test stays in force until it is replaced
 * or cleared. The fenced frame test works on a loaded page with child frames instead of frames
 * built by hand.
 */
#include "src/browser/permission_arbiter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/content/child_process_security_policy.h"
#include "engine/content/content_client.h"
#include "engine/content/frame_host.h"
#include "engine/content/geolocation_control.h"
#include "engine/content/page_contents.h"
#include "engine/content/render_process_host.h"
#include "engine/content/renderer_interfaces.h"
#include "engine/content/testing/render_process_host_testing.h"
#include "engine/content/testing/test_renderer.h"
#include "engine/content/url_schemes.h"
#include "src/browser/granted_device_store.h"

namespace brindlex {
namespace {

using content::PermissionStatus;
using content::PermissionType;
using Statuses = std::vector<PermissionStatus>;

// Namespace scope lets a lambda without captures name these, as the fenced frame test's request
// handler does.
constexpr PermissionStatus kGranted = PermissionStatus::kGranted;
constexpr PermissionStatus kDenied = PermissionStatus::kDenied;

// One frame of its own page, with the document it last committed.
struct TestFrame {
  // The null second argument is the parent, so the frame is its page's main frame. Tests that need
  // a child construct a FrameHost themselves and pass the parent there.
  TestFrame(const std::string& url, content::GlobalFrameId id)
      : page(std::make_unique<content::PageContents>(nullptr)),
        frame(std::make_unique<content::FrameHost>(page.get(), nullptr, id)) {
    // URL and origin come from the same string, so the two agree in every TestFrame. A requester
    // other than the frame's own document has to be named in the request.
    url::Url parsed(url);
    frame->SetLastCommitted(parsed, parsed.GetOrigin());
  }

  // Declared before the frame because the frame is built from the page's pointer. Destruction runs
  // in reverse, so the frame goes while its page still exists.
  std::unique_ptr<content::PageContents> page;
  std::unique_ptr<content::FrameHost> frame;
};

// One call of the request handler. `contents` is a bare pointer and does not keep the page alive,
// so compare it only while the TestFrame exists. `response` may be run after the handler has
// returned, and more than once.
struct HandlerCall {
  content::PageContents* contents;
  PermissionType kind;
  PermissionArbiter::ResponseCallback response;
  base::Value details;
};

// Members are destroyed in reverse order, so the arbiter goes before the store it points to, and
// both go before the executor. Frames are locals of the tests and die before the arbiter, which
// may therefore still hold requests of frames that are gone.
class PermissionArbiterTest : public testing::Test {
 protected:
  // A request handler that keeps every call for the test to answer.
  void KeepRequests() {
    // The response is stored and not run, so a request stays pending until the test runs it or
    // clears the handler. The handler writes to `calls_` through a pointer and adds to what is
    // already there.
    arbiter_.SetRequestHandler(base::BindRepeating(
        [](std::vector<HandlerCall>* calls, content::PageContents* contents, PermissionType kind,
           PermissionArbiter::ResponseCallback response, const base::Value& details) {
          // The handler only gets a reference to the details; the clone is what lets a test read
          // them after the call.
          calls->push_back({contents, kind, std::move(response), details.Clone()});
        },
        &calls_));
  }

  // Sends one request and returns its state at that moment: nullopt while any kind is unanswered,
  // otherwise one status per kind in the order asked. The default `requesting_origin` is an empty
  // URL, meaning that the request names no origin of its own.
  std::optional<Statuses> Request(content::FrameHost* frame,
                                  std::vector<PermissionType> kinds,
                                  url::Url requesting_origin = url::Url()) {
    content::PermissionRequestDescription description;
    description.permissions = std::move(kinds);
    description.requesting_origin = std::move(requesting_origin);
    // Shared between the callback and `results_`, because the answer may come long after this
    // function has returned. A local captured by reference would be gone by then.
    auto result = std::make_shared<std::optional<Statuses>>();
    arbiter_.RequestPermissions(frame, description,
                                [result](const Statuses& statuses) { *result = statuses; });
    results_.push_back(result);
    // A copy, so an answer that arrives later does not show in it; LastResult() reads the shared
    // slot again.
    return *result;
  }
  // Looks at the latest Request() only, and needs at least one before it, since back() on an empty
  // vector is undefined.
  std::optional<Statuses> LastResult() const { return *results_.back(); }

  base::SingleThreadTaskExecutor executor_;
  GrantedDeviceStore devices_;
  PermissionArbiter arbiter_{&devices_};
  std::vector<HandlerCall> calls_;
  std::vector<std::shared_ptr<std::optional<Statuses>>> results_;
};

// The application's schemes: two privileged ones, and https registered as well, which does not
// make the web the application's.
class SchemesClient : public content::ContentClient {
 public:
  void AddEmbedderSchemes(Schemes* schemes) override {
    // The two privileged schemes come in through different lists, so their rows in the table cover
    // the standard and the secure list separately. The table's unregistered scheme is in neither
    // and is denied.
    schemes->standard_schemes = {"app", "https"};
    schemes->secure_schemes = {"vault"};
  }
};

// Origin kind x handler: absent, granting at once, denying at once, answering later. (A script
// handler that throws is the script layer's; see session_permission_handlers_test.cc.)
TEST_F(PermissionArbiterTest, PermissionTable) {
  // The client is set before the schemes are registered so that the registration can pick up its
  // lists.
  SchemesClient schemes;
  content::SetContentClient(&schemes);
  content::RegisterContentSchemes();
  enum class Handler { kAbsent, kGrants, kDenies, kLater };
  // For kLater rows `expected` is also the answer the test gives. Those rows run against the
  // defaults, granted for the remote page and denied for the application's, so a result that came
  // from the origin rule would fail them.
  struct Case {
    const char* url;
    Handler handler;
    PermissionStatus expected;
    // The origin the request names, when it is not the frame's own.
    const char* requesting_origin = nullptr;
  } cases[] = {
      {"file:///app/index.html", Handler::kAbsent, kGranted},
      {"app://bundle/index.html", Handler::kAbsent, kGranted},
      {"vault://keys/index.html", Handler::kAbsent, kGranted},
      {"unregistered://bundle/index.html", Handler::kAbsent, kDenied},
      {"https://example.com/", Handler::kAbsent, kDenied},
      {"http://example.com/", Handler::kAbsent, kDenied},
      {"data:text/html,hi", Handler::kAbsent, kDenied},
      // The application's page does not vouch for a remote origin that asks through it.
      {"file:///app/index.html", Handler::kAbsent, kDenied, "https://example.com/"},
      {"app://bundle/index.html", Handler::kAbsent, kGranted, "app://bundle/"},
      {"file:///app/index.html", Handler::kGrants, kGranted},
      {"https://example.com/", Handler::kGrants, kGranted},
      {"file:///app/index.html", Handler::kDenies, kDenied},
      {"https://example.com/", Handler::kLater, kGranted},
      {"file:///app/index.html", Handler::kLater, kDenied},
  };
  // A fresh frame id for each row, so that no row's frame can be mistaken for an earlier one.
  int id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " handler " + std::to_string(static_cast<int>(c.handler)));
    TestFrame frame(c.url, {100, id++});
    // Takes away the previous row's handler, without which the kAbsent rows would not run on the
    // defaults. Nothing is pending here, as each row ends with a count of zero.
    arbiter_.SetRequestHandler({});
    calls_.clear();
    if (c.handler == Handler::kGrants || c.handler == Handler::kDenies) {
      const PermissionStatus answer = c.handler == Handler::kGrants ? kGranted : kDenied;
      arbiter_.SetRequestHandler(
          base::BindRepeating([](PermissionStatus answer, content::PageContents*, PermissionType,
                                 PermissionArbiter::ResponseCallback response,
                                 const base::Value&) { response.Run(answer); },
                              answer));
    } else if (c.handler == Handler::kLater) {
      KeepRequests();
    }
    std::optional<Statuses> result =
        Request(frame.frame.get(), {PermissionType::kNotifications},
                c.requesting_origin ? url::Url(c.requesting_origin) : url::Url());
    if (c.handler == Handler::kLater) {
      // The request must still be open at this point; otherwise the stored answer would have
      // nothing to complete and the final comparison would prove nothing about it.
      ASSERT_FALSE(result);
      ASSERT_EQ(calls_.size(), 1u);
      calls_[0].response.Run(c.expected);
      result = LastResult();
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, Statuses{c.expected});
    // Answered requests must leave the map by every route: default, answer inside the handler and
    // late answer.
    EXPECT_EQ(arbiter_.pending_request_count(), 0u);
  }
  // The client is a local of this test and the registration outlives it. Unsetting it and
  // registering again keeps later tests from seeing these schemes or a dangling pointer.
  content::SetContentClient(nullptr);
  content::RegisterContentSchemes();
}

TEST_F(PermissionArbiterTest, NoKindsAnswersAnEmptyListWithoutTheHandler) {
  TestFrame frame("file:///app/index.html", {1, 1});
  KeepRequests();
  // An optional without a value does not equal an empty vector, so this also shows that the
  // callback ran, with zero statuses, before RequestPermissions returned.
  EXPECT_EQ(Request(frame.frame.get(), {}), Statuses());
  EXPECT_TRUE(calls_.empty());
}

TEST_F(PermissionArbiterTest, GrantsWithoutHandlerCarryTheirSideEffects) {
  // The first number of the id is the process, here 77, and it is the one the policy is asked
  // about below. The policy is a singleton, so the refused page needs another process, 78, for its
  // check to mean anything.
  TestFrame frame("file:///app/index.html", {77, 1});
  EXPECT_EQ(Request(frame.frame.get(), {PermissionType::kMidiSysEx, PermissionType::kGeolocation}),
            (Statuses{kGranted, kGranted}));
  EXPECT_TRUE(content::ChildProcessSecurityPolicy::GetInstance()->CanSendMidiSysExMessage(77));
  EXPECT_TRUE(content::GeolocationControl::GetInstance()->user_opted_in());

  // A remote page gets neither.
  TestFrame remote("https://example.com/", {78, 1});
  // Asks for MIDI alone: the location opt-in sits in a singleton and the first half of the test
  // has already set it, so it could not show a refusal any more.
  EXPECT_EQ(Request(remote.frame.get(), {PermissionType::kMidiSysEx}), Statuses{kDenied});
  EXPECT_FALSE(content::ChildProcessSecurityPolicy::GetInstance()->CanSendMidiSysExMessage(78));
}

// The request's life in three steps: two of three kinds answered leaves it open, clearing the
// handler closes it with what it has, and an answer after that changes nothing.
TEST_F(PermissionArbiterTest, ThreeKindsShareTheDetailsAndClearingAnswersTheRest) {
  TestFrame frame("https://example.com/page", {5, 9});
  KeepRequests();
  EXPECT_FALSE(
      Request(frame.frame.get(), {PermissionType::kAudioCapture, PermissionType::kVideoCapture,
                                  PermissionType::kNotifications}));
  // One handler call for each kind, made before the request returns. The calls come in the order
  // of the kinds, which is why the index into `calls_` can be used as the index of the kind.
  ASSERT_EQ(calls_.size(), 3u);
  for (const HandlerCall& call : calls_) {
    EXPECT_EQ(call.contents, frame.page.get());
    const base::Value::Dict& details = call.details.GetDict();
    EXPECT_EQ(*details.FindString(kPermissionRequestingUrlKey), "https://example.com/page");
    EXPECT_EQ(details.FindBool(kPermissionIsMainFrameKey), true);
  }
  EXPECT_EQ(calls_[2].kind, PermissionType::kNotifications);
  calls_[0].response.Run(kGranted);
  calls_[1].response.Run(kGranted);
  // Two of three answers are in; statuses are delivered together or not at all, so the callback
  // has not run yet.
  EXPECT_FALSE(LastResult());

  // The flush happens inside this call. The third kind was never answered and counts as denied,
  // giving granted, granted, denied.
  arbiter_.SetRequestHandler({});
  EXPECT_EQ(LastResult(), (Statuses{kGranted, kGranted, kDenied}));
  EXPECT_EQ(arbiter_.pending_request_count(), 0u);
  // A late answer finds nothing pending.
  calls_[2].response.Run(kGranted);
  EXPECT_EQ(LastResult(), (Statuses{kGranted, kGranted, kDenied}));
}

TEST_F(PermissionArbiterTest, ARepeatedAnswerForOneKindCountsOnce) {
  TestFrame frame("file:///app/index.html", {5, 10});
  KeepRequests();
  Request(frame.frame.get(), {PermissionType::kAudioCapture, PermissionType::kVideoCapture});
  ASSERT_EQ(calls_.size(), 2u);
  // The first kind's answer twice must not pass for the second kind's.
  calls_[0].response.Run(kGranted);
  // With two kinds, a plain countdown would go from 2 to 0 on these two runs and finish the
  // request without the second kind's answer. Each index may count once only.
  calls_[0].response.Run(kGranted);
  EXPECT_FALSE(LastResult());
  calls_[1].response.Run(kDenied);
  EXPECT_EQ(LastResult(), (Statuses{kGranted, kDenied}));
}

TEST_F(PermissionArbiterTest, AnAnswerInsideTheHandlerCompletesAtOnce) {
  TestFrame frame("https://example.com/", {5, 11});
  // The handler keeps a pointer to this local and stays installed in the fixture's arbiter, so no
  // request may be made after the test body has ended.
  int calls = 0;
  // The response runs while RequestPermissions is still on the stack, so the request has to be
  // ready to take its answer before the handler is called, and may be gone when the handler
  // returns.
  arbiter_.SetRequestHandler(base::BindRepeating(
      [](int* calls, content::PageContents*, PermissionType,
         PermissionArbiter::ResponseCallback response, const base::Value&) {
        ++*calls;
        response.Run(PermissionStatus::kGranted);
      },
      &calls));
  EXPECT_EQ(Request(frame.frame.get(), {PermissionType::kFullscreen}), Statuses{kGranted});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(arbiter_.pending_request_count(), 0u);
}

TEST_F(PermissionArbiterTest, RequestsOfAGoneFrameAreDroppedAtFlushAndDestruction) {
  KeepRequests();
  {
    // The inner scope destroys frame and page while the request is pending, which is the state the
    // flush below has to cope with.
    TestFrame frame("file:///app/index.html", {6, 1});
    Request(frame.frame.get(), {PermissionType::kNotifications});
  }
  arbiter_.SetRequestHandler({});
  // The callback was not run, since the page is gone, yet the entry is removed: an unanswered
  // request and an empty map at the same time.
  EXPECT_FALSE(LastResult());
  EXPECT_EQ(arbiter_.pending_request_count(), 0u);

  // Destroying the arbiter drops a pending request unanswered; its late answer does nothing.
  TestFrame frame("file:///app/index.html", {6, 2});
  // A separate arbiter, because the fixture's own cannot be destroyed in the middle of a test.
  // `calls` is another local, so the stored response survives the reset.
  auto arbiter = std::make_unique<PermissionArbiter>(&devices_);
  std::vector<HandlerCall> calls;
  arbiter->SetRequestHandler(base::BindRepeating(
      [](std::vector<HandlerCall>* calls, content::PageContents* contents, PermissionType kind,
         PermissionArbiter::ResponseCallback response, const base::Value& details) {
        calls->push_back({contents, kind, std::move(response), details.Clone()});
      },
      &calls));
  bool answered = false;
  content::PermissionRequestDescription description;
  description.permissions = {PermissionType::kNotifications};
  arbiter->RequestPermissions(frame.frame.get(), description,
                              [&answered](const Statuses&) { answered = true; });
  arbiter.reset();
  // This response was made by an arbiter that no longer exists; running it must neither touch that
  // object nor reach the request's callback.
  calls[0].response.Run(kGranted);
  EXPECT_FALSE(answered);
}

// With no handler set, a document answers with its embedding page: the application's own page
// inside a remote one is denied what the remote page is denied.
TEST_F(PermissionArbiterTest, AnOwnFrameInsideARemotePageHasTheRemotePagesStatus) {
  TestFrame remote("https://example.com/", {7, 2});
  // The remote frame is passed as parent, so this is a child in the remote page although its own
  // document is the application's. It is declared after `remote` and therefore destroyed before
  // it.
  content::FrameHost own_inside(remote.page.get(), remote.frame.get(), {7, 3});
  const url::Url file("file:///app/index.html");
  own_inside.SetLastCommitted(file, file.GetOrigin());
  EXPECT_EQ(
      arbiter_.GetPermissionStatusForCurrentDocument(PermissionType::kNotifications, &own_inside),
      kDenied);
  // The counterpart: the same child document under an application page is granted, which pins the
  // denial above on the embedding page and not on being a child.
  TestFrame own("file:///app/index.html", {7, 4});
  content::FrameHost own_frame(own.page.get(), own.frame.get(), {7, 5});
  own_frame.SetLastCommitted(file, file.GetOrigin());
  EXPECT_EQ(
      arbiter_.GetPermissionStatusForCurrentDocument(PermissionType::kNotifications, &own_frame),
      kGranted);
}

TEST_F(PermissionArbiterTest, ChecksAndStatusQueries) {
  TestFrame own("file:///app/index.html", {7, 1});
  TestFrame remote("https://example.com/", {7, 2});
  // No check handler: by origin.
  EXPECT_TRUE(arbiter_.CheckPermissionWithDetails(PermissionType::kAudioCapture, own.frame.get(),
                                                  url::Url("file:///app/index.html"), {}));
  EXPECT_FALSE(arbiter_.CheckPermissionWithDetails(
      PermissionType::kAudioCapture, remote.frame.get(), url::Url("https://example.com/"), {}));
  // An application page that embeds a remote one does not vouch for it, nor the other way round.
  EXPECT_EQ(
      arbiter_.GetPermissionStatus(PermissionType::kNotifications, url::Url("https://example.com/"),
                                   url::Url("file:///app/index.html")),
      kDenied);
  EXPECT_EQ(arbiter_.GetPermissionStatusForCurrentDocument(PermissionType::kNotifications,
                                                           own.frame.get()),
            kGranted);
  // An opaque requester (a sandboxed document inside the application's page) is remote.
  EXPECT_EQ(arbiter_.GetPermissionStatusForEmbeddedRequester(PermissionType::kNotifications,
                                                             own.frame.get(), url::Origin()),
            kDenied);
  // The same requester arriving as a URL made from its serialized origin. The embedding
  // application page must not stand in for a requester that cannot be recognised.
  EXPECT_EQ(arbiter_.GetPermissionStatus(PermissionType::kNotifications,
                                         url::Url(url::Origin().Serialize()),
                                         url::Url("file:///app/index.html")),
            kDenied);
  EXPECT_EQ(arbiter_.GetPermissionStatusForEmbeddedRequester(
                PermissionType::kNotifications, own.frame.get(),
                url::Url("file:///app/other.html").GetOrigin()),
            kGranted);

  // Holds the latest handler call only, as each call overwrites it; read it before the next
  // question is asked.
  struct Seen {
    content::PageContents* contents = nullptr;
    PermissionType kind{};
    std::string url;
    base::Value details;
  };
  Seen seen;
  arbiter_.SetCheckHandler(base::BindRepeating(
      [](Seen* seen, content::PageContents* contents, PermissionType kind, const url::Url& url,
         const base::Value& details) {
        *seen = {contents, kind, url.href(), details.Clone()};
        // Refuses a single kind and grants the rest, even to remote pages that the defaults would
        // deny. The results below can thus only come from the handler.
        return kind != PermissionType::kVideoCapture;
      },
      &seen));
  // A null `media_type` means that the key must be missing from the details, not present with an
  // empty text.
  struct MediaCase {
    PermissionType kind;
    const char* media_type;
    bool expected;
  } media_cases[] = {
      {PermissionType::kAudioCapture, "audio", true},
      {PermissionType::kVideoCapture, "video", false},
      {PermissionType::kNotifications, nullptr, true},
  };
  for (const MediaCase& c : media_cases) {
    EXPECT_EQ(arbiter_.CheckPermissionWithDetails(c.kind, remote.frame.get(),
                                                  url::Url("https://example.com/"), {}),
              c.expected);
    // Points into `seen.details`, so it is good only until the next check replaces them.
    const std::string* media_type = seen.details.GetDict().FindString(kPermissionMediaTypeKey);
    if (c.media_type) {
      ASSERT_TRUE(media_type);
      EXPECT_EQ(*media_type, c.media_type);
    } else {
      EXPECT_FALSE(media_type);
    }
    EXPECT_EQ(seen.contents, remote.page.get());
  }

  // A query without a frame: no contents, not a main frame, the embedding URL in the details.
  EXPECT_EQ(
      arbiter_.GetPermissionStatus(PermissionType::kNotifications, url::Url("https://a.example/"),
                                   url::Url("https://b.example/")),
      kGranted);
  EXPECT_EQ(seen.contents, nullptr);
  EXPECT_EQ(seen.url, "https://a.example/");
  EXPECT_EQ(seen.details.GetDict().FindBool(kPermissionIsMainFrameKey), false);
  EXPECT_EQ(*seen.details.GetDict().FindString(kPermissionEmbeddingOriginKey),
            "https://b.example/");
  // The current document's query names its page's origin in the same form.
  arbiter_.GetPermissionStatusForCurrentDocument(PermissionType::kNotifications,
                                                 remote.frame.get());
  EXPECT_EQ(seen.url, "https://example.com/");
  EXPECT_EQ(*seen.details.GetDict().FindString(kPermissionEmbeddingOriginKey),
            "https://example.com/");

  // The handler is still installed and refuses video, so the denial is its answer, although
  // requester and embedder are the same origin.
  content::PermissionResult result = arbiter_.GetPermissionResultForOriginWithoutContext(
      PermissionType::kVideoCapture, url::Url("https://a.example/").GetOrigin(),
      url::Url("https://a.example/").GetOrigin());
  EXPECT_EQ(result.status, kDenied);
  EXPECT_EQ(result.source, 0);
  // Process, frame and callback are all empty here, which the subscription accepts; it returns 0
  // since no change is ever reported.
  EXPECT_EQ(arbiter_.SubscribePermissionStatusChange(
                PermissionType::kNotifications, nullptr, nullptr, url::Url("https://a.example/"),
                base::RepeatingCallback<void(PermissionStatus)>()),
            0);
}

// Builds the device dictionary for the HID and USB cases alike. A null `serial` leaves the key out
// altogether, which the matching treats as a device that cannot be recognised again.
base::Value::Dict HidDevice(int vendor, int product, const char* serial) {
  base::Value::Dict device;
  device.Set(kDeviceVendorIdKey, vendor);
  device.Set(kDeviceProductIdKey, product);
  if (serial)
    device.Set(kDeviceSerialNumberKey, serial);
  return device;
}

TEST_F(PermissionArbiterTest, DeviceGrantsFollowTheHandlerAndTheSessionsList) {
  const url::Origin origin = url::Url("https://example.com/").GetOrigin();
  const base::Value::Dict device = HidDevice(0x1234, 0x5678, "A1");
  // Neither handler nor list entry: the answer for an unknown device is no.
  EXPECT_FALSE(arbiter_.CheckDevicePermission(PermissionType::kHid, origin, device));

  // Granted while a handler decides: the session records nothing.
  int handler_calls = 0;
  arbiter_.SetDeviceCheckHandler(base::BindRepeating(
      [](int* calls, PermissionType, const url::Origin&, const base::Value::Dict&) {
        ++*calls;
        return true;
      },
      &handler_calls));
  arbiter_.GrantDevicePermission(PermissionType::kHid, origin, device);
  EXPECT_TRUE(arbiter_.CheckDevicePermission(PermissionType::kHid, origin, device));
  // Exactly one call, from the check; recording a grant does not consult the handler.
  EXPECT_EQ(handler_calls, 1);
  arbiter_.SetDeviceCheckHandler({});
  // With the handler gone the session's list decides, and it is empty: the grant made a few lines
  // up was not recorded.
  EXPECT_FALSE(arbiter_.CheckDevicePermission(PermissionType::kHid, origin, device));

  // Without a handler the list decides; a revoke edits it even while a handler is set.
  arbiter_.GrantDevicePermission(PermissionType::kHid, origin, device);
  EXPECT_TRUE(arbiter_.CheckDevicePermission(PermissionType::kHid, origin, device));
  // The kind is part of a grant, so the same device at the same origin is not granted for USB by
  // its HID entry.
  EXPECT_FALSE(arbiter_.CheckDevicePermission(PermissionType::kUsb, origin, device));
  // This handler says yes to everything and would hide the effect of the revoke, so it is removed
  // again before the list is checked.
  arbiter_.SetDeviceCheckHandler(base::BindRepeating(
      [](PermissionType, const url::Origin&, const base::Value::Dict&) { return true; }));
  arbiter_.RevokeDevicePermission(PermissionType::kHid, origin, device);
  arbiter_.SetDeviceCheckHandler({});
  EXPECT_FALSE(arbiter_.CheckDevicePermission(PermissionType::kHid, origin, device));
}

// Tries the matching rule on its own with pairs of dictionaries, then the store's grant, revoke
// and count, which show the rule's consequences for stored entries.
TEST_F(PermissionArbiterTest, GrantedDeviceMatching) {
  base::Value::Dict port_a;
  port_a.Set(kSerialPortIdentityKey, "ttyUSB0-id");
  base::Value::Dict no_ids;
  no_ids.Set(kDeviceSerialNumberKey, "A1");
  struct Case {
    base::Value::Dict requested;
    base::Value::Dict stored;
    PermissionType kind;
    bool matches;
  };
  std::vector<Case> cases;
  cases.push_back({HidDevice(1, 2, "A1"), HidDevice(1, 2, "A1"), PermissionType::kHid, true});
  // The serial numbers agree but the products are 2 and 3. A serial number alone does not identify
  // a device once the ids differ.
  cases.push_back({HidDevice(1, 2, "A1"), HidDevice(1, 3, "A1"), PermissionType::kUsb, false});
  // Identical dictionaries still do not match without a serial number, as two devices of one model
  // would look the same.
  cases.push_back(
      {HidDevice(1, 2, nullptr), HidDevice(1, 2, nullptr), PermissionType::kHid, false});
  // Vendor and product are missing on both sides, which counts as equal, so the shared serial
  // number decides. In the next row only one side lacks them, and that is a difference.
  cases.push_back({no_ids.Clone(), no_ids.Clone(), PermissionType::kHid, true});
  cases.push_back({no_ids.Clone(), HidDevice(1, 2, "A1"), PermissionType::kHid, false});
  // Serial ports are matched by their identity key. The row after it compares a port with a stored
  // entry that has no such key, and fails.
  cases.push_back({port_a.Clone(), port_a.Clone(), PermissionType::kSerial, true});
  cases.push_back({port_a.Clone(), HidDevice(1, 2, "A1"), PermissionType::kSerial, false});
  // Equal dictionaries do not help for a kind that is not a device kind.
  cases.push_back(
      {HidDevice(1, 2, "A1"), HidDevice(1, 2, "A1"), PermissionType::kNotifications, false});
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(GrantedDeviceMatches(cases[i].requested, cases[i].stored, cases[i].kind),
              cases[i].matches);
  }

  // A device without a serial number stays in the store, found by neither check nor revoke.
  const url::Origin origin = url::Url("https://example.com/").GetOrigin();
  devices_.Grant(origin, HidDevice(1, 2, nullptr), PermissionType::kHid);
  devices_.Revoke(origin, HidDevice(1, 2, nullptr), PermissionType::kHid);
  // The count does not go through the matching, so it still sees the entry that the revoke before
  // it could not find.
  EXPECT_EQ(devices_.CountForOrigin(origin, PermissionType::kHid), 1u);
  EXPECT_FALSE(devices_.Check(origin, HidDevice(1, 2, nullptr), PermissionType::kHid));
  // Revoking for an origin without an entry changes nothing; one granted twice is stored twice,
  // and a revoke removes both.
  const url::Origin other = url::Url("https://other.example/").GetOrigin();
  // The count goes from 2 after these grants, through 2 after the revoke for an origin unknown to
  // the store, to 0 after the revoke for this one.
  devices_.Grant(other, HidDevice(1, 2, "A1"), PermissionType::kHid);
  devices_.Grant(other, HidDevice(1, 2, "A1"), PermissionType::kHid);
  devices_.Revoke(url::Url("https://nobody.example/").GetOrigin(), HidDevice(1, 2, "A1"),
                  PermissionType::kHid);
  EXPECT_EQ(devices_.CountForOrigin(other, PermissionType::kHid), 2u);
  devices_.Revoke(other, HidDevice(1, 2, "A1"), PermissionType::kHid);
  EXPECT_EQ(devices_.CountForOrigin(other, PermissionType::kHid), 0u);
  EXPECT_FALSE(devices_.Check(other, HidDevice(1, 2, "A1"), PermissionType::kHid));
  // Nothing is granted to an opaque origin, which every sandboxed document shares.
  devices_.Grant(url::Origin(), HidDevice(1, 2, "A1"), PermissionType::kHid);
  EXPECT_FALSE(devices_.Check(url::Origin(), HidDevice(1, 2, "A1"), PermissionType::kHid));
}

TEST_F(PermissionArbiterTest, ProtectedUsbClassesAndPairing) {
  const std::vector<uint8_t> protected_classes = {0x03, 0x08, 0x42};
  // Without a handler the list comes back unchanged, in the same order and including the code that
  // has no name.
  EXPECT_EQ(arbiter_.CheckProtectedUsbClasses(protected_classes), protected_classes);
  std::vector<std::string> names_seen;
  arbiter_.SetUsbClassHandler(base::BindRepeating(
      [](std::vector<std::string>* seen, const std::vector<std::string>& names) {
        *seen = names;
        // An empty result means that no class stays protected. It covers 0x42 too, a code the
        // handler was never told about because only 0x03 and 0x08 have names here.
        return std::vector<uint8_t>();
      },
      &names_seen));
  EXPECT_TRUE(arbiter_.CheckProtectedUsbClasses(protected_classes).empty());
  EXPECT_EQ(names_seen, (std::vector<std::string>{"hid", "mass-storage"}));
  // The lookup reports success by its return value and the code through the pointer, so read
  // `code` only after a true result.
  uint8_t code = 0;
  EXPECT_TRUE(ProtectedUsbClassFromScript("smart-card", &code));
  EXPECT_EQ(code, 0x0B);
  EXPECT_FALSE(ProtectedUsbClassFromScript("printer", &code));

  // The optional tells a refusal apart from no answer at all. No run loop is spun, so the refusal
  // has to arrive inside the call.
  std::optional<base::Value::Dict> answer;
  arbiter_.AskBluetoothPairing(
      base::Value::Dict(), content::GlobalFrameId{1, 1},
      base::BindOnce([](std::optional<base::Value::Dict>* out,
                        base::Value::Dict answer) { *out = std::move(answer); },
                     &answer));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->FindBool(kPairingConfirmedKey), false);
}

// A page whose main document holds a fenced frame (with a frame inside it) and an iframe: every
// question from inside the fenced frame is denied without a handler being asked, whatever the
// handlers would say; the iframe's go to them.
class FencedFramePermissionTest : public testing::Test {
 protected:
  // Writes a small page to disk, loads it and runs the loop until the load has settled, so that a
  // main frame exists when the test asks for it. EXPECT is used because gtest's fatal assertions
  // return from the function, which a constructor cannot do.
  FencedFramePermissionTest() {
    EXPECT_TRUE(temp_dir_.CreateUniqueTempDir());
    EXPECT_TRUE(base::WriteFile(temp_dir_.GetPath().Append("a.html"), "<title>A</title>"));
    page_ = content::PageContents::Create(content::PageContents::CreateParams(nullptr));
    EXPECT_TRUE(page_->GetController().LoadURL(
        url::Url("file://" + temp_dir_.GetPath().Append("a.html").value())));
    base::RunLoop().RunUntilIdle();
  }
  // The page goes first, then the tasks its end has posted are run, and the process hosts are
  // destroyed last. The executor is a member and still exists at this point.
  ~FencedFramePermissionTest() override {
    page_.reset();
    base::RunLoop().RunUntilIdle();
    content::DestroyOwnedRenderProcessHostsForTesting();
  }

  // Creates the child through the parent's process and looks it up by the routing id from the
  // reply. The reply must come inside the call, since it writes to a local and no loop is run;
  // otherwise the id stays -1. Callers assert that the returned frame is not null.
  content::FrameHost* AddChild(content::FrameHost* parent, bool fenced) {
    int routing_id = -1;
    parent->GetProcess()->CreateChildFrame(
        parent->GetRoutingID(), "", fenced,
        base::BindOnce(
            [](int* out, const content::mojom::ChildFrame& child) { *out = child.routing_id; },
            &routing_id));
    return parent->GetProcess()->FindFrame(routing_id);
  }

  // The order matters at destruction: the page goes before the renderer factory and the executor,
  // and the arbiter before its device store.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir temp_dir_;
  content::TestRendererFactory renderers_;
  std::unique_ptr<content::PageContents> page_;
  GrantedDeviceStore devices_;
  PermissionArbiter arbiter_{&devices_};
};

TEST_F(FencedFramePermissionTest, EveryQuestionFromInsideAFencedFrameIsDenied) {
  content::FrameHost* main = page_->GetPrimaryMainFrame();
  ASSERT_TRUE(main);
  content::FrameHost* fenced = AddChild(main, /*fenced=*/true);
  content::FrameHost* iframe = AddChild(main, /*fenced=*/false);
  ASSERT_TRUE(fenced && iframe);
  // Not fenced itself, only placed inside the fenced frame, so its denials have to come from
  // looking at the frames above it.
  content::FrameHost* nested = AddChild(fenced, /*fenced=*/false);
  ASSERT_TRUE(nested);
  // Both handlers add to this one counter, so it tells how often the application was asked by
  // either road.
  int asked = 0;
  arbiter_.SetRequestHandler(base::BindRepeating(
      [](int* asked, content::PageContents*, PermissionType,
         PermissionArbiter::ResponseCallback response, const base::Value&) {
        ++*asked;
        response.Run(kGranted);
      },
      &asked));
  arbiter_.SetCheckHandler(base::BindRepeating(
      [](int* asked, content::PageContents*, PermissionType, const url::Url&, const base::Value&) {
        ++*asked;
        return true;
      },
      &asked));
  const url::Origin embedded = url::Url("https://ads.example/").GetOrigin();
  const struct {
    const char* name;
    content::FrameHost* frame;
    PermissionStatus answer;
  } cases[] = {
      {"the fenced frame", fenced, kDenied},
      {"a frame inside it", nested, kDenied},
      {"an iframe beside it", iframe, kGranted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    asked = 0;
    content::PermissionRequestDescription description;
    description.permissions = {PermissionType::kGeolocation, PermissionType::kNotifications};
    std::optional<Statuses> statuses;
    arbiter_.RequestPermissions(
        c.frame, description,
        base::BindOnce([](std::optional<Statuses>* out, const Statuses& answer) { *out = answer; },
                       &statuses));
    // Two kinds were asked for, so two equal statuses are expected. A fenced frame's request is
    // answered in full, not dropped.
    EXPECT_EQ(statuses, Statuses(2, c.answer));
    std::optional<PermissionStatus> single;
    arbiter_.RequestPermission(
        PermissionType::kAudioCapture, c.frame, url::Url("file:///"), /*user_gesture=*/true, {},
        base::BindOnce(
            [](std::optional<PermissionStatus>* out, PermissionStatus answer) { *out = answer; },
            &single));
    EXPECT_EQ(single, c.answer);
    EXPECT_EQ(arbiter_.GetPermissionStatusForCurrentDocument(PermissionType::kGeolocation, c.frame),
              c.answer);
    EXPECT_EQ(arbiter_.GetPermissionStatusForEmbeddedRequester(PermissionType::kGeolocation,
                                                               c.frame, embedded),
              c.answer);
    // For the iframe, the two kinds of the first request, the single request and the two status
    // queries make 2 + 1 + 2 = 5 calls. For the other two frames any call at all would mean that
    // the application was asked.
    EXPECT_EQ(asked, c.answer == kGranted ? 5 : 0);
  }
}

}  // namespace
}  // namespace brindlex
