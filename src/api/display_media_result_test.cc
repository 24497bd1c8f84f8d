/*
 * Checks what the engine gets back when a script handler answers a display capture request, and
 * what is reported about the source it chose. The fixture sets up V8 and a page with one frame;
 * its Run() turns script text into a handler, sends it a request and gathers the replies. The
 * handler tests read refusals, devices and late answers from that list, and look at script globals
 * for what the handler saw or caught. The remaining tests call CaptureSourceDisplayInfo() or
 * CaptureHandleConfig directly, on source ids and on pages built by MakePage().
 */
#include "src/api/display_media_result.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/browser_context.h"
#include "engine/content/capture_handle_config.h"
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

// One call of the reply callback. It holds its own copy of the devices, because the callback gets
// them by reference and the list of replies is read after the call has ended.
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
      // A class with nothing but emit() takes the place of the real emitter prototype. Its false
      // is what an emitter returns when nothing listens.
      SetEventEmitterPrototype(
          isolate(), RunScript("(class { emit() { return false; } }).prototype").As<v8::Object>());
    }
    page_ = content::PageContents::Create(content::PageContents::CreateParams(nullptr));
    // The ids 5 and 9 return in the request that Run() builds and in the page source that
    // SourcesBecomeDevices expects, so they have to change together.
    auto frame =
        std::make_unique<content::FrameHost>(page_.get(), nullptr, content::GlobalFrameId{5, 9});
    // Taken before the move below, which leaves `frame` empty. The pointer stays good until
    // TearDown() destroys the page.
    frame_ = frame.get();
    page_->GetRootNode()->SetCurrentFrameHost(std::move(frame));
  }
  void TearDown() override {
    // The page goes before the V8 environment, the reverse of SetUp(), since Run() may have made a
    // script object for its frame. frame_ must not be used after this.
    page_.reset();
    V8Test::TearDown();
  }

  // Runs the script handler `source` for a request of `video` and `audio`; the handler may use
  // the global `frame` (the page's main frame object).
  std::vector<Reply> Run(const std::string& source,
                         MediaStreamType video,
                         MediaStreamType audio,
                         std::string audio_device_id = std::string()) {
    // Closing this scope on return drops the local handles made here, so a callback is then kept
    // alive only by what the script itself stored. The garbage collection at the end of
    // TheRequestAndOneAnswer depends on that.
    v8::HandleScope scope(isolate());
    SetGlobal("frame", FrameObject::ToScript(isolate(), frame_));
    content::MediaStreamRequest request;
    // These name frame_, which is how the handler can find a frame in its request.
    request.render_process_id = 5;
    request.render_frame_id = 9;
    request.security_origin = url::Url("file:///app/index.html");
    request.video_type = video;
    request.audio_type = audio;
    request.requested_audio_device_id = std::move(audio_device_id);
    // Kept beyond the call: a reply function the handler keeps may answer at any later time.
    last_replies_ = std::make_shared<std::vector<Reply>>();
    // The reply callback binds its own reference to this call's list. A late answer to an earlier
    // Run() therefore lands in the list of that run and not in the one that has since replaced it
    // in last_replies_.
    DisplayMediaHandlerFromScript(isolate(), RunScript(source).As<v8::Function>())
        .Run(request,
             base::BindOnce(
                 [](const std::shared_ptr<std::vector<Reply>>& replies,
                    const content::StreamDevicesSet& devices, MediaStreamRequestResult result) {
                   replies->push_back({devices, result});
                 },
                 last_replies_));
    // A snapshot: replies given after this return show up in last_replies_ only.
    return *last_replies_;
  }

  // The replies of the last Run(), those given since included.
  std::shared_ptr<std::vector<Reply>> last_replies_;

  // Owns the frame that frame_ points to.
  std::unique_ptr<content::PageContents> page_;
  content::FrameHost* frame_ = nullptr;
};

constexpr MediaStreamType kVideo = MediaStreamType::kDisplayVideoCapture;
constexpr MediaStreamType kAudio = MediaStreamType::kDisplayAudioCapture;
constexpr MediaStreamType kNone = MediaStreamType::kNoService;

// Each answer must end in exactly one failed reply without devices, whether or not the callback
// also throws. Null, undefined and no argument are plain refusals; a malformed answer, or one
// lacking video that was asked for, throws as well. For example {audio: 'loopback'} fails when
// video and audio were requested, though the same answer is accepted in SourcesBecomeDevices,
// where only audio was.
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
    // The answer is pasted between the parentheses of the call, so the empty text becomes
    // callback() without arguments. The global error is reset first because globals outlast a
    // Run(), and the catch keeps the callback's exception from counting as the handler's own.
    const std::vector<Reply> replies =
        Run(std::string("(request, callback) => { globalThis.error = null; try { callback(") +
                c.answer + "); } catch (e) { globalThis.error = e.message; } }",
            c.video, c.audio);
    // Fatal, since the next lines index the first reply.
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].devices.empty());
    EXPECT_EQ(replies[0].result, MediaStreamRequestResult::kCaptureFailure);
    v8::HandleScope scope(isolate());
    // When nothing was thrown the global is still null, which turns into the text "null".
    EXPECT_EQ(RunScriptToString("error"), c.error ? std::string(*c.error) : "null");
  }
}

// Each accepted answer must give one stream whose devices have the expected type, id and name. A
// device that was not requested stays absent even if the answer offers it.
TEST_F(DisplayMediaResultTest, SourcesBecomeDevices) {
  struct Case {
    const char* answer;
    MediaStreamType video;
    MediaStreamType audio;
    std::optional<content::MediaStreamDevice> video_device;
    std::optional<content::MediaStreamDevice> audio_device;
  };
  // Describes frame_ by its ids, so its text form is the device id expected when the handler
  // answers with `frame`.
  DesktopMediaId page_source;
  page_source.type = DesktopMediaId::Type::kWebContents;
  page_source.render_process_id = 5;
  page_source.main_render_frame_id = 9;
  // The last two cases differ only in enableLocalEcho: without it the audio device must carry the
  // id of this source, with it that of page_source. The video id is the same in both.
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
    // Video and audio share a stream, so an answer with both still gives a set of one.
    ASSERT_EQ(replies[0].devices.size(), 1u);
    const content::StreamDevices& stream = replies[0].devices[0];
    // What names the device, without what it shows.
    const auto named = [](const std::optional<content::MediaStreamDevice>& device) {
      // An absent device stays empty here, so an unexpected device fails the comparison just as a
      // wrong name does.
      return device ? std::optional(std::make_tuple(device->type, device->id, device->name))
                    : std::nullopt;
    };
    EXPECT_EQ(named(stream.video_device), named(c.video_device));
    EXPECT_EQ(named(stream.audio_device), named(c.audio_device));
  }
}

// The surface and cursor values must follow from the kind of source in the id. Text that names no
// source gives surface 0, as a screen does, but cursor 0 where a screen has 1.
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
    // No page and an opaque origin are passed, which shows that these values need neither.
    const content::DisplayMediaInformation info =
        CaptureSourceDisplayInfo(nullptr, url::Origin(), DesktopMediaId::Parse(c.id));
    EXPECT_EQ(info.display_surface, c.surface);
    EXPECT_EQ(info.cursor, c.cursor);
    EXPECT_TRUE(info.logical_surface);
  }
}

// A browser context reduced to the one property the capture handle cases vary: whether its session
// is in memory.
class Context : public content::BrowserContext {
 public:
  explicit Context(bool in_memory) : in_memory_(in_memory) {}
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsInMemory() override { return in_memory_; }

 private:
  const bool in_memory_;
};

// A page of `context` whose live main frame `id` shows `url`.
std::unique_ptr<content::PageContents> MakePage(content::BrowserContext* context,
                                                content::GlobalFrameId id,
                                                const url::Url& url) {
  auto page = content::PageContents::Create(content::PageContents::CreateParams(context));
  auto frame = std::make_unique<content::FrameHost>(page.get(), nullptr, id);
  frame->SetLastCommitted(url, url.GetOrigin());
  frame->set_render_frame_live(true);
  page->GetRootNode()->SetCurrentFrameHost(std::move(frame));
  return page;
}

// A handle is expected only if the captured document is live, the source is a page, the capturer
// has a permitted origin and the application answered with a page. The defaults of Case meet the
// conditions they cover, so a row lists mainly what departs from them. Designated initializers
// must keep the order of the fields.
TEST(CaptureHandleTest, AttachedOnlyWhereEveryConditionHolds) {
  Context persistent(false);
  Context other_persistent(false);
  Context in_memory(true);
  const url::Url captured_url("https://captured.example/page.html");
  const url::Origin capturer = url::Url("https://capturer.example/").GetOrigin();
  struct Case {
    const char* name;
    // The page the application answered with: the captured one, another page of a session that
    // keeps its data, one of an in-memory session, or none.
    enum { kSame, kOtherPersistent, kOtherInMemory, kNone } contents = kSame;
    bool captured_in_memory = false;
    // Opaque unless set, and an opaque capturer gets no handle, so every row gives it explicitly.
    url::Origin capturer;
    bool live = true;
    bool gone = false;
    // Names the frame {31, 1} that the loop gives the captured page; the two must stay equal.
    const char* source = "web-contents-media-stream://31:1";
    // Permitted origins: "*" or one origin.
    const char* permitted = "*";
    bool expose_origin = true;
    // The handle's origin, "null" when not exposed; null: no handle.
    const char* origin = nullptr;
  } cases[] = {
      {.name = "every condition holds", .capturer = capturer, .origin = "https://captured.example"},
      {.name = "origin not exposed",
       .capturer = capturer,
       .expose_origin = false,
       .origin = "null"},
      {.name = "capturer listed",
       .capturer = capturer,
       .permitted = "https://capturer.example",
       .origin = "https://captured.example"},
      {.name = "capturer not listed", .capturer = capturer, .permitted = "https://else.example"},
      {.name = "opaque capturer", .capturer = url::Origin()},
      {.name = "captured document not live", .capturer = capturer, .live = false},
      {.name = "captured frame gone", .capturer = capturer, .gone = true},
      {.name = "answered by id", .contents = Case::kNone, .capturer = capturer},
      {.name = "a screen", .capturer = capturer, .source = "screen:1:0"},
      {.name = "another page, both sessions on disk",
       .contents = Case::kOtherPersistent,
       .capturer = capturer,
       .origin = "https://captured.example"},
      {.name = "another page of an in-memory session",
       .contents = Case::kOtherInMemory,
       .capturer = capturer},
      {.name = "the captured page's session in memory",
       .contents = Case::kOtherPersistent,
       .captured_in_memory = true,
       .capturer = capturer},
      {.name = "the same page of an in-memory session",
       .captured_in_memory = true,
       .capturer = capturer,
       .origin = "https://captured.example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so a frame removed or marked not live in one row cannot affect the
    // next. The contexts are declared before the loop and outlive the pages.
    std::unique_ptr<content::PageContents> captured =
        MakePage(c.captured_in_memory ? &in_memory : &persistent, {31, 1}, captured_url);
    content::CaptureHandleConfig config;
    config.expose_origin = c.expose_origin;
    config.capture_handle = u"handle";
    // Fatal, because with a rejected list a row that expects no handle would pass for the wrong
    // reason.
    ASSERT_TRUE(config.SetPermittedOrigins({c.permitted}));
    captured->SetCaptureHandleConfig(config);
    // MakePage() marks the frame live, so the row's value has to be applied afterwards.
    captured->GetPrimaryMainFrame()->set_render_frame_live(c.live);
    std::unique_ptr<content::PageContents> other;
    content::PageContents* contents = captured.get();
    // The other page has the frame id {32, 1}, so the source 31:1 still means the captured page.
    // Two different sessions are fine if both are on disk; if either is in memory no handle is
    // given. With the same page on both sides an in-memory session does not matter.
    if (c.contents == Case::kOtherPersistent || c.contents == Case::kOtherInMemory) {
      other = MakePage(c.contents == Case::kOtherPersistent ? &other_persistent : &in_memory,
                       {32, 1}, url::Url("https://capturer.example/"));
      contents = other.get();
    } else if (c.contents == Case::kNone) {
      contents = nullptr;
    }
    if (c.gone)
      captured->GetRootNode()->SetCurrentFrameHost(nullptr);
    const content::DisplayMediaInformation info =
        CaptureSourceDisplayInfo(contents, c.capturer, DesktopMediaId::Parse(c.source));
    // A null pointer means no handle at all, unlike the text "null", which is how an opaque origin
    // serializes when the handle exists but hides its origin.
    if (!c.origin) {
      EXPECT_FALSE(info.capture_handle);
      continue;
    }
    ASSERT_TRUE(info.capture_handle);
    EXPECT_EQ(info.capture_handle->origin.Serialize(), c.origin);
    EXPECT_EQ(info.capture_handle->capture_handle, u"handle");
  }
}

// The list is either "*" alone or a set of origins with scheme and host. An empty list is accepted
// and permits nobody; a path after the origin is tolerated; "*" beside another entry, text that is
// no URL and a data: URL are rejected.
TEST(CaptureHandleTest, PermittedOriginsAreEveryOneOrTupleOrigins) {
  struct Case {
    std::vector<std::string> texts;
    bool accepted;
    bool all;
    bool permits_a;
  } cases[] = {
      {{"*"}, true, true, true},
      {{}, true, false, false},
      {{"https://a.example", "http://b.example:8080/path"}, true, false, true},
      {{"*", "https://a.example"}, false, false, false},
      {{"not an origin"}, false, false, false},
      {{"data:text/html,x"}, false, false, false},
  };
  for (const Case& c : cases) {
    // The empty list needs a label of its own, as it has no first element to read.
    SCOPED_TRACE(c.texts.empty() ? "(none)" : c.texts[0]);
    content::CaptureHandleConfig config;
    EXPECT_EQ(config.SetPermittedOrigins(c.texts), c.accepted);
    EXPECT_EQ(config.all_origins_permitted, c.all);
    // Each config is new, so a rejected list must leave it permitting nobody.
    EXPECT_EQ(config.Permits(url::Url("https://a.example/").GetOrigin()), c.permits_a);
    // Holds even under "*": an opaque origin is never permitted in these cases.
    EXPECT_FALSE(config.Permits(url::Origin()));
  }
}

// Covers what the handler reads from its request, and that a request is answered once however the
// handler behaves: by calling twice, by throwing, or by dropping the callback.
TEST_F(DisplayMediaResultTest, TheRequestAndOneAnswer) {
  const std::vector<Reply> replies = Run(
      "(request, callback) => {"
      "  globalThis.seen = [request.frame !== null, request.securityOrigin,"
      "                     request.userGesture, request.videoRequested, request.audioRequested];"
      "  callback({video: {id: 'screen:1:0', name: 'S'}});"
      "  try { callback(null); } catch (e) { globalThis.again = e.name; }"
      "}",
      kVideo, kNone);
  // The handler called back twice, but the second call threw and added no reply.
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].result, MediaStreamRequestResult::kOk);
  v8::HandleScope scope(isolate());
  // An array turns into text joined by commas. The last two values follow from asking for kVideo
  // and kNone.
  EXPECT_EQ(RunScriptToString("seen"), "true,file:///app/index.html,false,true,false");
  EXPECT_EQ(RunScriptToString("again"), "TypeError");

  // A handler that throws refuses at once; one that keeps the callback leaves the answer open,
  // until it lets the callback go unanswered: then the capture is refused.
  EXPECT_EQ(Run("() => { throw new Error('no'); }", kVideo, kNone).size(), 1u);
  EXPECT_TRUE(Run("(r, callback) => { globalThis.kept = callback; }", kVideo, kNone).empty());
  // Removes the only reference the script kept to the callback. The forced collection then
  // destroys it, which triggers the refusal; without forcing it the moment would be up to V8.
  RunScript("delete globalThis.kept;");
  CollectAllGarbage();
  // Read through last_replies_, since the list returned by Run() was copied before this reply
  // came.
  ASSERT_EQ(last_replies_->size(), 1u);
  EXPECT_EQ(last_replies_->front().result, MediaStreamRequestResult::kCaptureFailure);
}

}  // namespace
}  // namespace brindlex
