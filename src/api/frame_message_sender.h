// What the main process sends to a frame's page over the frame's MainToRendererIpc: channel
// messages, messages that transfer ports, and requests for a heap snapshot of the frame's
// renderer. Each frame host has one connection, bound on first use and kept until the frame host
// goes or another host replaces it in its frame (a second binding would replace the first in the
// renderer); what was still queued on it then is dropped, never handed to the new document.
//
//   FrameSendMessage(isolate, frame, /*internal=*/false, "channel", value);   // may throw
//
// The frame object and the contents object send through these.
//
// Threading: the main thread of the main process, in its script engine instance with a context
// entered.
#ifndef SRC_API_FRAME_MESSAGE_SENDER_H_
#define SRC_API_FRAME_MESSAGE_SENDER_H_

#include <v8.h>

#include <string>
#include <string_view>

#include "engine/base/file.h"
#include "engine/base/file_path.h"
#include "src/ipc/main_to_renderer_ipc.h"

namespace content {
class FrameHost;
}  // namespace content

namespace brindlex {

// The frame object's members that send.
inline constexpr std::string_view kFrameSendMethod = "_send";
inline constexpr std::string_view kFramePostMessageMethod = "_postMessage";
static_assert(kFrameSendMethod.size() == 5 && kFramePostMessageMethod.size() == 12);

inline constexpr std::string_view kFrameGoneSendError = "The frame to send to is gone";
inline constexpr std::string_view kHeapSnapshotFailedError = "Failed to take heap snapshot";
inline constexpr std::string_view kHeapSnapshotNotAnsweredError =
    "The renderer did not answer the heap snapshot request";

// The frame's connection; null for a null frame or one outside any page. Messages for a frame
// whose renderer frame is not live yet wait for it.
MainToRendererIpc* GetFrameMessageSender(content::FrameHost* frame);

// Serialises `value` and sends it; false (with the serialiser's error, or kFrameGoneSendError,
// thrown) when nothing was sent.
bool FrameSendMessage(v8::Isolate* isolate,
                      content::FrameHost* frame,
                      bool internal,
                      const std::string& channel,
                      v8::Local<v8::Value> value);

// The same with the ports of `transfer` (a script array of MessagePortMain, or undefined). The
// frame's liveness and the whole transfer list are checked before any port is detached, so a
// refused post loses no port.
bool FramePostMessage(v8::Isolate* isolate,
                      content::FrameHost* frame,
                      const std::string& channel,
                      v8::Local<v8::Value> message,
                      v8::Local<v8::Value> transfer);

// A promise that resolves once the renderer of `frame` has written a heap snapshot into the file
// at `path` (created or truncated here, in the main process); it rejects with
// kHeapSnapshotFailedError when the file cannot be made or the snapshot fails, and with
// kHeapSnapshotNotAnsweredError when the renderer goes without answering.
v8::Local<v8::Promise> FrameTakeHeapSnapshot(v8::Isolate* isolate,
                                             content::FrameHost* frame,
                                             const base::FilePath& path);
// The same into `file`, opened for writing by the caller.
v8::Local<v8::Promise> FrameTakeHeapSnapshotIntoFile(v8::Isolate* isolate,
                                                     content::FrameHost* frame,
                                                     base::File file);

}  // namespace brindlex

#endif  // SRC_API_FRAME_MESSAGE_SENDER_H_
