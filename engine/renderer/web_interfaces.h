// The web platform's interfaces beyond the DOM that every document's script contexts get
// (cryptography, URL, encoding and base64, and those the other web-interface files add),
// installed after the DOM script has made the window global and before any page script runs.
// An interface written in script is a script of its own (foo_script.h) over native functions
// (foo_natives.h) where the engine has the code already (engine/url, ICU).
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_WEB_INTERFACES_H_
#define ENGINE_RENDERER_WEB_INTERFACES_H_

#include <v8.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/base/callback.h"

#include "engine/renderer/render_frame.h"

namespace content {

// The most bytes a page's text decoder input (and Blob or File) may hold: larger requests throw
// a RangeError before anything is allocated.
inline constexpr size_t kMaxPageBufferBytes = size_t{1} << 30;

// Slots of a document context's embedder data that hold the interfaces' script functions which
// native code calls back: the crypto script's completion function, and the media queries'
// change handler.
inline constexpr int kWebCryptoCompletionSlot = RenderFrame::kFrameLinkSlot + 1;
inline constexpr int kMediaChangeSlot = RenderFrame::kFrameLinkSlot + 2;
inline constexpr int kImageCompletionSlot = RenderFrame::kFrameLinkSlot + 3;
// The fetch script's function that hears the main process's answers (fetch_natives.h).
inline constexpr int kFetchEventSlot = RenderFrame::kFrameLinkSlot + 4;
// The WebSocket script's function that hears what the main process says of its sockets.
inline constexpr int kWebSocketEventSlot = RenderFrame::kFrameLinkSlot + 5;
// The Notification script's function that hears what became of its notifications (after the
// dedicated worker's slot, dedicated_worker.h).
inline constexpr int kNotificationEventSlot = RenderFrame::kFrameLinkSlot + 7;

// What a thread that runs web interface scripts on an isolate of its own (a worker's) gives them
// in place of the render thread: the scripts its isolate compiled and the pump of its script
// engine's loop. The thread sets it for as long as it runs script; the render thread sets none.
class ScriptThreadDelegate {
 public:
  virtual v8::MaybeLocal<v8::UnboundScript> CompiledScript(const char* source) = 0;
  virtual void PumpScriptEngine() = 0;
  // Null clears it.
  static void SetForCurrentThread(ScriptThreadDelegate* delegate);
  static ScriptThreadDelegate* ForCurrentThread();

 protected:
  virtual ~ScriptThreadDelegate() = default;
};

// `source` (a script of static storage), compiled once for the current thread's isolate.
v8::MaybeLocal<v8::UnboundScript> CompiledScriptOfThread(const char* source);
// Runs the current thread's script engine's pending work, as after any task that ran script.
void PumpScriptEngineOfThread();

// Runs the event script (event_script.h) in `context` (entered) for its global, over `natives`,
// which hold the message port natives (page_message_port.h); its events and helpers, or empty
// (logged) when it failed.
v8::MaybeLocal<v8::Object> InstallEventScript(v8::Local<v8::Context> context,
                                              v8::Local<v8::Object> natives);

// Compiles and runs `source`, a script whose completion value is a function, in `context` (the
// current context), and calls that function with `arguments`; false (and a logged error naming
// `what`) when any of that throws.
bool RunInstallerScript(v8::Local<v8::Context> context,
                        const char* source,
                        std::vector<v8::Local<v8::Value>> arguments,
                        const char* what);

// setSlotFunction(fn) for an installer script's natives: keeps `fn` in slot `slot` of the
// calling context (the slot is the function's data).
void SetSlotFunction(const v8::FunctionCallbackInfo<v8::Value>& info);

// Calls the function in `slot` of `context` with the arguments `make_arguments` gives, then runs
// the microtasks and the script engine's pending work, as after any task of the page; nothing
// when the slot holds no function.
void CallSlotFunction(
    v8::Local<v8::Context> context,
    int slot,
    const std::function<std::vector<v8::Local<v8::Value>>(v8::Isolate*)>& make_arguments);

// The context of `link`'s document in its world while that document is the frame's, else empty.
v8::Local<v8::Context> LiveContextOf(RenderFrame::NativeLink* link);

// Runs `work` on one of the script engine's worker threads. What it posts back to the render
// thread (RenderThread::task_runner(), taken before) runs as a task of its own.
void PostToWorkerThread(base::OnceClosure work);

// The web interfaces written in script (URL, encoding, blobs, streams and the rest of the list in
// web_interfaces.cc), on the global of `context` (entered) after its events: a document's get them
// all, a worker's those that need no document. `link` is the context's (a worker's links no
// frame). A part that fails to install is logged and left out.
enum class ScriptPartsFor { kDocument, kWorker };
void InstallScriptParts(v8::Local<v8::Context> context,
                        RenderFrame::NativeLink* link,
                        ScriptPartsFor global);

// Installs them on the global of `context` (entered), the context of world `link->world_id` of
// `link->frame`'s document; `dom_hooks` is what the DOM script answered for that context. A
// script part that fails to install is logged and left out; the others still install.
void InstallWebInterfaces(v8::Local<v8::Context> context,
                          RenderFrame::NativeLink* link,
                          v8::Local<v8::Object> dom_hooks);

}  // namespace content

#endif  // ENGINE_RENDERER_WEB_INTERFACES_H_
