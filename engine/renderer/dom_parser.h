// DOMParser and XMLSerializer for a document's script contexts: markup parsed into a new
// document of its own (HTML through the page's parser, with its scripts never run; XML types
// through the XML library, which reads nothing outside the markup, a markup that is not
// well-formed giving the parser-error document), and nodes written out as XML.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_DOM_PARSER_H_
#define ENGINE_RENDERER_DOM_PARSER_H_

#include <v8.h>

#include "engine/renderer/render_frame.h"

namespace content {

// Installs them on the global of `context` (entered), the context of world `link->world_id` of
// `link->frame`'s document; `dom_hooks` is what the DOM script answered for that context.
void InstallDomParser(v8::Local<v8::Context> context,
                      RenderFrame::NativeLink* link,
                      v8::Local<v8::Object> dom_hooks);

}  // namespace content

#endif  // ENGINE_RENDERER_DOM_PARSER_H_
