// The web platform's interfaces beyond the DOM that every document's script contexts get
// (cryptography, URL, encoding and base64, and those the other web-interface files add),
// installed after the DOM script has made the window global and before any page script runs.
// An interface written in script is a script of its own (foo_script.h) over native functions
// (foo_natives.h) where the engine has the code already (engine/url, ICU).
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_WEB_INTERFACES_H_
#define ENGINE_RENDERER_WEB_INTERFACES_H_

#include <v8.h>

#include <cstddef>

#include "engine/renderer/render_frame.h"

namespace content {

// The most bytes a page's text decoder input (and Blob or File) may hold: larger requests throw
// a RangeError before anything is allocated.
inline constexpr size_t kMaxPageBufferBytes = size_t{1} << 30;

// Installs them on the global of `context` (entered), the context of world `link->world_id` of
// `link->frame`'s document. A script part that fails to install is logged and left out; the
// others still install.
void InstallWebInterfaces(v8::Local<v8::Context> context, RenderFrame::NativeLink* link);

}  // namespace content

#endif  // ENGINE_RENDERER_WEB_INTERFACES_H_
