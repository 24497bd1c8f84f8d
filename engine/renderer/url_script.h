// The URL and URLSearchParams interfaces of the URL standard, over the engine's parser
// (url_natives.h): a URL object keeps its href and where each part lies in it; its query object
// is the list of name-value pairs that its search holds, kept in step both ways.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_URL_SCRIPT_H_
#define ENGINE_RENDERER_URL_SCRIPT_H_

namespace renderer {

// A script whose completion value is a function (natives, idl, global).
extern const char kUrlScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_URL_SCRIPT_H_
