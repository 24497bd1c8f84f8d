// The conversions and shapes that every web interface script shares, as Web IDL defines them:
// strings (DOMString, USVString with lone surrogates replaced), dictionaries, argument counts,
// how interfaces and operations appear on the global and on their prototypes, and the
// DOMException, Event and EventTarget of the DOM script that the interfaces build on.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_WEB_IDL_SCRIPT_H_
#define ENGINE_RENDERER_WEB_IDL_SCRIPT_H_

namespace renderer {

// A script whose completion value is a function (natives, idl, global) → the helpers.
extern const char kWebIdlScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_WEB_IDL_SCRIPT_H_
