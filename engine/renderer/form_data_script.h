// FormData of the XMLHttpRequest standard: name-value entries (texts and files), made empty or
// from a form element's controls as a submission would take them.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_FORM_DATA_SCRIPT_H_
#define ENGINE_RENDERER_FORM_DATA_SCRIPT_H_

namespace renderer {

// A script whose completion value is a function (natives, idl, global).
extern const char kFormDataScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_FORM_DATA_SCRIPT_H_
