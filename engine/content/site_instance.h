// SiteInstance: the engine's choice of where the documents of one site run: the site's URL and
// the render process given to it.
//
// Ownership: shared by the frames and navigations that use it; the process host outlives it.
// Threading: UI thread.
#ifndef ENGINE_CONTENT_SITE_INSTANCE_H_
#define ENGINE_CONTENT_SITE_INSTANCE_H_

#include <string>
#include <utility>

namespace content {

class RenderProcessHost;

class SiteInstance {
 public:
  SiteInstance(std::string site_url, RenderProcessHost* process)
      : site_url_(std::move(site_url)), process_(process) {}
  SiteInstance(const SiteInstance&) = delete;
  SiteInstance& operator=(const SiteInstance&) = delete;
  ~SiteInstance() = default;

  const std::string& GetSiteURL() const { return site_url_; }
  RenderProcessHost* GetProcess() const { return process_; }

 private:
  const std::string site_url_;
  RenderProcessHost* const process_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_SITE_INSTANCE_H_
