// A session's display-media handler as the application's script gives it, and the conversion of
// its answer into the engine's capture devices.
//
//   permissions.setDisplayMediaRequestHandler((request, callback) => {
//     callback({video: {id: sourceId, name: 'Screen 1'}, audio: 'loopback'});
//   });
//
// request (MediaRequestToScript): {frame, securityOrigin, userGesture, videoRequested,
// audioRequested}. The callback answers once (a second call throws):
//   - null, undefined or nothing: the capture is refused;
//   - an object: kDisplayMediaVideoKey, when video was asked for, is a source {id, name} or a
//     frame object (its page is captured); kDisplayMediaAudioKey, when audio was asked for, is a
//     source {id, name}, a frame object (its page's audio; kDisplayMediaLocalEchoKey true keeps
//     the page playing it) or a device id text. Asking for video and giving none refuses.
// Every malformed answer refuses the capture and throws a TypeError (one of the texts below); a
// handler that throws refuses it too, and so does a callback let go unanswered (collected). The
// capture is never left unanswered once the callback ran or the handler threw.
//
// Threading: main thread, in the handler function's context.
#ifndef SRC_API_DISPLAY_MEDIA_RESULT_H_
#define SRC_API_DISPLAY_MEDIA_RESULT_H_

#include <v8.h>

#include <string_view>

#include "engine/content/media_stream_request.h"
#include "src/browser/session_context.h"

namespace content {
class PageContents;
}

namespace brindlex {

// The answer's keys: video and audio (5 characters each), a source's identifier (2) and name (4),
// and the boolean that keeps a captured page's audio playing locally (15).
inline constexpr std::string_view kDisplayMediaVideoKey = "video";
inline constexpr std::string_view kDisplayMediaAudioKey = "audio";
inline constexpr std::string_view kDisplayMediaSourceIdKey = "id";
inline constexpr std::string_view kDisplayMediaSourceNameKey = "name";
inline constexpr std::string_view kDisplayMediaLocalEchoKey = "enableLocalEcho";
// The names of the audio devices made from a frame and from a text.
inline constexpr std::string_view kTabAudioDeviceName = "Tab audio";
inline constexpr std::string_view kSystemAudioDeviceName = "System audio";

inline constexpr std::string_view kDisplayMediaAnswerError =
    "The display media callback takes an object, or null or undefined to deny capture.";
inline constexpr std::string_view kDisplayMediaVideoError =
    "video must be a frame, or an object with id and name.";
inline constexpr std::string_view kDisplayMediaAudioError =
    "audio must be a frame, a text or an object with an id and name";
inline constexpr std::string_view kDisplayMediaNoVideoError =
    "video was requested, but the answer has no video key.";
static_assert(kDisplayMediaAnswerError.size() == 81 && kDisplayMediaVideoError.size() == 53 &&
              kDisplayMediaAudioError.size() == 62 && kDisplayMediaNoVideoError.size() == 53);

// The keys of the request object: frame (5 characters), securityOrigin (14), userGesture (11),
// videoRequested and audioRequested (14 each).
inline constexpr std::string_view kMediaRequestFrameKey = "frame";
inline constexpr std::string_view kMediaRequestSecurityOriginKey = "securityOrigin";
inline constexpr std::string_view kMediaRequestUserGestureKey = "userGesture";
inline constexpr std::string_view kMediaRequestVideoKey = "videoRequested";
inline constexpr std::string_view kMediaRequestAudioKey = "audioRequested";

// The details of a media request; "frame" is null when the frame is gone.
v8::Local<v8::Object> MediaRequestToScript(v8::Isolate* isolate,
                                           const content::MediaStreamRequest& request);

// CaptureSourceDisplayInfo: what a device of `source` shows to a page of `capturer`. A captured
// page (a kWebContents source) hands its capture handle to `contents`, the page the application
// answered with (null for an answer by id), when the capturer's origin is not opaque, the
// captured page still shows a live document, its configuration permits the capturer, and either
// `contents` is the captured page or neither page's session is kept in memory (so that a
// private session's page never learns of, nor is learned of by, another session's).
content::DisplayMediaInformation CaptureSourceDisplayInfo(content::PageContents* contents,
                                                          const url::Origin& capturer,
                                                          const content::DesktopMediaId& source);

// SessionSetDisplayMediaHandler's conversion of a script function.
SessionContext::DisplayMediaHandler DisplayMediaHandlerFromScript(v8::Isolate* isolate,
                                                                  v8::Local<v8::Function> handler);

}  // namespace brindlex

#endif  // SRC_API_DISPLAY_MEDIA_RESULT_H_
