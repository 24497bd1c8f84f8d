// PageNodeEnvironments: the Node environments of a renderer's pages. A page whose preferences
// ask for Node integration (the `nodeIntegration` web setting; off unless the application asks)
// gets one environment per document of each frame that gets the application's scripts (its main
// frame, and its sub-frames when its sub-frames setting is on), in the context of the runtime's
// world (the page's main world, or the isolated world 999 when the page runs isolated): `require`,
// `process` and Node's modules there (src/lib/renderer/init.js). The environment goes with its
// context.
//
// Node's per-process set-up is done once, as the renderer starts and before its script engine
// makes the platform and the isolate that every page's context lives in (InitializeNodeForProcess):
// Node's contexts read that state, and setting it up beside a running engine is not safe. One Node
// loop serves every environment of the process, polled from the first environment on
// (node_integration.h).
//
// Ownership: the renderer client owns the one object. Threading: the render thread.
#ifndef SRC_RENDERER_PAGE_NODE_ENVIRONMENTS_H_
#define SRC_RENDERER_PAGE_NODE_ENVIRONMENTS_H_

#include <v8.h>

#include <memory>
#include <string_view>
#include <vector>

#include "src/startup/node_environment.h"
#include "src/startup/node_integration.h"

namespace content {
class RenderFrame;
}  // namespace content

namespace brindlex {

// The global of Node's require that the start-up script gives an environment's context.
inline constexpr std::string_view kPageRequireGlobal = "require";

class PageNodeEnvironments {
 public:
  // `integration` has done the process's set-up (InitializeNodeForProcess).
  explicit PageNodeEnvironments(std::unique_ptr<NodeIntegration> integration);
  PageNodeEnvironments(const PageNodeEnvironments&) = delete;
  PageNodeEnvironments& operator=(const PageNodeEnvironments&) = delete;
  ~PageNodeEnvironments();

  // Node's per-process set-up for a renderer; before the render thread makes its isolate.
  static std::unique_ptr<NodeIntegration> InitializeNodeForProcess();

  // Makes and loads the environment of `context`, a context of `frame`'s document. Returns the
  // `require` its start-up script gave the context (empty when it has no environment).
  v8::Local<v8::Function> CreateFor(content::RenderFrame* frame, v8::Local<v8::Context> context);
  // Frees the environment of `context`, if it has one.
  void ReleaseFor(v8::Local<v8::Context> context);
  // Frees every environment and ends the loop's polling; before the isolate goes.
  void ReleaseAll();

 private:
  void Release(NodeEnvironmentHandle environment);

  std::unique_ptr<NodeIntegration> integration_;
  std::vector<NodeEnvironmentHandle> environments_;
};

}  // namespace brindlex

#endif  // SRC_RENDERER_PAGE_NODE_ENVIRONMENTS_H_
