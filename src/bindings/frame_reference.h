// Frame references: a light script handle on one frame of a page that keeps nothing of the frame
// alive. It holds the frame's (render-process id, routing id) in two internal fields and nothing
// else; converting it back looks the frame up afresh, so a reference to a frame that has gone
// converts to false, never to a dangling host.
//
//   v8::Local<v8::Value> reference = FrameReferenceToScript(isolate, frame);   // null for none
//   content::FrameHost* frame = nullptr;
//   if (!ScriptToFrameReference(isolate, reference, &frame)) ...               // gone or bad
//
// Only objects made by FrameReferenceToScript convert back: a script cannot forge one from a
// plain object, nor pass another native object's wrapper for one.
//
// Threading: the main process's UI thread, in a handle scope with a context entered.
#ifndef SRC_BINDINGS_FRAME_REFERENCE_H_
#define SRC_BINDINGS_FRAME_REFERENCE_H_

#include <v8.h>

#include "engine/content/frame_host.h"

namespace brindlex {

// A new reference object; script null for a null frame.
v8::Local<v8::Value> FrameReferenceToScript(v8::Isolate* isolate, content::FrameHost* frame);
// A reference to the frame that `id` names, whether or not it lives now.
v8::Local<v8::Object> FrameReferenceToScript(v8::Isolate* isolate, content::GlobalFrameId id);
// True, with the live frame in `out`, when `value` is a reference whose frame still lives;
// false, `out` untouched, otherwise.
bool ScriptToFrameReference(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            content::FrameHost** out);

}  // namespace brindlex

#endif  // SRC_BINDINGS_FRAME_REFERENCE_H_
