// The preload binding: the application's preload script of a page (the web preferences' preload
// path) runs in the context of the runtime's world of each main frame's document as that context
// is announced, before the document's own scripts, through src/lib/renderer/preload_runner.js.
// Its `require('brindlex')` answers the renderer's built-in modules as the `brindlex` module
// does in the main process (docs/api/brindlex-module.md).
//
// Before the preload, the context gets its page-side messaging (src/lib/renderer/page_messaging.js
// over the messaging module's object): the `ipc` member of the preload's `brindlex` module sends
// to the main process, and the main process's messages reach its listeners.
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
inline constexpr std::string_view kPageMessagingScriptId = "brindlex/renderer/page_messaging";
// The private key, on a context's global, of the renderer modules' exports made for it.
inline constexpr std::string_view kModuleCacheKeyName = "brindlex:moduleCache";
static_assert(kModuleCacheKeyName.size() == 20);
// What the failure's console message starts with, before the path.
inline constexpr std::string_view kPreloadFailedMessage = "Unable to load preload script: ";

// Runs the frame's preload, when its web preferences name one, in `context`. `node_require`: the
// require of the context's Node environment, which answers the preload's requests for other
// modules than the runtime's; empty where the page has no Node.
void RunPreloadScript(content::RenderFrame* frame,
                      v8::Local<v8::Context> context,
                      v8::Local<v8::Function> node_require);

}  // namespace brindlex

#endif  // SRC_RENDERER_PRELOAD_RUNNER_H_
