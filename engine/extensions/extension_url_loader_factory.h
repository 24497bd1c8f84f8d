// The extension scheme's loader factories: "<scheme>://<id>/<path>" is the file <path> under the
// root folder of the enabled extension <id> of the factory's browser context. A request for an id
// that is unknown or disabled fails with net::ERR_BLOCKED_BY_CLIENT, a path that would leave the
// root folder (a ".." segment, or a segment that decodes to a separator) with
// net::ERR_ACCESS_DENIED; neither touches the disk. The registry is read at each request, so a
// map made before an extension was disabled serves it no longer.
//
// The scheme is the embedder's; the engine's factories are given it.
//
// Ownership: the caller owns the factory; `browser_context` must outlive it. Threading: UI
// thread; answers arrive from a posted task.
#ifndef ENGINE_EXTENSIONS_EXTENSION_URL_LOADER_FACTORY_H_
#define ENGINE_EXTENSIONS_EXTENSION_URL_LOADER_FACTORY_H_

#include <memory>
#include <string>
#include <string_view>

#include "engine/content/url_loader_factory.h"

namespace content {
class BrowserContext;
}

namespace extensions {

class ExtensionURLLoaderFactory : public content::URLLoaderFactory {
 public:
  ExtensionURLLoaderFactory(content::BrowserContext* browser_context,
                            std::string_view extension_scheme);

  // content::URLLoaderFactory:
  bool CanServe(const content::ResourceRequest& request) override;
  void Load(const content::ResourceRequest& request, Callback callback) override;

  // The answer Load() posts, computed at once.
  content::URLLoaderResult LoadNow(const content::ResourceRequest& request) const;

 private:
  content::BrowserContext* const browser_context_;
  const std::string extension_scheme_;
};

// What serves an extension's pages to a frame of `browser_context` that navigates.
std::unique_ptr<content::URLLoaderFactory> CreateExtensionNavigationURLLoaderFactory(
    content::BrowserContext* browser_context,
    std::string_view extension_scheme);
// What serves an extension's service-worker scripts.
std::unique_ptr<content::URLLoaderFactory> CreateExtensionServiceWorkerScriptURLLoaderFactory(
    content::BrowserContext* browser_context,
    std::string_view extension_scheme);
// What serves an extension's files to the sub-resources of a frame of a live render process;
// null for a process id that names none, or one with no browser context.
std::unique_ptr<content::URLLoaderFactory> MaybeCreateExtensionSubresourceURLLoaderFactory(
    int render_process_id,
    int render_frame_id,
    std::string_view extension_scheme);

}  // namespace extensions

#endif  // ENGINE_EXTENSIONS_EXTENSION_URL_LOADER_FACTORY_H_
