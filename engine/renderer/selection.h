// The document's Selection: window.getSelection() and document.getSelection(), one selection
// per document of a frame (in each world), over the document's live ranges (range.h): a range or
// none with its direction, set by collapse(), extend(), setBaseAndExtent(), selectAllChildren(),
// addRange() and the others, which fire selectionchange at the document in a later task.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_SELECTION_H_
#define ENGINE_RENDERER_SELECTION_H_

#include <v8.h>

namespace content {

// Installs it on the global of `context` (entered), a frame document's context, after the
// ranges (InstallRanges()).
void InstallSelection(v8::Local<v8::Context> context);

}  // namespace content

#endif  // ENGINE_RENDERER_SELECTION_H_
