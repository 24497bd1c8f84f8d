// Frames as script arguments and results: a frame host and its frame object (frame_object.h).
//
//   args->Return(FrameToScript(isolate, frame_host));     // null for none
//   content::FrameHost* frame = nullptr;
//   if (!ScriptToFrame(isolate, value, &frame)) ...      // not a live frame object
//
// FrameToScript makes the frame's object when its node has none. ScriptToFrame takes only a frame
// object that still has a frame host: a disposed one converts to false, never to a null host.
// For a handle that keeps nothing of the frame, see src/bindings/frame_reference.h.
//
// Threading: the main process's UI thread, in a handle scope with a context entered.
#ifndef SRC_API_FRAME_CONVERTER_H_
#define SRC_API_FRAME_CONVERTER_H_

#include <v8.h>

namespace content {
class FrameHost;
}

namespace brindlex {

v8::Local<v8::Value> FrameToScript(v8::Isolate* isolate, content::FrameHost* frame);
bool ScriptToFrame(v8::Isolate* isolate, v8::Local<v8::Value> value, content::FrameHost** out);

}  // namespace brindlex

#endif  // SRC_API_FRAME_CONVERTER_H_
