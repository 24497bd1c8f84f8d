// Whether a frame's document is a secure context: its origin and the origins of every document
// above it are potentially trustworthy (https and wss, file, the loopback hosts, the engine's own
// pages and the schemes the embedder registered as secure). Interfaces that only secure contexts
// get (the page's crypto.subtle among them) ask here, and `isSecureContext` tells the page.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_SECURE_CONTEXT_H_
#define ENGINE_RENDERER_SECURE_CONTEXT_H_

#include <string_view>

namespace url {
class Url;
}  // namespace url

namespace content {

class RenderFrame;

// The URL's origin is potentially trustworthy; an opaque origin never is.
bool IsPotentiallyTrustworthyUrl(const url::Url& url);

bool IsSecureContext(const RenderFrame* frame);

}  // namespace content

#endif  // ENGINE_RENDERER_SECURE_CONTEXT_H_
