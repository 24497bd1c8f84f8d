// WebUiURLLoaderFactory: what serves a frame the internal pages' resources of a fixed set of
// hosts under one scheme; a request for any other host or scheme fails with
// net::ERR_ACCESS_DENIED, so a page given the factory for one host reads no other internal page.
//
// Ownership: the caller owns the factory. Threading: UI thread; answers arrive from a posted task.
#ifndef ENGINE_CONTENT_WEB_UI_URL_LOADER_FACTORY_H_
#define ENGINE_CONTENT_WEB_UI_URL_LOADER_FACTORY_H_

#include <memory>
#include <set>
#include <string>

#include "engine/content/url_loader_factory.h"

namespace content {

class WebUiURLLoaderFactory : public URLLoaderFactory {
 public:
  WebUiURLLoaderFactory(std::string scheme, std::set<std::string> allowed_hosts);

  const std::string& scheme() const { return scheme_; }
  const std::set<std::string>& allowed_hosts() const { return allowed_hosts_; }

  // URLLoaderFactory:
  bool CanServe(const ResourceRequest& request) override;
  // TODO: the web UI's data sources; until there are some, an allowed host's resource is not
  // found.
  void Load(const ResourceRequest& request, Callback callback) override;

 private:
  const std::string scheme_;
  const std::set<std::string> allowed_hosts_;
};

std::unique_ptr<URLLoaderFactory> CreateWebUiURLLoaderFactory(std::string scheme,
                                                              std::set<std::string> allowed_hosts);

}  // namespace content

#endif  // ENGINE_CONTENT_WEB_UI_URL_LOADER_FACTORY_H_
