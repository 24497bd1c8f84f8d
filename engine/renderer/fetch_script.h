// fetch(), Headers, Request and Response of the Fetch standard: requests go to the main process
// (fetch_natives.h), which loads them for the document under the cross-origin rules; headers
// keep the standard's guards (what a script may set on a request, a no-cors request, a
// response), bodies read as text, JSON, bytes, a blob or form data, once.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_FETCH_SCRIPT_H_
#define ENGINE_RENDERER_FETCH_SCRIPT_H_

namespace renderer {

// A script whose completion value is a function (natives, idl, global).
extern const char kFetchScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_FETCH_SCRIPT_H_
