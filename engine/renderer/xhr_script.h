// XMLHttpRequest and XMLHttpRequestUpload of the XMLHttpRequest standard, asynchronous and
// synchronous, on the fetch script's requests (fetch_script.h): the same loaders and
// cross-origin rules, the standard's states, events and errors.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_XHR_SCRIPT_H_
#define ENGINE_RENDERER_XHR_SCRIPT_H_

namespace renderer {

// A script whose completion value is a function (natives, idl, global).
extern const char kXhrScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_XHR_SCRIPT_H_
