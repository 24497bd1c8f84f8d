/*
 * Routes a page's permission questions to the arbiter of its session and turns the result into
 * whichever callback the engine handed in. Requests build a details dictionary and pass through
 * AskPermissionForFrame into AskPermissionWithGesture, where the status becomes a bool. Media
 * requests take one more step: the bool enters AnswerMediaAccess, which sorts the request by
 * capture type and produces the devices or an error result. Checks skip that road and return the
 * arbiter's bool directly. CreateForContents must have run on a page before FromContents can find
 * its helper.
 */
#include "src/services/contents_permission_helper.h"

#include <memory>
#include <utility>

#include "engine/base/weak_ptr.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "src/browser/permission_arbiter.h"
#include "src/browser/session_context.h"

namespace brindlex {
namespace {

using content::MediaStreamRequestResult;
using content::MediaStreamType;
using content::PermissionType;

// The address is the user-data key.
const char kContentsPermissionHelperKey = 0;

// The cast is unchecked, so a page whose browser context is not a SessionContext would give
// undefined behaviour in the callers of this function.
SessionContext* SessionOf(content::PageContents* contents) {
  // Every page the runtime makes belongs to a session context.
  return static_cast<SessionContext*>(contents->GetBrowserContext());
}

// One matching half is enough: tab audio with no video counts, and so does desktop video with no
// audio. AnswerMediaAccess tests this before the other kinds, so a mixed request with one such
// half is answered by AnswerTabOrDesktopCapture.
bool IsTabOrDesktopCapture(const content::MediaStreamRequest& request) {
  return request.video_type == MediaStreamType::kGumDesktopVideoCapture ||
         request.video_type == MediaStreamType::kGumTabVideoCapture ||
         request.audio_type == MediaStreamType::kGumDesktopAudioCapture ||
         request.audio_type == MediaStreamType::kGumTabAudioCapture;
}

bool IsDeviceCapture(const content::MediaStreamRequest& request) {
  return request.video_type == MediaStreamType::kDeviceVideoCapture ||
         request.audio_type == MediaStreamType::kDeviceAudioCapture;
}

// Three video types count as display capture but just one audio type, and again either half
// suffices.
bool IsDisplayCapture(const content::MediaStreamRequest& request) {
  return request.video_type == MediaStreamType::kDisplayVideoCapture ||
         request.video_type == MediaStreamType::kDisplayVideoCaptureThisTab ||
         request.video_type == MediaStreamType::kDisplayVideoCaptureSet ||
         request.audio_type == MediaStreamType::kDisplayAudioCapture;
}

// The capture source of a desktop-video request: the one it names, else the whole screen.
content::DesktopMediaId DesktopCaptureSource(const content::MediaStreamRequest& request) {
  // A named source is parsed here and written out again by the caller, so the device id is the
  // text form of the parsed value: "window:42:7" comes back as "window:42:7".
  if (!request.requested_video_device_id.empty())
    return content::DesktopMediaId::Parse(request.requested_video_device_id);
  content::DesktopMediaId whole_screen;
  whole_screen.type = content::DesktopMediaId::Type::kScreen;
  // With no source named, these two ids give the text "screen:-1:0", which the test expects as the
  // device id of the whole screen.
  whole_screen.id = content::DesktopMediaId::kFakeId;
  whole_screen.window_id = content::DesktopMediaId::kNullId;
  whole_screen.audio_share = false;
  whole_screen.render_process_id = -2;
  whole_screen.main_render_frame_id = -2;
  return whole_screen;
}

void AnswerTabOrDesktopCapture(const content::MediaStreamRequest& request,
                               content::MediaResponseCallback response) {
  // Audio and video share this one entry, so a request for both yields a set of size one with both
  // fields filled. The four tests below are independent because the halves may differ in kind,
  // such as desktop audio with tab video.
  content::StreamDevices stream;
  if (request.audio_type == MediaStreamType::kGumTabAudioCapture)
    stream.audio_device = content::MediaStreamDevice(request.audio_type, "", "");
  if (request.video_type == MediaStreamType::kGumTabVideoCapture)
    stream.video_device = content::MediaStreamDevice(request.video_type, "", "");
  if (request.audio_type == MediaStreamType::kGumDesktopAudioCapture) {
    stream.audio_device = content::MediaStreamDevice(
        request.audio_type, std::string(kLoopbackDeviceId), std::string(kLoopbackDeviceName));
  }
  if (request.video_type == MediaStreamType::kGumDesktopVideoCapture) {
    // The device name is the same fixed text even when the request names a window; only the id
    // tells the sources apart.
    stream.video_device =
        content::MediaStreamDevice(request.video_type, DesktopCaptureSource(request).ToString(),
                                   std::string(kWholeScreenDeviceName));
  }
  // Must be read before the call below, which moves `stream` into the set while the arguments are
  // being built.
  const bool has_device = stream.audio_device || stream.video_device;
  std::move(response).Run(
      content::StreamDevicesSet{std::move(stream)},
      has_device ? MediaStreamRequestResult::kOk : MediaStreamRequestResult::kNoHardware);
}

void AnswerDisplayCapture(const content::MediaStreamRequest& request,
                          content::MediaResponseCallback response) {
  // The request carries ids, not a frame pointer, because the frame may disappear while the
  // permission question is open. The lookup therefore happens now, after the decision.
  content::FrameHost* frame =
      content::FrameFromGlobalId({request.render_process_id, request.render_frame_id});
  if (!frame)
    return;
  // Two halves of one answer: the application's handler takes one; when there is no handler,
  // the other answers "not supported".
  auto holder = std::make_shared<content::MediaResponseCallback>(std::move(response));
  content::MediaResponseCallback handler_half = base::BindOnce(
      [](std::shared_ptr<content::MediaResponseCallback> holder,
         const content::StreamDevicesSet& devices, MediaStreamRequestResult result) {
        // Running the callback through std::move leaves *holder empty, so whichever half comes
        // first answers and the other finds nothing to run.
        if (*holder)
          std::move(*holder).Run(devices, result);
      },
      holder);
  SessionContext* session = SessionOf(frame->GetPageContents());
  // The order in this condition matters: dispatch comes first, and *holder is looked at only when
  // it returned false. A handler half that already ran during the dispatch thus cannot lead to a
  // second answer.
  if (!session->DispatchDisplayMediaRequest(request, std::move(handler_half)) && *holder)
    std::move(*holder).Run(content::StreamDevicesSet(), MediaStreamRequestResult::kNotSupported);
}

// AnswerMediaAccess.
void AnswerMediaAccess(const content::MediaStreamRequest& request,
                       content::MediaResponseCallback response,
                       bool allowed) {
  // Refusal is tested first, so a denied request gets kPermissionDenied whatever its types are.
  // The kinds follow in a fixed order, and a request with neither half set, kNoService twice,
  // falls through to kNotSupported.
  if (!allowed) {
    std::move(response).Run(content::StreamDevicesSet(),
                            MediaStreamRequestResult::kPermissionDenied);
  } else if (IsTabOrDesktopCapture(request)) {
    AnswerTabOrDesktopCapture(request, std::move(response));
  } else if (IsDeviceCapture(request)) {
    // The arbiter has granted the request by now, hence the flag that it was approved before.
    // Device choice is left to the controller, which may still find none: a granted camera request
    // with no camera ends in kNoHardware.
    content::MediaStreamDevicesControllerRequestPermissions(request, /*previously_approved=*/true,
                                                            std::move(response));
  } else if (IsDisplayCapture(request)) {
    AnswerDisplayCapture(request, std::move(response));
  } else {
    std::move(response).Run(content::StreamDevicesSet(), MediaStreamRequestResult::kNotSupported);
  }
}

}  // namespace

ContentsPermissionHelper::ContentsPermissionHelper(content::PageContents* contents)
    : contents_(contents) {}

ContentsPermissionHelper::~ContentsPermissionHelper() = default;

void ContentsPermissionHelper::CreateForContents(content::PageContents* contents) {
  // Keeps the first helper in place, so a pointer obtained earlier from FromContents stays the
  // current one when this is called twice.
  if (FromContents(contents))
    return;
  // The constructor is private, which rules out std::make_unique; the plain new works because this
  // is a member function.
  contents->SetUserData(&kContentsPermissionHelperKey, std::unique_ptr<ContentsPermissionHelper>(
                                                           new ContentsPermissionHelper(contents)));
}

// The cast relies on the key's address being local to this source, where CreateForContents alone
// stores a value under it. For a page without a helper the null pointer passes through the cast
// unchanged.
ContentsPermissionHelper* ContentsPermissionHelper::FromContents(content::PageContents* contents) {
  return static_cast<ContentsPermissionHelper*>(
      contents->GetUserData(&kContentsPermissionHelperKey));
}

void ContentsPermissionHelper::AskPermissionForFrame(content::FrameHost* frame,
                                                     PermissionType kind,
                                                     BoolCallback answer,
                                                     base::Value::Dict details) {
  AskPermissionWithGesture(frame, kind, /*user_gesture=*/false, std::move(answer),
                           std::move(details));
}

void ContentsPermissionHelper::AskPermissionWithGesture(content::FrameHost* frame,
                                                        PermissionType kind,
                                                        bool user_gesture,
                                                        BoolCallback answer,
                                                        base::Value::Dict details) {
  // The session comes from the page given at construction, not from `frame`, and so does the URL
  // below.
  PermissionArbiter* arbiter = SessionOf(contents_)->GetPermissionArbiter();
  arbiter->RequestPermission(
      kind, frame, contents_->GetLastCommittedURL(), user_gesture, std::move(details),
      base::BindOnce(
          [](BoolCallback answer, content::PermissionStatus status) {
            // Comparing with kGranted alone means that a status added to the enum later would
            // count as a refusal without any change here.
            std::move(answer).Run(status == content::PermissionStatus::kGranted);
          },
          std::move(answer)));
}

void ContentsPermissionHelper::AskFullscreenPermission(content::FrameHost* frame,
                                                       BoolCallback answer) {
  AskPermissionForFrame(frame, PermissionType::kFullscreen, std::move(answer), {});
}

void ContentsPermissionHelper::AskNotificationPermission(content::FrameHost* frame,
                                                         BoolCallback answer) {
  AskPermissionForFrame(frame, PermissionType::kNotifications, std::move(answer), {});
}

void ContentsPermissionHelper::AskPointerLockPermission(bool user_gesture,
                                                        bool last_unlocked_by_target,
                                                        PointerLockCallback answer) {
  // The flags are captured by value because the decision may come long after this call returned.
  // The lambda is mutable since running a once-callback consumes it, which a const capture would
  // not allow.
  AskPermissionForFrame(
      contents_->GetPrimaryMainFrame(), PermissionType::kPointerLock,
      // The page is checked, not kept: the answer is dropped when the page goes first.
      [contents = contents_->GetWeakPtr(), user_gesture, last_unlocked_by_target,
       answer = std::move(answer)](bool allowed) mutable {
        // The callback receives a raw page pointer, so the weak pointer has to be tested right
        // before it is turned into one.
        if (contents)
          std::move(answer).Run(contents.get(), user_gesture, last_unlocked_by_target, allowed);
      },
      {});
}

void ContentsPermissionHelper::AskKeyboardLockPermission(bool esc_key_locked,
                                                         KeyboardLockCallback answer) {
  AskPermissionForFrame(contents_->GetPrimaryMainFrame(), PermissionType::kKeyboardLock,
                        [contents = contents_->GetWeakPtr(), esc_key_locked,
                         answer = std::move(answer)](bool allowed) mutable {
                          if (contents)
                            std::move(answer).Run(contents.get(), esc_key_locked, allowed);
                        },
                        {});
}

void ContentsPermissionHelper::AskOpenExternalPermission(content::FrameHost* frame,
                                                         BoolCallback answer,
                                                         bool user_gesture,
                                                         const url::Url& url) {
  base::Value::Dict details;
  // The URL goes in as parsed text, not as the page wrote it, so handlers see the normalized form.
  details.Set(kPermissionExternalUrlKey, url.href());
  AskPermissionWithGesture(frame, PermissionType::kOpenExternal, user_gesture, std::move(answer),
                           std::move(details));
}

void ContentsPermissionHelper::AskMediaAccessPermission(const content::MediaStreamRequest& request,
                                                        content::MediaResponseCallback response) {
  // Only device capture adds a word. Microphone plus camera gives audio then video, while desktop
  // audio alone gives an empty list; the key is set in either case, so a handler can rely on
  // finding it.
  base::Value::List media_types;
  if (request.audio_type == MediaStreamType::kDeviceAudioCapture)
    media_types.Append(kMediaTypeAudio);
  if (request.video_type == MediaStreamType::kDeviceVideoCapture)
    media_types.Append(kMediaTypeVideo);
  base::Value::Dict details;
  details.Set(kPermissionMediaTypesKey, std::move(media_types));
  details.Set(kPermissionSecurityOriginKey, request.security_origin.href());
  content::FrameHost* frame =
      content::FrameFromGlobalId({request.render_process_id, request.render_frame_id});
  // The binding copies the request because the caller's reference need not outlive this call.
  // `allowed` is the last parameter of AnswerMediaAccess since bound arguments come first and the
  // arbiter's decision fills what is left.
  AskPermissionForFrame(frame, PermissionType::kAudioCapture,
                        base::BindOnce(&AnswerMediaAccess, request, std::move(response)),
                        std::move(details));
}

bool ContentsPermissionHelper::CheckMediaAccess(const url::Url& security_origin,
                                                MediaStreamType type) {
  base::Value::Dict details;
  details.Set(kPermissionSecurityOriginKey, security_origin.href());
  std::string_view media_type = kMediaTypeUnknown;
  if (type == MediaStreamType::kDeviceAudioCapture)
    media_type = kMediaTypeAudio;
  else if (type == MediaStreamType::kDeviceVideoCapture)
    media_type = kMediaTypeVideo;
  details.Set(kPermissionMediaTypeKey, media_type);
  // Everything except device video is checked as audio capture, tab audio and display video
  // included. The media word set above is what separates these: device audio carries the audio
  // word, the others "unknown".
  const PermissionType kind = type == MediaStreamType::kDeviceVideoCapture
                                  ? PermissionType::kVideoCapture
                                  : PermissionType::kAudioCapture;
  return SessionOf(contents_)->GetPermissionArbiter()->CheckPermissionWithDetails(
      kind, contents_->GetPrimaryMainFrame(), contents_->GetLastCommittedURL(), std::move(details));
}

bool ContentsPermissionHelper::CheckSerialAccess(const url::Origin& origin) {
  base::Value::Dict details;
  details.Set(kPermissionSecurityOriginKey, origin.Serialize());
  return SessionOf(contents_)->GetPermissionArbiter()->CheckPermissionWithDetails(
      PermissionType::kSerial, contents_->GetPrimaryMainFrame(), contents_->GetLastCommittedURL(),
      std::move(details));
}

}  // namespace brindlex
