// ContentClient: the embedder's answers that every process type asks for (schemes, plug-ins,
// localised texts, resources), and the process-wide registry of the embedder's per-role clients.
// The engine's own answers are the defaults below: no further schemes or plug-ins, empty texts
// and resources.
//
// The content main runner installs the embedder's ContentClient once per process
// (SetContentClient) and then the client of the process's role (set_browser, set_renderer, ...).
// Neither the registry nor the clients are owned here: the embedder's content-main delegate owns
// them and outlives every use.
//
// Threading: installed on the primary thread before any other engine thread starts; read from
// any thread afterwards.
#ifndef ENGINE_CONTENT_CONTENT_CLIENT_H_
#define ENGINE_CONTENT_CONTENT_CLIENT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/content_plugin_info.h"
#include "engine/ui/image.h"
#include "engine/ui/resource_scale_factor.h"

namespace content {

class ContentBrowserClient;
class ContentGpuClient;
class ContentRendererClient;
class ContentUtilityClient;

class ContentClient {
 public:
  ContentClient() = default;
  ContentClient(const ContentClient&) = delete;
  ContentClient& operator=(const ContentClient&) = delete;
  virtual ~ContentClient() = default;

  // The embedder's URL schemes, one list of scheme names per privilege. The engine registers
  // them once per process, before any URL is parsed.
  struct Schemes {
    Schemes();
    Schemes(const Schemes&);
    Schemes& operator=(const Schemes&);
    ~Schemes();

    // Parsed like http: an authority, a path, an origin of their own.
    std::vector<std::string> standard_schemes;
    // Pages of these schemes can be saved.
    std::vector<std::string> savable_schemes;
    // Service workers may be registered for these schemes.
    std::vector<std::string> service_worker_schemes;
    // Cross-origin requests of these schemes go through the CORS checks.
    std::vector<std::string> cors_enabled_schemes;
    // Resources of these schemes bypass the page's content security policy.
    std::vector<std::string> csp_bypassing_schemes;
    // Treated as secure contexts, like https.
    std::vector<std::string> secure_schemes;
  };

  // Adds the embedder's schemes to `schemes`. Primary thread, during start-up.
  virtual void AddEmbedderSchemes(Schemes* schemes) {}
  // Appends the embedder's built-in plug-ins to `plugins`. Any thread.
  virtual void AddBuiltinPlugins(std::vector<ContentPluginInfo>* plugins) {}

  // The localised text for `message_id`. Any thread.
  virtual std::u16string CommonClientLocalizedString(int message_id) { return std::u16string(); }
  // The raw bytes of a resource for a scale factor; a view into storage that lives as long as
  // the client. Any thread.
  virtual std::string_view CommonClientDataResource(int resource_id,
                                                    ui::ResourceScaleFactor scale_factor) {
    return std::string_view();
  }
  // A shared copy of a resource's bytes, or null. Any thread.
  virtual std::shared_ptr<const std::vector<uint8_t>> CommonClientDataResourceBytes(
      int resource_id) {
    return nullptr;
  }
  // The image of a resource; the empty image when there is none. The reference stays valid
  // while the client lives. UI thread.
  virtual const gfx::MultiScaleImage& CommonClientNativeImage(int resource_id);

  ContentBrowserClient* browser() const { return browser_; }
  ContentGpuClient* gpu() const { return gpu_; }
  ContentRendererClient* renderer() const { return renderer_; }
  ContentUtilityClient* utility() const { return utility_; }

  void set_browser(ContentBrowserClient* client) { browser_ = client; }
  void set_gpu(ContentGpuClient* client) { gpu_ = client; }
  void set_renderer(ContentRendererClient* client) { renderer_ = client; }
  void set_utility(ContentUtilityClient* client) { utility_ = client; }

 private:
  ContentBrowserClient* browser_ = nullptr;
  ContentGpuClient* gpu_ = nullptr;
  ContentRendererClient* renderer_ = nullptr;
  ContentUtilityClient* utility_ = nullptr;
};

// Installs `client` process-wide (null uninstalls it, for tests).
void SetContentClient(ContentClient* client);
// The installed client, or null before SetContentClient.
ContentClient* GetContentClient();

}  // namespace content

#endif  // ENGINE_CONTENT_CONTENT_CLIENT_H_
