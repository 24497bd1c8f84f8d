// ContentClient: the embedder's answers that every process type asks for (schemes, plug-ins,
// localised texts, resources), and the process-wide registry of the embedder's per-role clients.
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
