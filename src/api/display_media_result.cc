/*
 * Turns a page's request to capture a display into a call of the application's script handler, and
 * the handler's answer into the devices the engine is given. RunDisplayMediaHandler parks the
 * engine's reply in a shared PendingCapture and passes the script a request object and a one-time
 * callback bound to it. That callback, DisplayMediaResultBuild, reads video and then audio from
 * the answer, building for each a device whose display details come from CaptureSourceDisplayInfo.
 * The reply may be given during the handler's call or long after it, since the callback keeps the
 * PendingCapture alive.
 */
#include "src/api/display_media_result.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/browser_context.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "src/api/frame_converter.h"
#include "src/bindings/script_function.h"
#include "src/bindings/shared_script_function.h"

namespace brindlex {

namespace {

using content::DesktopMediaId;
using content::MediaStreamDevice;
using content::MediaStreamRequestResult;
using content::MediaStreamType;

// One request waiting for the handler's answer; whichever answers first (the callback, or the
// refusal when the handler threw) answers the engine.
struct PendingCapture {
  PendingCapture() = default;
  // Not copyable, because the destructor answers: a copy that died early would refuse a request
  // still waiting.
  PendingCapture(const PendingCapture&) = delete;
  PendingCapture& operator=(const PendingCapture&) = delete;
  // The reply function let go unanswered (collected) refuses: the page never waits for it.
  ~PendingCapture() { Refuse(); }

  content::MediaStreamRequest request;
  content::MediaResponseCallback reply;

  void Answer(const content::StreamDevicesSet& devices, MediaStreamRequestResult result) {
    // The reply runs at most once. Running it as an rvalue consumes it, so later calls, the
    // destructor's among them, find it empty and do nothing.
    if (reply)
      std::move(reply).Run(devices, result);
  }
  void Refuse() { Answer({}, MediaStreamRequestResult::kCaptureFailure); }
};

v8::Local<v8::String> Key(v8::Isolate* isolate, std::string_view key) {
  return v8_helpers::StringToSymbol(isolate, key);
}

// The property `key` of `object`; false when reading it threw (the exception stays pending for
// the calling script).
bool GetProperty(v8::Local<v8::Object> object, std::string_view key, v8::Local<v8::Value>* out) {
  v8::Isolate* isolate = object->GetIsolate();
  return object->Get(isolate->GetCurrentContext(), Key(isolate, key)).ToLocal(out);
}

// {id, name} with two texts.
bool SourceFromObject(v8::Local<v8::Value> value, std::string* id, std::string* name) {
  // A function is also an object to V8, so it has to be excluded by name.
  if (!value->IsObject() || value->IsFunction())
    return false;
  v8::Isolate* isolate = value.As<v8::Object>()->GetIsolate();
  v8::Local<v8::Value> id_value;
  v8::Local<v8::Value> name_value;
  // Nothing is coerced: {id: 5, name: 'Screen 1'} fails because its id is a number, and the
  // callers then try the value as a frame.
  if (!GetProperty(value.As<v8::Object>(), kDisplayMediaSourceIdKey, &id_value) ||
      !GetProperty(value.As<v8::Object>(), kDisplayMediaSourceNameKey, &name_value) ||
      !id_value->IsString() || !name_value->IsString()) {
    return false;
  }
  return v8_helpers::ConvertFromV8(isolate, id_value, id) &&
         v8_helpers::ConvertFromV8(isolate, name_value, name);
}

// The live frame host of a frame object, or null.
content::FrameHost* FrameFromScript(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  // The conversion's own result is ignored; a value that is no frame leaves the null set here, and
  // callers test for that.
  content::FrameHost* frame = nullptr;
  ScriptToFrame(isolate, value, &frame);
  return frame;
}

// Writes the frame's process and routing ids into a source id text. VideoFromAnswer parses such a
// text back, which is how CaptureHandleFor finds the captured frame again.
std::string PageCaptureId(content::FrameHost* frame, bool disable_local_echo) {
  DesktopMediaId page;
  page.type = DesktopMediaId::Type::kWebContents;
  page.render_process_id = frame->GetGlobalId().process_id;
  page.main_render_frame_id = frame->GetGlobalId().routing_id;
  page.disable_local_echo = disable_local_echo;
  return page.ToString();
}

MediaStreamDevice DisplayDevice(MediaStreamType type,
                                std::string id,
                                std::string name,
                                content::FrameHost* frame,
                                const content::MediaStreamRequest& request,
                                const DesktopMediaId& source) {
  MediaStreamDevice device(type, std::move(id), std::move(name));
  // An answer by id or text has no frame, so the contents passed are null and the device gets no
  // capture handle.
  device.display_media_info = CaptureSourceDisplayInfo(frame ? frame->GetPageContents() : nullptr,
                                                       request.security_origin.GetOrigin(), source);
  return device;
}

// A session that keeps nothing on disk, or none known.
bool InMemorySession(content::PageContents* page) {
  content::BrowserContext* context = page->GetBrowserContext();
  // A page without a browser context counts as in memory, the stricter reading: it gets no handle
  // across pages.
  return !context || context->IsInMemory();
}

// The captured page's handle for `capturer`, where the page permits it (see the header).
std::optional<content::CaptureHandle> CaptureHandleFor(content::PageContents* contents,
                                                       const url::Origin& capturer,
                                                       const DesktopMediaId& source) {
  if (capturer.opaque() || !contents)
    return std::nullopt;
  // The ids come from a parsed text and may name a frame that has since gone, so the frame is
  // looked up anew and checked before its page is used.
  content::FrameHost* captured_frame =
      content::FrameFromGlobalId({source.render_process_id, source.main_render_frame_id});
  if (!captured_frame || !captured_frame->IsRenderFrameLive() ||
      !captured_frame->GetPageContents()) {
    return std::nullopt;
  }
  content::PageContents* captured = captured_frame->GetPageContents();
  const content::CaptureHandleConfig& config = captured->GetCaptureHandleConfig();
  if (!config.Permits(capturer))
    return std::nullopt;
  // Compares main frames, so a page capturing itself gets its handle even in an in-memory session;
  // two different pages need both sessions to be on disk.
  const bool same_page = contents->GetPrimaryMainFrame() == captured->GetPrimaryMainFrame();
  if (!same_page && (InMemorySession(contents) || InMemorySession(captured)))
    return std::nullopt;
  content::CaptureHandle handle;
  // The origin is filled in only when the captured page's configuration exposes it; the handle
  // text is passed on either way.
  if (config.expose_origin && captured->GetPrimaryMainFrame())
    handle.origin = captured->GetPrimaryMainFrame()->GetLastCommittedOrigin();
  handle.capture_handle = config.capture_handle;
  return handle;
}

// How reading one key of the answer ended. kThrew is kept apart from kMalformed because a script
// exception is already pending then, and the caller must not throw a TypeError over it.
enum class Outcome { kGiven, kAbsent, kMalformed, kThrew };

Outcome VideoFromAnswer(v8::Local<v8::Object> answer,
                        const content::MediaStreamRequest& request,
                        content::StreamDevices* stream) {
  v8::Isolate* isolate = answer->GetIsolate();
  v8::Local<v8::Value> video;
  if (!GetProperty(answer, kDisplayMediaVideoKey, &video))
    return Outcome::kThrew;
  // Only undefined, which a missing key also gives, counts as absent; null goes on to the checks
  // below.
  if (video->IsUndefined())
    return Outcome::kAbsent;
  std::string id;
  std::string name;
  content::FrameHost* frame = nullptr;
  if (!SourceFromObject(video, &id, &name)) {
    frame = FrameFromScript(isolate, video);
    if (!frame)
      return Outcome::kMalformed;
    id = PageCaptureId(frame, /*disable_local_echo=*/false);
    name = base::UTF16ToUTF8(frame->GetPageContents()->GetTitle());
  }
  // Parsed before the next statement, which moves the id away.
  const DesktopMediaId source = DesktopMediaId::Parse(id);
  stream->video_device =
      DisplayDevice(request.video_type, std::move(id), std::move(name), frame, request, source);
  return Outcome::kGiven;
}

Outcome AudioFromAnswer(v8::Local<v8::Object> answer,
                        const content::MediaStreamRequest& request,
                        content::StreamDevices* stream) {
  v8::Isolate* isolate = answer->GetIsolate();
  v8::Local<v8::Value> audio;
  if (!GetProperty(answer, kDisplayMediaAudioKey, &audio))
    return Outcome::kThrew;
  if (audio->IsUndefined())
    return Outcome::kAbsent;
  std::string id;
  std::string name;
  content::FrameHost* frame = nullptr;
  // Nothing to do in this branch: the test itself has filled id and name. The order of the tests
  // matters, as a source object is tried first, then a frame, then a plain text.
  if (SourceFromObject(audio, &id, &name)) {
  } else if ((frame = FrameFromScript(isolate, audio))) {
    v8::Local<v8::Value> local_echo;
    if (!GetProperty(answer, kDisplayMediaLocalEchoKey, &local_echo))
      return Outcome::kThrew;
    // Only the boolean true keeps the local echo. A missing key, 1 or 'true' gives
    // disable_local_echo = true.
    id = PageCaptureId(frame, /*disable_local_echo=*/!local_echo->IsTrue());
    name = std::string(kTabAudioDeviceName);
  } else if (audio->IsString()) {
    // The text becomes the device id unchanged, so 'loopback' yields a device with id 'loopback'
    // and the fixed system audio name.
    v8_helpers::ConvertFromV8(isolate, audio, &id);
    name = std::string(kSystemAudioDeviceName);
  } else {
    return Outcome::kMalformed;
  }
  stream->audio_device =
      DisplayDevice(request.audio_type, std::move(id), std::move(name), frame, request,
                    DesktopMediaId::Parse(request.requested_audio_device_id));
  return Outcome::kGiven;
}

// DisplayMediaResultBuild: the callback's answer.
void DisplayMediaResultBuild(const std::shared_ptr<PendingCapture>& pending,
                             v8_helpers::Arguments* args) {
  // The value is empty when the callback was called without an argument, which refuses just as
  // null does.
  v8::Local<v8::Value> value = args->PeekNext();
  if (value.IsEmpty() || value->IsNullOrUndefined()) {
    pending->Refuse();
    return;
  }
  if (!value->IsObject()) {
    pending->Refuse();
    args->ThrowTypeError(std::string(kDisplayMediaAnswerError));
    return;
  }
  const content::MediaStreamRequest& request = pending->request;
  v8::Local<v8::Object> answer = value.As<v8::Object>();
  content::StreamDevices stream;
  Outcome video = Outcome::kAbsent;
  // A kind that was not asked for is never read, so a stray or malformed key for it does no harm.
  if (request.video_type != MediaStreamType::kNoService) {
    video = VideoFromAnswer(answer, request, &stream);
    if (video == Outcome::kThrew)
      return pending->Refuse();
    if (video == Outcome::kMalformed) {
      pending->Refuse();
      args->ThrowTypeError(std::string(kDisplayMediaVideoError));
      return;
    }
  }
  if (request.audio_type != MediaStreamType::kNoService) {
    const Outcome audio = AudioFromAnswer(answer, request, &stream);
    if (audio == Outcome::kThrew)
      return pending->Refuse();
    if (audio == Outcome::kMalformed) {
      pending->Refuse();
      args->ThrowTypeError(std::string(kDisplayMediaAudioError));
      return;
    }
  }
  // Checked after audio, so with both kinds requested {audio: 5} reports the audio error and {}
  // the missing video. Missing audio is no error: {video: ...} alone succeeds without an audio
  // device.
  if (request.video_type != MediaStreamType::kNoService && video != Outcome::kGiven) {
    pending->Refuse();
    args->ThrowTypeError(std::string(kDisplayMediaNoVideoError));
    return;
  }
  pending->Answer({std::move(stream)}, MediaStreamRequestResult::kOk);
}

void RunDisplayMediaHandler(v8::Isolate* isolate,
                            const SharedScriptFunction& held,
                            const content::MediaStreamRequest& request,
                            content::MediaResponseCallback reply) {
  // Shared by this call and the callback. If the script drops the callback unanswered, the last
  // reference goes with it and the destructor refuses.
  auto pending = std::make_shared<PendingCapture>();
  pending->request = request;
  pending->reply = std::move(reply);
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Function> handler = held.Get(isolate);
  if (handler.IsEmpty())
    return pending->Refuse();
  // Entered before the arguments are built, because MediaRequestToScript creates its object in the
  // isolate's current context.
  v8::Local<v8::Context> context = handler->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> argv[] = {
      MediaRequestToScript(isolate, request),
      CreateScriptFunctionFromCallback(
          isolate, base::BindRepeating(&DisplayMediaResultBuild, pending), /*one_time=*/true)};
  // Stops the handler's exception here, so it does not reach the code that asked for the capture.
  // The handler's return value is not used; only the callback grants anything.
  v8::TryCatch try_catch(isolate);
  if (handler->Call(context, v8::Undefined(isolate), 2, argv).IsEmpty()) {
    LOG(ERROR) << "the display media handler threw; the capture is refused";
    // Changes nothing if the handler called the callback before it threw: the first answer stands.
    pending->Refuse();
  }
}

}  // namespace

v8::Local<v8::Object> MediaRequestToScript(v8::Isolate* isolate,
                                           const content::MediaStreamRequest& request) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  // An empty value leaves its key unset, and a failed Set is dropped, so the handler still gets
  // the remaining keys.
  const auto set = [&](std::string_view key, v8::Local<v8::Value> value) {
    if (!value.IsEmpty())
      static_cast<void>(object->Set(context, Key(isolate, key), value).IsNothing());
  };
  set(kMediaRequestFrameKey,
      FrameToScript(isolate, content::FrameFromGlobalId(
                                 {request.render_process_id, request.render_frame_id})));
  set(kMediaRequestSecurityOriginKey,
      v8_helpers::StringToV8(isolate, request.security_origin.href()));
  set(kMediaRequestUserGestureKey, v8::Boolean::New(isolate, request.user_gesture));
  set(kMediaRequestVideoKey,
      v8::Boolean::New(isolate, request.video_type != MediaStreamType::kNoService));
  set(kMediaRequestAudioKey,
      v8::Boolean::New(isolate, request.audio_type != MediaStreamType::kNoService));
  return object;
}

content::DisplayMediaInformation CaptureSourceDisplayInfo(content::PageContents* contents,
                                                          const url::Origin& capturer,
                                                          const DesktopMediaId& source) {
  content::DisplayMediaInformation info;
  // A window id names one native window of the screen: the cursor shows as it moves over it.
  const int32_t screen_cursor = source.window_id != DesktopMediaId::kNullId ? 2 : 1;
  // Window and screen sources share the cursor rule above: a screen source with a window id gets
  // surface 0 and cursor 2, one without gets cursor 1. Only a page source can carry a capture
  // handle, as the lookup needs its frame ids.
  switch (source.type) {
    case DesktopMediaId::Type::kScreen:
      info.display_surface = 0;
      info.cursor = screen_cursor;
      break;
    case DesktopMediaId::Type::kWindow:
      info.display_surface = 1;
      info.cursor = screen_cursor;
      break;
    case DesktopMediaId::Type::kWebContents:
      info.display_surface = 2;
      info.cursor = 2;
      info.capture_handle = CaptureHandleFor(contents, capturer, source);
      break;
    case DesktopMediaId::Type::kNone:
      info.display_surface = 0;
      info.cursor = 0;
      break;
  }
  info.logical_surface = true;
  return info;
}

SessionContext::DisplayMediaHandler DisplayMediaHandlerFromScript(v8::Isolate* isolate,
                                                                  v8::Local<v8::Function> handler) {
  // The bound callback holds the script function through SharedScriptFunction and can run for many
  // requests, each making its own PendingCapture. The isolate is bound as a bare pointer, so it
  // must outlive the returned handler.
  return base::BindRepeating(&RunDisplayMediaHandler, isolate,
                             SharedScriptFunction(isolate, handler));
}

}  // namespace brindlex
