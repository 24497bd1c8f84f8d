// The browser client's non-network loader factories: what serves the schemes that do not go to
// the network for each kind of load (navigations, a frame's sub-resources, workers' main scripts,
// service workers' scripts), and ProcessFileLoaderFactory, the file factory of one render
// process.
//
// Every map passes through AddSchemeLoaderFactories: the file scheme's factory is replaced when
// the map has one and added when the load may read files; a navigation may, a worker's script
// keeps what it had, a frame's sub-resource may only when its page turned web security off (then
// its page is as free as a file page). The schemes the session's script serves then go behind an
// intercepting factory (intercepting_responder_factory.h), so that their requests pass the
// session's web-request listeners as the network's do.
//
// The extension scheme's files are served to navigations, service workers and the sub-resources
// of every frame of the session's processes. A frame that shows an extension's page gets more:
// a component extension the internal pages of kComponentExtensionInternalHost, an extension
// allowed file access (by its preferences or switches::kAllowExtensionFileAccess) a
// ProcessFileLoaderFactory.
//
// Threading: UI thread; the factories then serve loads on the UI thread.
#ifndef SRC_BROWSER_LOADER_FACTORIES_H_
#define SRC_BROWSER_LOADER_FACTORIES_H_

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/content/url_loader_factory.h"
#include "engine/url/url.h"

namespace content {
class BrowserContext;
class FrameHost;
}  // namespace content

namespace brindlex {

// The one internal-pages host whose resources a component extension's pages may load.
inline constexpr char kComponentExtensionInternalHost[] = "resources";

// Serves file: URLs that the engine's security policy lets its render process request
// (content::ChildProcessSecurityPolicy::CanRequestURL); any other file request fails with
// net::ERR_ACCESS_DENIED without being read. Folders are not listed.
class ProcessFileLoaderFactory : public content::URLLoaderFactory {
 public:
  explicit ProcessFileLoaderFactory(int render_process_id);

  int render_process_id() const { return render_process_id_; }

  // content::URLLoaderFactory:
  bool CanServe(const content::ResourceRequest& request) override;
  void Load(const content::ResourceRequest& request, Callback callback) override;

 private:
  const int render_process_id_;
};

// The session's factories into `map` (see the file comment): the archive-aware file factory, then
// its script-registered schemes; `add_file` adds the file factory to a map that has none.
void AddSchemeLoaderFactories(content::BrowserContext* session,
                              content::URLLoaderFactoryMap* map,
                              bool add_file);

// Puts an InterceptingResponderFactory for `session`'s interceptor in place of `*factory` (which
// it then owns) and answers true; a load of no session keeps its factory (false).
// TODO: with no web-request listener, the extension layer's web-request proxy may take the
// factory instead, once there is one.
bool LoaderFactoryWillCreate(content::BrowserContext* session,
                             content::FrameHost* frame,
                             int render_process_id,
                             content::URLLoaderFactoryType type,
                             std::optional<int64_t> navigation_id,
                             std::unique_ptr<content::URLLoaderFactory>* factory);
// A frame whose page turned web security off: cross-origin responses are not blocked and web
// security is off for the factory. TODO: the extension layer's own adjustments.
void LoaderFactoryParamsOverride(content::URLLoaderFactoryParams* params);

void NavigationLoaderFactoriesRegister(int frame_tree_node_id, content::URLLoaderFactoryMap* map);
void WorkerLoaderFactoriesRegister(content::BrowserContext* session,
                                   content::URLLoaderFactoryMap* map);
void ServiceWorkerLoaderFactoriesRegister(content::BrowserContext* session,
                                          content::URLLoaderFactoryMap* map);
// Only for a live render process host with a browser context.
void SubresourceLoaderFactoriesRegister(int render_process_id,
                                        int render_frame_id,
                                        const url::Origin& origin,
                                        content::URLLoaderFactoryMap* map);

}  // namespace brindlex

#endif  // SRC_BROWSER_LOADER_FACTORIES_H_
