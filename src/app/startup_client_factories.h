// StartupClientFactories: how the start-up delegate gets the clients of the roles.
//
// The delegate does not make the clients itself so that its tests can hand it tagged ones: main()
// (brindlex_main.cc) hands it one factory per client kind. The delegate calls a factory from the
// matching hook and owns what it returns. A null factory makes its hook answer null: the engine
// then runs the role without the embedder's client. A role whose client is missing (TODO: the
// renderer and utility clients) gets a factory of the engine's plain client of that kind.
//
// Threading: the factories run on the primary thread, from the start-up hooks.
#ifndef SRC_APP_STARTUP_CLIENT_FACTORIES_H_
#define SRC_APP_STARTUP_CLIENT_FACTORIES_H_

#include <functional>
#include <memory>

#include "engine/content/main_function_params.h"

namespace content {
class ContentBrowserClient;
class ContentGpuClient;
class ContentRendererClient;
class ContentUtilityClient;
}  // namespace content

namespace brindlex {

struct StartupClientFactories {
  StartupClientFactories();
  StartupClientFactories(const StartupClientFactories&);
  StartupClientFactories& operator=(const StartupClientFactories&);
  ~StartupClientFactories();

  // The main process's client (the embedder browser client).
  std::function<std::unique_ptr<content::ContentBrowserClient>()> main_process_client;
  std::function<std::unique_ptr<content::ContentGpuClient>()> gpu_client;
  // The renderer client that gives every page a Node environment.
  std::function<std::unique_ptr<content::ContentRendererClient>()> full_renderer_client;
  // The renderer client of sandboxed renderers.
  std::function<std::unique_ptr<content::ContentRendererClient>()> compact_renderer_client;
  std::function<std::unique_ptr<content::ContentUtilityClient>()> utility_client;

  // Not clients, but of the same layers: the main process's feature-list set-up from the
  // command line (null: the process keeps the engine's empty feature list), and the relauncher
  // process's main (null: the relauncher role reports that it is not built).
  std::function<void()> build_feature_list;
  std::function<int(const content::MainFunctionParams&)> relauncher_main;
};

}  // namespace brindlex

#endif  // SRC_APP_STARTUP_CLIENT_FACTORIES_H_
