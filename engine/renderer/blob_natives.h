// The blob script's native functions: blob: URLs made and revoked for the document
// (kept and served by the main process, engine/content/blob_url_registry.h), and the most bytes a
// page's blob may hold; and the serializable objects that blobs and files are
// (serializable_objects.h).
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_BLOB_NATIVES_H_
#define ENGINE_RENDERER_BLOB_NATIVES_H_

#include <v8.h>

#include "engine/renderer/render_frame.h"

namespace content {

void AddBlobNatives(v8::Local<v8::Context> context,
                    v8::Local<v8::Object> natives,
                    RenderFrame::NativeLink* link);

}  // namespace content

#endif  // ENGINE_RENDERER_BLOB_NATIVES_H_
