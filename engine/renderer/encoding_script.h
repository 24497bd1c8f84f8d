// TextEncoder and TextDecoder of the Encoding standard, and the window's atob() and btoa(), over
// the encoding natives (encoding_natives.h).
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_ENCODING_SCRIPT_H_
#define ENGINE_RENDERER_ENCODING_SCRIPT_H_

namespace renderer {

// A script whose completion value is a function (natives, idl, global).
extern const char kEncodingScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_ENCODING_SCRIPT_H_
