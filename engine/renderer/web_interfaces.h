// The web platform's interfaces beyond the DOM that every document's script contexts get
// (cryptography, and those the other web-interface files add), installed after the DOM script
// has made the window global and before any page script runs.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_WEB_INTERFACES_H_
#define ENGINE_RENDERER_WEB_INTERFACES_H_

#include <v8.h>

#include "engine/renderer/render_frame.h"

namespace content {

// Installs them on the global of `context` (entered), the context of world `link->world_id` of
// `link->frame`'s document.
void InstallWebInterfaces(v8::Local<v8::Context> context, RenderFrame::NativeLink* link);

}  // namespace content

#endif  // ENGINE_RENDERER_WEB_INTERFACES_H_
