// A page's images: the <img> element's loading (HTMLImageElement) and the Image() constructor.
// An element with a src loads it through the frame's URL loader factory (the main process's
// RendererHost::FetchResource) and decodes it with the engine's PNG and JPEG codecs, off the
// page's thread; naturalWidth, naturalHeight and complete follow, "load" or "error" fires, and
// decode() settles.
//
// The element's class is the DOM script's for elements named "img" (its defineElementClass
// hook), so parsed, created and cloned <img> elements all have it; a src set or removed through
// the element starts its data again.
//
// Threading: render thread (decoding on the script engine's worker threads).
#ifndef ENGINE_RENDERER_IMAGE_ELEMENT_H_
#define ENGINE_RENDERER_IMAGE_ELEMENT_H_

#include <v8.h>

#include <cstdint>
#include <optional>
#include <span>

#include "engine/renderer/render_frame.h"

namespace content {

// Defines HTMLImageElement and Image on the global of `context` (the current context, whose
// document `link` names), and gives the DOM script (`dom_hooks`) the element class.
void InstallImageElement(v8::Local<v8::Context> context,
                         RenderFrame::NativeLink* link,
                         v8::Local<v8::Object> dom_hooks);

// The size of a PNG or JPEG picture, once decoded; none when `bytes` is neither or does not
// decode.
struct ImageSize {
  int32_t width = 0;
  int32_t height = 0;
};
std::optional<ImageSize> DecodeImageSize(std::span<const uint8_t> bytes);

}  // namespace content

#endif  // ENGINE_RENDERER_IMAGE_ELEMENT_H_
