// The DOM script's native functions for windows beyond the frame's own: window.open() and links
// that open elsewhere, the windows of other pages (by frame tree node id, opener_group.h in the
// main process), and postMessage() between windows, in this process or through the main process.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_WINDOW_NATIVES_H_
#define ENGINE_RENDERER_WINDOW_NATIVES_H_

#include <v8.h>

#include <string>
#include <vector>

#include "engine/ipc/message_port_descriptor.h"

namespace content {

// Adds the functions to `natives`; `link` (a RenderFrame::NativeLink) is every function's data.
void AddWindowNatives(v8::Local<v8::Context> context,
                      v8::Local<v8::Object> natives,
                      v8::Local<v8::External> link);

class RenderFrame;

// Gives `global` (the template of every document's global object) the document's frames by
// index, as a browser's window holds them: window[i] is the window of the i-th child frame as
// the reading script reaches it (WindowValueFor; one of another origin through the reader's DOM
// script, which has the object standing for it); there is no index past the last frame.
void AddChildFrameIndices(v8::Local<v8::ObjectTemplate> global);

// The frame whose document's script is running (the entered context's), or null outside any
// document.
RenderFrame* IncumbentFrame(v8::Isolate* isolate);

// `target`'s window in world `world_id` as the script of `viewer`'s document in that world
// reaches it: its global object when the script engine lets the one context touch the other
// (their security tokens match: one origin), else the routing id of `target`, which the DOM
// script turns into a cross-origin window object; null without a target or its document.
v8::Local<v8::Value> WindowValueFor(v8::Isolate* isolate,
                                    RenderFrame* viewer,
                                    RenderFrame* target,
                                    int world_id);

// The page's ports, made in `context`, for the channels a window message handed over (its
// event.ports).
v8::Local<v8::Array> EntanglePorts(v8::Local<v8::Context> context,
                                   std::vector<ipc::MessagePortDescriptor> channels);

// A message of another window (TakeMessage's data in window_natives.cc) read in `context`, with
// `ports` (made for the channels that came with it, EntanglePorts()) where its transferred ports
// stood; empty (with nothing pending, and `ports` closed) when it does not read.
v8::MaybeLocal<v8::Value> ReadWindowMessage(v8::Local<v8::Context> context,
                                            const std::string& data,
                                            v8::Local<v8::Array> ports);

}  // namespace content

#endif  // ENGINE_RENDERER_WINDOW_NATIVES_H_
