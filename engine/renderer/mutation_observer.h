// MutationObserver and MutationRecord for a document's script contexts: the DOM's observers of
// child-list, attribute and character-data changes, with subtree observation, attribute filters
// and old values, whose records are delivered in a microtask. The node tree tells every change,
// whichever world or the parser made it (NodeTree::MutationListener), to each world's script
// once a script of the document observes; each world keeps its own observers and records.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_MUTATION_OBSERVER_H_
#define ENGINE_RENDERER_MUTATION_OBSERVER_H_

#include <v8.h>

#include "engine/renderer/render_frame.h"

namespace content {

// Installs the interfaces on the global of `context` (entered), the context of world
// `link->world_id` of `link->frame`'s document; `dom_hooks` is what the DOM script answered for
// that context (its node wrappers and lists, and the hooks the frame calls).
void InstallMutationObserver(v8::Local<v8::Context> context,
                             RenderFrame::NativeLink* link,
                             v8::Local<v8::Object> dom_hooks);

// A native function (its data the External of a document's link): from now on the document's
// tree tells every change to its frame's worlds, as their DOM hooks' mutationRecord(type,
// target, added, removed, previous, next, name, namespace, old value, data offset, data count).
void WantMutationRecords(const v8::FunctionCallbackInfo<v8::Value>& info);

}  // namespace content

#endif  // ENGINE_RENDERER_MUTATION_OBSERVER_H_
