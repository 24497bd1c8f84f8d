/*
 * Exercises the helper against a real session, page and arbiter, replacing only the handlers an
 * application would install. The fixture builds a fresh session and page for each of its tests,
 * and two handler setters choose between parking requests in `asked_` and answering them on the
 * spot. With answers given on the spot, a test can read the result straight after the call. The
 * tests move from the arbiter's defaults through status conversion and details to media answers
 * and synchronous checks. A last test, outside the fixture, covers the text form of capture source
 * ids.
 */
#include "src/services/contents_permission_helper.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/files.h"
#include "engine/base/path_service.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/testing/run_until_idle_with_pool.h"
#include "engine/base/thread_pool.h"
#include "engine/content/content_client.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/content/testing/render_process_host_testing.h"
#include "engine/content/testing/test_renderer.h"
#include "src/browser/embedder_browser_client.h"
#include "src/browser/permission_arbiter.h"
#include "src/browser/session_context.h"
#include "src/browser/testing/media_capture_testing.h"
#include "src/startup/runtime_path_provider.h"

namespace brindlex {
namespace {

using content::MediaStreamDevice;
using content::MediaStreamRequest;
using content::MediaStreamRequestResult;
using content::MediaStreamType;
using content::PermissionStatus;
using content::PermissionType;

// A request parked by KeepRequests. Holding the response lets a test decide when the answer
// arrives, even after the page has been destroyed.
struct Asked {
  PermissionType kind;
  PermissionArbiter::ResponseCallback response;
  base::Value details;
};

// Both arguments of one media response, stored together so that an empty optional of this type
// means that no answer came.
struct MediaAnswer {
  content::StreamDevicesSet devices;
  MediaStreamRequestResult result;
};

class ContentsPermissionHelperTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    ASSERT_TRUE(base::WriteFile(temp_dir_.GetPath().Append("index.html"), "<title>app</title>"));
    // The command line is global to the process, so it is cleared before Init and again in
    // TearDown; otherwise arguments could carry over from one test to the next.
    base::CommandLine::Reset();
    const char* argv[] = {"brindlex_services_unittests"};
    base::CommandLine::Init(1, argv);
    // Set before the session is created, so that any session path looked up from then on lies in
    // the temporary directory.
    ASSERT_TRUE(base::PathService::Override(kPathKeySessionData, temp_dir_.GetPath()));
    base::ThreadPoolInstance::Create("ContentsPermissionHelperTest");
    base::ThreadPoolInstance::Get()->Start();
    // The page on the next line must be built on a SessionContext, because the helper casts the
    // page's browser context to that type without a check.
    session_ = SessionContext::ForPartition("permission-helper", /*in_memory=*/true, {});
    page_ = std::make_unique<content::PageContents>(session_);
    // A bare PageContents has no helper, as OneHelperPerPage shows, so the fixture attaches one by
    // hand before fetching it.
    ContentsPermissionHelper::CreateForContents(page_.get());
    helper_ = ContentsPermissionHelper::FromContents(page_.get());
  }

  // Takes things down in reverse order of dependence: the page, then tasks still queued, then
  // render process hosts, then sessions, and the thread pool last. The page uses the session and
  // must go first; its helper goes with it, so `helper_` dangles from the first line on. A test
  // may already have reset the page, which makes that line a no-op.
  void TearDown() override {
    page_.reset();
    base::test::RunUntilIdleWithPool();
    content::DestroyOwnedRenderProcessHostsForTesting();
    SessionContext::DestroyAll();
    base::ThreadPoolInstance::Set(nullptr);
    base::PathService::RemoveOverrideForTesting(kPathKeySessionData);
    base::CommandLine::Reset();
  }

  void Load(const std::string& url) {
    ASSERT_TRUE(page_->GetController().LoadURL(url::Url(url)));
    base::test::RunUntilIdleWithPool();
    ASSERT_EQ(page_->GetLastCommittedURL().href(), url);
  }
  void LoadAppPage() { Load("file://" + temp_dir_.GetPath().Append("index.html").value()); }
  PermissionArbiter* arbiter() { return session_->GetPermissionArbiter(); }

  // Every request the handler gets waits for the test's answer.
  void KeepRequests() {
    arbiter()->SetRequestHandler(base::BindRepeating(
        [](std::vector<Asked>* asked, content::PageContents*, PermissionType kind,
           PermissionArbiter::ResponseCallback response, const base::Value& details) {
          // The details arrive by const reference and belong to the caller, so a clone is kept.
          // Requests pile up in call order; a test that reuses the vector has to clear it first.
          asked->push_back({kind, std::move(response), details.Clone()});
        },
        &asked_));
  }
  // Every request is answered at once with `status`.
  void AnswerRequestsWith(PermissionStatus status) {
    // Replaces whatever handler was set before, including the parking one. The response runs
    // inside the request call, so the helper's callback has fired by the time the Ask method
    // returns.
    arbiter()->SetRequestHandler(
        base::BindRepeating([](PermissionStatus status, content::PageContents*, PermissionType,
                               PermissionArbiter::ResponseCallback response,
                               const base::Value&) { response.Run(status); },
                            status));
  }

  // Call this after a page is loaded: the security origin is taken from the last committed URL.
  // The frame is identified by its two ids, which the helper later resolves back to the main
  // frame.
  MediaStreamRequest MainFrameRequest(MediaStreamType audio, MediaStreamType video) {
    MediaStreamRequest request;
    const content::GlobalFrameId id = page_->GetPrimaryMainFrame()->GetGlobalId();
    request.render_process_id = id.process_id;
    request.render_frame_id = id.routing_id;
    request.security_origin = page_->GetLastCommittedURL();
    request.audio_type = audio;
    request.video_type = video;
    return request;
  }

  std::optional<MediaAnswer> AskMedia(const MediaStreamRequest& request) {
    // Shared ownership, because the callback can outlive this function: with KeepRequests in force
    // the response stays parked in `asked_`, and a reference to a local would dangle.
    auto answer = std::make_shared<std::optional<MediaAnswer>>();
    helper_->AskMediaAccessPermission(request, [answer](const content::StreamDevicesSet& devices,
                                                        MediaStreamRequestResult result) {
      *answer = MediaAnswer{devices, result};
    });
    // Returns what has arrived by now, so the result is empty when the handler has not answered
    // yet.
    return *answer;
  }

  // Declared first, hence constructed before and destroyed after the other members.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir temp_dir_;
  content::TestRendererFactory renderers_;
  // Not owned here: sessions are released by DestroyAll in TearDown. `helper_` below is likewise
  // borrowed, from the page.
  SessionContext* session_ = nullptr;
  std::unique_ptr<content::PageContents> page_;
  ContentsPermissionHelper* helper_ = nullptr;
  std::vector<Asked> asked_;
};

TEST_F(ContentsPermissionHelperTest, OneHelperPerPage) {
  // The second call must leave the helper from SetUp in place, which comparing the pointers
  // proves.
  ContentsPermissionHelper::CreateForContents(page_.get());
  EXPECT_EQ(ContentsPermissionHelper::FromContents(page_.get()), helper_);
  // This page is local and dies at the end of the test body, before TearDown destroys the session
  // it was built on.
  content::PageContents other(session_);
  EXPECT_EQ(ContentsPermissionHelper::FromContents(&other), nullptr);
}

TEST_F(ContentsPermissionHelperTest, WithoutHandlerOnlyTheApplicationsPagesAreGranted) {
  LoadAppPage();
  std::optional<bool> allowed;
  helper_->AskFullscreenPermission(page_->GetPrimaryMainFrame(),
                                   [&allowed](bool value) { allowed = value; });
  // Comparing the optional itself also catches a missing answer, since an empty optional equals
  // neither true nor false.
  EXPECT_EQ(allowed, true);
  EXPECT_TRUE(helper_->CheckMediaAccess(page_->GetLastCommittedURL(),
                                        MediaStreamType::kDeviceAudioCapture));

  Load("data:text/html,<title>remote</title>");
  // Clears the earlier true so that the next expectation can be met only by a new answer.
  allowed.reset();
  helper_->AskNotificationPermission(page_->GetPrimaryMainFrame(),
                                     [&allowed](bool value) { allowed = value; });
  EXPECT_EQ(allowed, false);
  EXPECT_FALSE(helper_->CheckSerialAccess(page_->GetLastCommittedURL().GetOrigin()));
}

TEST_F(ContentsPermissionHelperTest, WithoutHandlerExternalUrlsNeedAGestureAndAWebOrMailScheme) {
  LoadAppPage();
  // The first three rows vary the scheme with a gesture present. The fourth repeats the first URL
  // without the gesture, so the gesture alone accounts for the different result. The remaining
  // rows keep the gesture and fail on the URL.
  const struct {
    bool user_gesture;
    const char* url;
    bool allowed;
  } cases[] = {
      {true, "https://example.com/", true},
      {true, "http://example.com/", true},
      {true, "mailto:someone@example.com", true},
      {false, "https://example.com/", false},
      {true, "file:///etc/passwd", false},
      {true, "ms-settings:privacy", false},
      {true, "not a url", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    std::optional<bool> allowed;
    helper_->AskOpenExternalPermission(
        page_->GetPrimaryMainFrame(), [&allowed](bool value) { allowed = value; }, c.user_gesture,
        url::Url(c.url));
    EXPECT_EQ(allowed, c.allowed);
  }
  // The application's handler decides for itself.
  AnswerRequestsWith(PermissionStatus::kGranted);
  std::optional<bool> allowed;
  // Both default conditions are broken here, no gesture and a scheme refused in the table, so a
  // true result can come only from the handler.
  helper_->AskOpenExternalPermission(
      page_->GetPrimaryMainFrame(), [&allowed](bool value) { allowed = value; },
      /*user_gesture=*/false, url::Url("ms-settings:privacy"));
  EXPECT_EQ(allowed, true);

  // A remote page never opens one by default.
  arbiter()->SetRequestHandler({});
  // The empty handler set just above puts the defaults back in charge. With the granting handler
  // still installed, the request below would be allowed.
  Load("data:text/html,<title>remote</title>");
  allowed.reset();
  // The same gesture and URL were allowed in the first table row, which leaves the page as the
  // only reason for the refusal.
  helper_->AskOpenExternalPermission(
      page_->GetPrimaryMainFrame(), [&allowed](bool value) { allowed = value; },
      /*user_gesture=*/true, url::Url("https://example.com/"));
  EXPECT_EQ(allowed, false);
}

TEST_F(ContentsPermissionHelperTest, StatusesBecomeBooleansAndKindsAndDetailsAreTheHelpers) {
  LoadAppPage();
  // kAsk is the row to watch: it is not a denial, yet the caller must still see false.
  const struct {
    PermissionStatus status;
    bool allowed;
  } statuses[] = {{PermissionStatus::kGranted, true},
                  {PermissionStatus::kDenied, false},
                  {PermissionStatus::kAsk, false}};
  for (const auto& c : statuses) {
    AnswerRequestsWith(c.status);
    std::optional<bool> allowed;
    helper_->AskFullscreenPermission(page_->GetPrimaryMainFrame(),
                                     [&allowed](bool value) { allowed = value; });
    EXPECT_EQ(allowed, c.allowed);
  }

  // From here on nothing is answered; the two requests wait in `asked_`, in the order in which
  // they are made.
  KeepRequests();
  helper_->AskOpenExternalPermission(
      page_->GetPrimaryMainFrame(), [](bool) {},
      /*user_gesture=*/true, url::Url("mailto:someone@example.com"));
  helper_->AskNotificationPermission(page_->GetPrimaryMainFrame(), [](bool) {});
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_EQ(asked_[0].kind, PermissionType::kOpenExternal);
  EXPECT_EQ(*asked_[0].details.GetDict().FindString(kPermissionExternalUrlKey),
            "mailto:someone@example.com");
  EXPECT_EQ(asked_[1].kind, PermissionType::kNotifications);
  // The helper passes empty details for notifications, so finding this key shows that the arbiter
  // adds the requesting URL itself.
  EXPECT_EQ(*asked_[1].details.GetDict().FindString(kPermissionRequestingUrlKey),
            page_->GetLastCommittedURL().href());
}

TEST_F(ContentsPermissionHelperTest, LocksGetTheirFlagsBackAndNothingOnceThePageIsGone) {
  LoadAppPage();
  KeepRequests();
  struct PointerLock {
    content::PageContents* contents;
    bool user_gesture;
    bool last_unlocked_by_target;
    bool allowed;
  };
  // The optional stays empty until the callback runs, so the assertion on it further down also
  // proves that an answer came.
  std::optional<PointerLock> pointer;
  // The two flags differ on purpose: if they were swapped on the way back, both flag expectations
  // below would fail.
  helper_->AskPointerLockPermission(
      true, false,
      [&pointer](content::PageContents* contents, bool gesture, bool unlocked, bool allowed) {
        pointer = {contents, gesture, unlocked, allowed};
      });
  std::optional<bool> keyboard;
  helper_->AskKeyboardLockPermission(
      true, [&keyboard](content::PageContents*, bool esc_locked, bool allowed) {
        // Folded into one bool because the optional's emptiness is what counts at the end of this
        // test.
        keyboard = esc_locked && allowed;
      });
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_EQ(asked_[0].kind, PermissionType::kPointerLock);
  EXPECT_EQ(asked_[1].kind, PermissionType::kKeyboardLock);
  asked_[0].response.Run(PermissionStatus::kGranted);
  ASSERT_TRUE(pointer);
  EXPECT_EQ(pointer->contents, page_.get());
  EXPECT_TRUE(pointer->user_gesture);
  EXPECT_FALSE(pointer->last_unlocked_by_target);
  EXPECT_TRUE(pointer->allowed);

  // Destroys the helper as well. The parked response survives because `asked_` owns it, which
  // makes it possible to answer a question whose page is gone.
  page_.reset();
  asked_[1].response.Run(PermissionStatus::kGranted);
  // Tests that the optional is empty, not that it holds false. A callback that ran with a refusal
  // would fail here too.
  EXPECT_FALSE(keyboard);
}

TEST_F(ContentsPermissionHelperTest, MediaRequestDetailsListTheRequestedMedia) {
  LoadAppPage();
  KeepRequests();
  // The rows cover both device kinds, video alone, and a capture that adds no word. In the last
  // one the list must still be present, only empty.
  const struct {
    MediaStreamType audio;
    MediaStreamType video;
    std::vector<std::string> words;
  } cases[] = {
      {MediaStreamType::kDeviceAudioCapture,
       MediaStreamType::kDeviceVideoCapture,
       {"audio", "video"}},
      {MediaStreamType::kNoService, MediaStreamType::kDeviceVideoCapture, {"video"}},
      {MediaStreamType::kGumDesktopAudioCapture, MediaStreamType::kNoService, {}},
  };
  for (const auto& c : cases) {
    // The vector keeps the previous row's request, which would break the size check and leave
    // index 0 pointing at the wrong one.
    asked_.clear();
    // The result is ignored because the parked request is never answered; only the recorded
    // question matters.
    AskMedia(MainFrameRequest(c.audio, c.video));
    ASSERT_EQ(asked_.size(), 1u);
    // This holds for the video-only row as well: a media request is always asked under this one
    // kind, and the word list says which media it wants.
    EXPECT_EQ(asked_[0].kind, PermissionType::kAudioCapture);
    const base::Value::List* list = asked_[0].details.GetDict().FindList(kPermissionMediaTypesKey);
    ASSERT_TRUE(list);
    std::vector<std::string> words;
    for (const base::Value& word : *list)
      words.push_back(word.GetString());
    EXPECT_EQ(words, c.words);
    EXPECT_EQ(*asked_[0].details.GetDict().FindString(kPermissionSecurityOriginKey),
              page_->GetLastCommittedURL().href());
  }
}

// Device capture picks from the devices that the browser client answers with: the runtime's,
// the process's media capture dispatcher.
TEST_F(ContentsPermissionHelperTest, MediaAnswers) {
  // Both clients live on the stack while the global setting points at them, so the previous client
  // is saved here and restored at the end of the test.
  EmbedderBrowserClient browser_client;
  content::ContentClient content_client;
  content_client.set_browser(&browser_client);
  content::ContentClient* previous = content::GetContentClient();
  content::SetContentClient(&content_client);
  LoadAppPage();
  // One microphone and an empty camera list: the "microphone" row therefore gets "mic1", and the
  // "no camera" row is granted permission but ends in kNoHardware.
  SetMediaCaptureDevicesForTesting(
      {MediaStreamDevice(MediaStreamType::kDeviceAudioCapture, "mic1", "Microphone")}, {});
  struct Case {
    const char* name;
    PermissionStatus status;
    MediaStreamType audio;
    MediaStreamType video;
    std::string requested_video_id;
    MediaStreamRequestResult result;
    std::optional<MediaStreamDevice> audio_device;
    std::optional<MediaStreamDevice> video_device;
  };
  // Each row follows one path through the helper's media answer. "whole screen" names no source
  // and gets "screen:-1:0"; "named window" keeps its own id but still bears the name "Screen".
  // "tab" fills both halves of a single entry. "nothing asked" is granted and still unsupported,
  // because neither half has a capture type.
  const Case cases[] = {
      {"denied", PermissionStatus::kDenied, MediaStreamType::kDeviceAudioCapture,
       MediaStreamType::kDeviceVideoCapture, "", MediaStreamRequestResult::kPermissionDenied,
       std::nullopt, std::nullopt},
      {"desktop audio", PermissionStatus::kGranted, MediaStreamType::kGumDesktopAudioCapture,
       MediaStreamType::kNoService, "", MediaStreamRequestResult::kOk,
       MediaStreamDevice(MediaStreamType::kGumDesktopAudioCapture, "loopback", "System Audio"),
       std::nullopt},
      {"whole screen", PermissionStatus::kGranted, MediaStreamType::kNoService,
       MediaStreamType::kGumDesktopVideoCapture, "", MediaStreamRequestResult::kOk, std::nullopt,
       MediaStreamDevice(MediaStreamType::kGumDesktopVideoCapture, "screen:-1:0", "Screen")},
      {"named window", PermissionStatus::kGranted, MediaStreamType::kNoService,
       MediaStreamType::kGumDesktopVideoCapture, "window:42:7", MediaStreamRequestResult::kOk,
       std::nullopt,
       MediaStreamDevice(MediaStreamType::kGumDesktopVideoCapture, "window:42:7", "Screen")},
      {"tab", PermissionStatus::kGranted, MediaStreamType::kGumTabAudioCapture,
       MediaStreamType::kGumTabVideoCapture, "", MediaStreamRequestResult::kOk,
       MediaStreamDevice(MediaStreamType::kGumTabAudioCapture, "", ""),
       MediaStreamDevice(MediaStreamType::kGumTabVideoCapture, "", "")},
      {"microphone", PermissionStatus::kGranted, MediaStreamType::kDeviceAudioCapture,
       MediaStreamType::kNoService, "", MediaStreamRequestResult::kOk,
       MediaStreamDevice(MediaStreamType::kDeviceAudioCapture, "mic1", "Microphone"), std::nullopt},
      {"no camera", PermissionStatus::kGranted, MediaStreamType::kNoService,
       MediaStreamType::kDeviceVideoCapture, "", MediaStreamRequestResult::kNoHardware,
       std::nullopt, std::nullopt},
      {"display without handler", PermissionStatus::kGranted, MediaStreamType::kNoService,
       MediaStreamType::kDisplayVideoCapture, "", MediaStreamRequestResult::kNotSupported,
       std::nullopt, std::nullopt},
      {"nothing asked", PermissionStatus::kGranted, MediaStreamType::kNoService,
       MediaStreamType::kNoService, "", MediaStreamRequestResult::kNotSupported, std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerRequestsWith(c.status);
    MediaStreamRequest request = MainFrameRequest(c.audio, c.video);
    request.requested_video_device_id = c.requested_video_id;
    std::optional<MediaAnswer> answer = AskMedia(request);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, c.result);
    // A row that expects no device must bring back an empty set, not a set with a blank entry; the
    // next checks index the first entry and so are skipped.
    if (!c.audio_device && !c.video_device) {
      EXPECT_TRUE(answer->devices.empty());
      continue;
    }
    // Audio and video belong to the same entry, so one is the right size even for the "tab" row.
    // Comparing the optionals also verifies that the half not asked for stays unset.
    ASSERT_EQ(answer->devices.size(), 1u);
    EXPECT_EQ(answer->devices[0].audio_device, c.audio_device);
    EXPECT_EQ(answer->devices[0].video_device, c.video_device);
  }
  SetMediaCaptureDevicesForTesting({}, {});
  content::SetContentClient(previous);
}

TEST_F(ContentsPermissionHelperTest, DisplayCaptureGoesToTheSessionsHandler) {
  LoadAppPage();
  // Two handlers take part: this one grants the permission, and only then does the request reach
  // the display handler set below.
  AnswerRequestsWith(PermissionStatus::kGranted);
  std::vector<content::MediaResponseCallback> replies;
  session_->SetDisplayMediaHandler(base::BindRepeating(
      [](std::vector<content::MediaResponseCallback>* replies, const MediaStreamRequest&,
         content::MediaResponseCallback reply) { replies->push_back(std::move(reply)); },
      &replies));
  std::optional<MediaAnswer> answer;
  helper_->AskMediaAccessPermission(
      MainFrameRequest(MediaStreamType::kNoService, MediaStreamType::kDisplayVideoCapture),
      [&answer](const content::StreamDevicesSet& devices, MediaStreamRequestResult result) {
        answer = MediaAnswer{devices, result};
      });
  ASSERT_EQ(replies.size(), 1u);
  // The handler took the request but has not replied. An answer at this point would mean that the
  // "not supported" fallback had fired although a handler exists.
  EXPECT_FALSE(answer);
  // The reply passes through the handler's half of the shared callback and reaches the original
  // one unchanged, so kOk arrives as given.
  std::move(replies[0]).Run(content::StreamDevicesSet(1), MediaStreamRequestResult::kOk);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->result, MediaStreamRequestResult::kOk);
  // The handler holds a pointer to the local `replies`, so it is removed before that vector goes
  // out of scope.
  session_->SetDisplayMediaHandler({});
}

TEST_F(ContentsPermissionHelperTest, MediaChecksAskForTheirKindWithTheirWord) {
  LoadAppPage();
  std::vector<std::pair<PermissionType, std::string>> seen;
  // Approves everything, which puts the weight of the test on what was recorded: the kind and
  // media word of each check, in call order.
  arbiter()->SetCheckHandler(base::BindRepeating(
      [](std::vector<std::pair<PermissionType, std::string>>* seen, content::PageContents*,
         PermissionType kind, const url::Url&, const base::Value& details) {
        seen->emplace_back(kind, *details.GetDict().FindString(kPermissionMediaTypeKey));
        return true;
      },
      &seen));
  const url::Url origin = page_->GetLastCommittedURL();
  EXPECT_TRUE(helper_->CheckMediaAccess(origin, MediaStreamType::kDeviceVideoCapture));
  EXPECT_TRUE(helper_->CheckMediaAccess(origin, MediaStreamType::kDeviceAudioCapture));
  // Tab audio is neither device type, so it falls back to the audio kind with the word "unknown".
  EXPECT_TRUE(helper_->CheckMediaAccess(origin, MediaStreamType::kGumTabAudioCapture));
  using Seen = std::vector<std::pair<PermissionType, std::string>>;
  EXPECT_EQ(seen, (Seen{{PermissionType::kVideoCapture, "video"},
                        {PermissionType::kAudioCapture, "audio"},
                        {PermissionType::kAudioCapture, "unknown"}}));
}

// Needs no fixture, as the ids are plain values that depend on neither a page nor a session.
TEST(DesktopMediaIdTest, TextFormsRoundTrip) {
  content::DesktopMediaId screen;
  screen.type = content::DesktopMediaId::Type::kScreen;
  screen.id = -1;
  content::DesktopMediaId tab;
  // Uses other fields than the screen id does: the process and frame ids and the echo flag must
  // all survive the text form for the comparison to hold.
  tab.type = content::DesktopMediaId::Type::kWebContents;
  tab.render_process_id = 3;
  tab.main_render_frame_id = 7;
  tab.disable_local_echo = true;
  for (const content::DesktopMediaId& id : {screen, tab})
    EXPECT_EQ(content::DesktopMediaId::Parse(id.ToString()), id);
  // Malformed text must give kNone, not a half-filled id. "screen:1" lacks its last part,
  // "screen:a:0" has a letter where a number belongs, and "tv:1:0" is well shaped but starts with
  // an unknown type word.
  for (const char* bad : {"", "screen:1", "screen:a:0", "tv:1:0", "web-contents-media-stream://x"})
    EXPECT_EQ(content::DesktopMediaId::Parse(bad).type, content::DesktopMediaId::Type::kNone);
}

}  // namespace
}  // namespace brindlex
