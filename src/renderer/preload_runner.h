// The preload binding: the application's preload script of a page (the web preferences' preload
// path) runs in the context of the runtime's world of each main frame's document as that context
// is announced, before the document's own scripts, through src/lib/renderer/preload_runner.js.
// Its `require('brindlex')` answers the renderer's built-in modules as the `brindlex` module
// does in the main process (docs/api/brindlex-module.md).
//
// A preload that cannot be read, does not compile or throws leaves the page to load as it would
// without one; the failure reaches the main process as an error console message of the frame
// that names the path.
//
// Threading: the render thread, inside the context's announcement.
#ifndef SRC_RENDERER_PRELOAD_RUNNER_H_
#define SRC_RENDERER_PRELOAD_RUNNER_H_

#include <v8.h>

#include <string_view>

namespace content {
class RenderFrame;
}  // namespace content

namespace brindlex {

inline constexpr std::string_view kPreloadRunnerScriptId = "brindlex/renderer/preload_runner";
// What the failure's console message starts with, before the path.
inline constexpr std::string_view kPreloadFailedMessage = "Unable to load preload script: ";

// Runs the frame's preload, when its web preferences name one, in `context`.
void RunPreloadScript(content::RenderFrame* frame, v8::Local<v8::Context> context);

}  // namespace brindlex

#endif  // SRC_RENDERER_PRELOAD_RUNNER_H_
