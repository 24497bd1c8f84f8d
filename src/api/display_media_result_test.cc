#include "src/api/display_media_result.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/utf_string_conversions.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/page_contents.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/api/frame_object.h"
#include "src/bindings/event_emitter.h"

namespace brindlex {
namespace {

using content::DesktopMediaId;
using content::MediaStreamRequestResult;
using content::MediaStreamType;

struct Reply {
  content::StreamDevicesSet devices;
  MediaStreamRequestResult result;
};

class DisplayMediaResultTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    {
      v8::HandleScope scope(isolate());
      SetEventEmitterPrototype(
          isolate(), RunScript("(class { emit() { return false; } }).prototype").As<v8::Object>());
    }
    page_ = content::PageContents::Create(content::PageContents::CreateParams(nullptr));
    auto frame =
        std::make_unique<content::FrameHost>(page_.get(), nullptr, content::GlobalFrameId{5, 9});
    frame_ = frame.get();
    page_->GetRootNode()->SetCurrentFrameHost(std::move(frame));
  }
  void TearDown() override {
    page_.reset();
    V8Test::TearDown();
  }

  // Runs the script handler `source` for a request of `video` and `audio`; the handler may use
  // the global `frame` (the page's main frame object).
  std::vector<Reply> Run(const std::string& source,
                         MediaStreamType video,
                         MediaStreamType audio,
                         std::string audio_device_id = std::string()) {
    v8::HandleScope scope(isolate());
    SetGlobal("frame", FrameObject::ToScript(isolate(), frame_));
    content::MediaStreamRequest request;
    request.render_process_id = 5;
    request.render_frame_id = 9;
    request.security_origin = url::Url("file:///app/index.html");
    request.video_type = video;
    request.audio_type = audio;
    request.requested_audio_device_id = std::move(audio_device_id);
    // Kept beyond the call: a reply function the handler keeps may answer at any later time.
    last_replies_ = std::make_shared<std::vector<Reply>>();
    DisplayMediaHandlerFromScript(isolate(), RunScript(source).As<v8::Function>())
        .Run(request,
             base::BindOnce(
                 [](const std::shared_ptr<std::vector<Reply>>& replies,
                    const content::StreamDevicesSet& devices, MediaStreamRequestResult result) {
                   replies->push_back({devices, result});
                 },
                 last_replies_));
    return *last_replies_;
  }

  // The replies of the last Run(), those given since included.
  std::shared_ptr<std::vector<Reply>> last_replies_;

  std::unique_ptr<content::PageContents> page_;
  content::FrameHost* frame_ = nullptr;
};

constexpr MediaStreamType kVideo = MediaStreamType::kDisplayVideoCapture;
constexpr MediaStreamType kAudio = MediaStreamType::kDisplayAudioCapture;
constexpr MediaStreamType kNone = MediaStreamType::kNoService;

TEST_F(DisplayMediaResultTest, RefusalsAndTheirErrors) {
  struct Case {
    const char* answer;
    MediaStreamType video;
    MediaStreamType audio;
    // The TypeError the callback throws; null: none.
    std::optional<std::string_view> error;
  } cases[] = {
      {"null", kVideo, kNone, std::nullopt},
      {"undefined", kVideo, kNone, std::nullopt},
      {"", kVideo, kNone, std::nullopt},
      {"'screen:1:0'", kVideo, kNone, kDisplayMediaAnswerError},
      {"{video: 42}", kVideo, kNone, kDisplayMediaVideoError},
      {"{video: {id: 'screen:1:0'}}", kVideo, kNone, kDisplayMediaVideoError},
      {"{audio: 42}", kNone, kAudio, kDisplayMediaAudioError},
      {"{audio: 'loopback'}", kVideo, kAudio, kDisplayMediaNoVideoError},
      {"{}", kVideo, kNone, kDisplayMediaNoVideoError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::vector<Reply> replies =
        Run(std::string("(request, callback) => { globalThis.error = null; try { callback(") +
                c.answer + "); } catch (e) { globalThis.error = e.message; } }",
            c.video, c.audio);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].devices.empty());
    EXPECT_EQ(replies[0].result, MediaStreamRequestResult::kCaptureFailure);
    v8::HandleScope scope(isolate());
    EXPECT_EQ(RunScriptToString("error"), c.error ? std::string(*c.error) : "null");
  }
}

TEST_F(DisplayMediaResultTest, SourcesBecomeDevices) {
  struct Case {
    const char* answer;
    MediaStreamType video;
    MediaStreamType audio;
    std::optional<content::MediaStreamDevice> video_device;
    std::optional<content::MediaStreamDevice> audio_device;
  };
  DesktopMediaId page_source;
  page_source.type = DesktopMediaId::Type::kWebContents;
  page_source.render_process_id = 5;
  page_source.main_render_frame_id = 9;
  DesktopMediaId muted_page = page_source;
  muted_page.disable_local_echo = true;
  const Case cases[] = {
      {"{video: {id: 'screen:1:0', name: 'Screen 1'}}", kVideo, kNone,
       content::MediaStreamDevice(kVideo, "screen:1:0", "Screen 1"), std::nullopt},
      // Only what was asked for counts.
      {"{video: {id: 'screen:1:0', name: 'S'}, audio: 'loopback'}", kVideo, kNone,
       content::MediaStreamDevice(kVideo, "screen:1:0", "S"), std::nullopt},
      {"{audio: 'loopback'}", kNone, kAudio, std::nullopt,
       content::MediaStreamDevice(kAudio, "loopback", "System audio")},
      {"{video: frame}", kVideo, kNone,
       content::MediaStreamDevice(kVideo, page_source.ToString(),
                                  base::UTF16ToUTF8(page_->GetTitle())),
       std::nullopt},
      {"{video: frame, audio: frame}", kVideo, kAudio,
       content::MediaStreamDevice(kVideo, page_source.ToString(),
                                  base::UTF16ToUTF8(page_->GetTitle())),
       content::MediaStreamDevice(kAudio, muted_page.ToString(), "Tab audio")},
      {"{video: frame, audio: frame, enableLocalEcho: true}", kVideo, kAudio,
       content::MediaStreamDevice(kVideo, page_source.ToString(),
                                  base::UTF16ToUTF8(page_->GetTitle())),
       content::MediaStreamDevice(kAudio, page_source.ToString(), "Tab audio")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::vector<Reply> replies =
        Run(std::string("(request, callback) => callback(") + c.answer + ")", c.video, c.audio);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].result, MediaStreamRequestResult::kOk);
    ASSERT_EQ(replies[0].devices.size(), 1u);
    const content::StreamDevices& stream = replies[0].devices[0];
    const auto without_info = [](std::optional<content::MediaStreamDevice> device) {
      if (device)
        device->display_media_info.reset();
      return device;
    };
    EXPECT_EQ(without_info(stream.video_device), c.video_device);
    EXPECT_EQ(without_info(stream.audio_device), c.audio_device);
  }
}

TEST_F(DisplayMediaResultTest, DisplayInformationFollowsTheSourceKind) {
  struct Case {
    const char* id;
    int32_t surface;
    int32_t cursor;
  } cases[] = {
      {"screen:1:0", 0, 1},
      {"window:42:0", 1, 1},
      {"web-contents-media-stream://5:9", 2, 2},
      {"nonsense", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const content::DisplayMediaInformation info =
        CaptureSourceDisplayInfo(DesktopMediaId::Parse(c.id));
    EXPECT_EQ(info.display_surface, c.surface);
    EXPECT_EQ(info.cursor, c.cursor);
    EXPECT_TRUE(info.logical_surface);
  }
}

TEST_F(DisplayMediaResultTest, TheRequestAndOneAnswer) {
  const std::vector<Reply> replies = Run(
      "(request, callback) => {"
      "  globalThis.seen = [request.frame !== null, request.securityOrigin,"
      "                     request.userGesture, request.videoRequested, request.audioRequested];"
      "  callback({video: {id: 'screen:1:0', name: 'S'}});"
      "  try { callback(null); } catch (e) { globalThis.again = e.name; }"
      "}",
      kVideo, kNone);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].result, MediaStreamRequestResult::kOk);
  v8::HandleScope scope(isolate());
  EXPECT_EQ(RunScriptToString("seen"), "true,file:///app/index.html,false,true,false");
  EXPECT_EQ(RunScriptToString("again"), "TypeError");

  // A handler that throws refuses at once; one that keeps the callback leaves the answer open,
  // until it lets the callback go unanswered: then the capture is refused.
  EXPECT_EQ(Run("() => { throw new Error('no'); }", kVideo, kNone).size(), 1u);
  EXPECT_TRUE(Run("(r, callback) => { globalThis.kept = callback; }", kVideo, kNone).empty());
  RunScript("delete globalThis.kept;");
  CollectAllGarbage();
  ASSERT_EQ(last_replies_->size(), 1u);
  EXPECT_EQ(last_replies_->front().result, MediaStreamRequestResult::kCaptureFailure);
}

}  // namespace
}  // namespace brindlex
