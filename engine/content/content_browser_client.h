// ContentBrowserClient: the embedder's answers to the engine's questions in the main process.
// The embedder creates one through its content-main delegate; the engine keeps a pointer to it
// for the life of the process (the delegate owns it).
//
// Threading: unless a method says otherwise, called on the UI thread.
#ifndef ENGINE_CONTENT_CONTENT_BROWSER_CLIENT_H_
#define ENGINE_CONTENT_CONTENT_BROWSER_CLIENT_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/command_line.h"
#include "engine/base/file_path.h"
#include "engine/content/bluetooth_delegate.h"
#include "engine/content/browser_main_parts.h"
#include "engine/content/client_certificate_delegate.h"
#include "engine/content/login_delegate.h"
#include "engine/content/media_stream_request.h"
#include "engine/content/navigation_throttle.h"
#include "engine/content/page_transition.h"
#include "engine/content/page_view_delegate.h"
#include "engine/content/picture_in_picture_window.h"
#include "engine/content/service_worker_binder_map.h"
#include "engine/content/url_loader_factory.h"
#include "engine/content/url_loader_request_interceptor.h"
#include "engine/content/url_loader_throttle.h"
#include "engine/content/user_agent.h"
#include "engine/content/web_preferences.h"
#include "engine/content/websocket_connector.h"
#include "engine/ipc/binder_registry.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/net/auth_challenge_info.h"
#include "engine/net/client_cert_identity.h"
#include "engine/net/http_headers.h"
#include "engine/net/network_service.h"
#include "engine/net/x509_certificate.h"
#include "engine/ui/window_open_disposition.h"
#include "engine/url/url.h"

namespace content {

class BrowserContext;
class FrameHost;
class NavigationHandle;
class PageContents;
class PictureInPictureWindowController;
class PlatformNotificationService;
class RenderProcessHost;
class SiteInstance;
struct WindowOpenRequest;

// The page of a request that may outlive it: null once the page is gone.
using PageContentsGetter = base::RepeatingCallback<PageContents*()>;

// Where and how much the generated-code cache of a context may store.
struct CodeCacheSettings {
  bool enabled = false;
  // 0: the engine's own limit.
  int64_t max_size_bytes = 0;
  base::FilePath path;
};

// What becomes of a request whose server certificate has an error.
enum class CertificateRequestResult : int {
  kContinue = 0,
  kCancel = 1,
  kDeny = 2,
};

class ContentBrowserClient {
 public:
  virtual ~ContentBrowserClient() = default;

  // The embedder's stages of the browser main loop, asked for once when the loop starts, on the
  // primary thread before the UI thread is registered. The loop owns the result and deletes it
  // after the last stage. Null: the embedder has no main parts and the browser main refuses to run.
  virtual std::unique_ptr<BrowserMainParts> CreateBrowserMainParts() { return nullptr; }

  // Child processes.

  // The engine has composed a child's command line (child_process_command_line.h); the embedder
  // appends its own switches. `child_process_id` is the render process id for renderers, else
  // the engine's id of the child.
  virtual void AppendExtraCommandLineSwitches(base::CommandLine* command_line,
                                              int child_process_id) {}
  // A render process host is about to launch its process (again, after an exit).
  virtual void RenderProcessWillLaunch(RenderProcessHost* host) {}
  // A navigation of `frame` will commit into `site_instance`, whose process is chosen.
  virtual void RegisterPendingSiteInstance(FrameHost* frame, SiteInstance* site_instance) {}
  // `site_instance` got its process.
  virtual void SiteInstanceGotProcess(SiteInstance* site_instance) {}
  // May a document of `site_url` run in `host`'s process?
  virtual bool IsSuitableHost(RenderProcessHost* host, const std::string& site_url) { return true; }
  // Do all documents of `site_url` in `browser_context` share one process?
  virtual bool ShouldUseProcessPerSite(BrowserContext* browser_context,
                                       const std::string& site_url) {
    return false;
  }
  // The log file for the logging set-up of a process with `command_line`; empty for the engine's
  // default.
  virtual base::FilePath GetLoggingFileName(const base::CommandLine& command_line) {
    return base::FilePath();
  }

  // Identity.

  // The user agent of requests and of pages' navigator.
  virtual std::string GetUserAgent() { return std::string(); }
  // The client hints that go beside GetUserAgent(); an empty record for the engine's own.
  virtual UserAgentMetadata GetUserAgentMetadata() { return UserAgentMetadata(); }
  // The user interface's locale. Any thread (the network layer asks on the IO thread).
  virtual std::string GetApplicationLocale() { return "en-US"; }
  // The product token of the network's identity ("Name/1.2.3.4"); empty for the engine's own.
  virtual std::string GetProduct() { return std::string(); }
  // The key that the location service is asked with; empty: none.
  virtual std::string GetGeolocationServiceKey() { return std::string(); }

  // Storage.

  // The folders under which the network contexts of persistent browser contexts keep their
  // data; the engine's answer: none named.
  virtual std::vector<base::FilePath> GetNetworkContextsParentDirectory() { return {}; }

  virtual base::FilePath GetDefaultDownloadDirectory() { return base::FilePath(); }
  virtual CodeCacheSettings GetCodeCacheSettings(BrowserContext* browser_context) {
    return CodeCacheSettings();
  }

  // Navigations.

  // The throttles of a navigation that starts, in the order they run at each of its stages. The
  // engine's answer: none.
  virtual std::vector<std::unique_ptr<NavigationThrottle>> CreateThrottlesForNavigation(
      NavigationHandle* navigation) {
    return {};
  }

  // Network service and contexts.

  // The network service has started (network_service_instance.h): the embedder configures it
  // before any load uses it.
  virtual void OnNetworkServiceCreated(net::NetworkService* network_service) {}
  // The network context of `browser_context` (its partition at `relative_partition_path`) is
  // being made; `params` and `cert_verifier_params` hold the service's defaults.
  virtual void ConfigureNetworkContextParams(
      BrowserContext* browser_context,
      bool in_memory,
      const base::FilePath& relative_partition_path,
      net::NetworkContextParams* params,
      net::CertVerifierCreationParams* cert_verifier_params) {}
  // The browser process's own network context, for loads of no browser context; it lives as
  // long as the embedder's network manager. The engine's answer: none.
  virtual URLLoaderFactory* GetSystemNetworkContext() { return nullptr; }

  // Loading (url_loading.h).

  // The engine is about to load through `*factory`, the browser context's network factory, for
  // one requester: a navigation (`navigation_id` set), a frame's sub-resources (`frame` set) or
  // a load of no frame. The embedder may put a factory of its own in its place (owning the one it
  // replaces) and answers true when it did. `bypass_redirect_checks` and `disable_secure_dns`
  // may be null. The engine's answer: the factory as it is.
  virtual bool WillCreateURLLoaderFactory(BrowserContext* browser_context,
                                          FrameHost* frame,
                                          int render_process_id,
                                          URLLoaderFactoryType type,
                                          const url::Origin& request_initiator,
                                          std::optional<int64_t> navigation_id,
                                          int64_t source_id,
                                          std::unique_ptr<URLLoaderFactory>* factory,
                                          bool* bypass_redirect_checks,
                                          bool* disable_secure_dns) {
    return false;
  }
  // The parameters of the network factory of a frame's sub-resources, whose document has
  // `origin`, before it is made.
  virtual void OverrideURLLoaderFactoryParams(BrowserContext* browser_context,
                                              const url::Origin& origin,
                                              bool is_for_isolated_world,
                                              URLLoaderFactoryParams* params) {}

  // The non-network loader factories of a navigation of the frame `frame_tree_node_id`, added to
  // `factories` (which holds the engine's file factory).
  virtual void RegisterNonNetworkNavigationURLLoaderFactories(int frame_tree_node_id,
                                                              URLLoaderFactoryMap* factories) {}
  // The same for the sub-resources of the frame `render_frame_id` of render process
  // `render_process_id`, whose document has `origin` (`factories` holds the engine's file factory
  // only for a file document).
  virtual void RegisterNonNetworkSubresourceURLLoaderFactories(int render_process_id,
                                                               int render_frame_id,
                                                               const url::Origin& origin,
                                                               URLLoaderFactoryMap* factories) {}
  // The same for a dedicated or shared worker's main script, and for a service worker's scripts,
  // of `browser_context`; `factories` starts empty.
  virtual void RegisterNonNetworkWorkerMainResourceURLLoaderFactories(
      BrowserContext* browser_context,
      URLLoaderFactoryMap* factories) {}
  virtual void RegisterNonNetworkServiceWorkerUpdateURLLoaderFactories(
      BrowserContext* browser_context,
      URLLoaderFactoryMap* factories) {}
  // The interceptors of a navigation's request, asked in list order. The engine's answer: none.
  virtual std::vector<std::unique_ptr<URLLoaderRequestInterceptor>>
  WillCreateURLLoaderRequestInterceptors(int frame_tree_node_id, int64_t navigation_id) {
    return {};
  }
  // The throttles of a load (`navigation_id` 0 for a sub-resource, `frame_tree_node_id` -1 for a
  // load of no frame), run in list order. The engine's answer: none.
  virtual std::vector<std::unique_ptr<URLLoaderThrottle>> CreateURLLoaderThrottles(
      const ResourceRequest& request,
      BrowserContext* browser_context,
      int frame_tree_node_id,
      int64_t navigation_id) {
    return {};
  }

  // Web sockets (websocket_connector.h).

  // Whether the embedder wants to see the web-socket handshakes of `frame`.
  virtual bool WillInterceptWebSocket(FrameHost* frame) { return false; }
  // A handshake of `frame` that the embedder wanted to see: it runs `factory` (with header lines
  // of its own) or answers `handshake_client` itself, once. The engine's answer: the factory as
  // it is.
  virtual void CreateWebSocket(FrameHost* frame,
                               WebSocketFactory factory,
                               const url::Url& url,
                               const url::Url& site_for_cookies,
                               const std::optional<std::string>& user_agent,
                               std::unique_ptr<WebSocketHandshakeClient> handshake_client) {
    std::move(factory).Run(url, {}, std::move(handshake_client));
  }

  // Schemes.

  // Schemes, beside the engine's, whose pages may use the file-system interfaces.
  virtual void GetAdditionalAllowedSchemesForFileSystem(std::vector<std::string>* schemes) {}
  // Schemes, beside the engine's, of the embedder's internal web-UI pages.
  virtual void GetAdditionalWebUiSchemes(std::vector<std::string>* schemes) {}
  // Whether a top-level page of `scheme` counts as first party for the cookies of what it embeds;
  // `is_embedded_origin_secure`: the embedded origin is secure. The engine's answer: no.
  virtual bool ShouldTreatUrlSchemeAsFirstPartyWhenTopLevel(const std::string& scheme,
                                                            bool is_embedded_origin_secure) {
    return false;
  }

  // Certificates.

  // The certificate of a request by `page` has the error `cert_error` (a network error code);
  // `callback` decides, now or later, exactly once. The engine's default denies.
  virtual void AllowCertificateError(PageContents* page,
                                     int cert_error,
                                     const net::X509CertificateRef& certificate,
                                     const std::string& request_url,
                                     bool is_main_frame_request,
                                     bool strict_enforcement,
                                     base::OnceCallback<void(CertificateRequestResult)> callback) {
    std::move(callback).Run(CertificateRequestResult::kDeny);
  }
  // The server of a request by `page` asks for a client certificate; `identities` are those the
  // platform offers. Answered through `delegate`; the result cancels the selection when run
  // (empty: cannot be cancelled). The engine's default continues without a certificate.
  virtual base::OnceClosure SelectClientCertificate(
      BrowserContext* browser_context,
      PageContents* page,
      const net::SSLCertRequestInfo& request,
      net::ClientCertIdentityList identities,
      std::unique_ptr<ClientCertificateDelegate> delegate) {
    delegate->ContinueWithCertificate(nullptr, nullptr);
    return base::OnceClosure();
  }

  // Authentication.

  // A request of `page` (null for a request of no page) met the authentication challenge
  // `challenge` in the response `response_headers`; `first_auth_attempt` is false when the
  // request already answered a challenge. The delegate answers through `callback`; null: the
  // engine answers "no credentials" at once.
  virtual std::unique_ptr<LoginDelegate> CreateLoginDelegate(
      const net::AuthChallengeInfo& challenge,
      PageContents* page,
      BrowserContext* browser_context,
      int64_t request_id,
      bool is_main_frame,
      const url::Url& url,
      std::shared_ptr<const net::HttpResponseHeaders> response_headers,
      bool first_auth_attempt,
      LoginAuthRequiredCallback callback) {
    return nullptr;
  }

  // A navigation asked for `url`, whose scheme no loader serves: the embedder may hand it to
  // the platform. `initiator` is the frame whose document asked (null: the browser asked);
  // `is_in_fenced_frame_tree`: the navigating frame is, or is inside, a fenced frame.
  // True: handled (the navigation ends as aborted either way).
  virtual bool HandleExternalProtocol(const url::Url& url,
                                      PageContentsGetter page_getter,
                                      int frame_tree_node_id,
                                      bool is_main_frame,
                                      bool is_in_fenced_frame_tree,
                                      PageTransition transition,
                                      bool has_user_gesture,
                                      FrameHost* initiator) {
    return false;
  }

  // The service that shows pages' notifications; none (the engine's answer) shows none.
  virtual PlatformNotificationService* GetPlatformNotificationService() { return nullptr; }
  // A frame asks to show notifications; `callback` gets (allowed, a flag of the page read when
  // the request was made) once. The engine's answer: refused.
  using NotificationPermissionCallback = base::OnceCallback<void(bool allowed, bool flag)>;
  virtual void RequestNotificationPermission(FrameHost* frame,
                                             NotificationPermissionCallback callback) {
    std::move(callback).Run(false, false);
  }

  // Media.

  // The salt from which the media-device ids that `frame`'s document sees are derived, so that
  // they stay stable for its session and mean nothing elsewhere; `callback` gets (whether the
  // salt may be used, the salt) once. The engine's answer: none.
  using MediaDeviceSaltCallback = base::OnceCallback<void(bool allowed, const std::string& salt)>;
  virtual void GetMediaDeviceIDSalt(FrameHost* frame,
                                    const url::Url& site_for_cookies,
                                    const url::Origin& storage_key,
                                    MediaDeviceSaltCallback callback) {
    std::move(callback).Run(false, std::string());
  }

  // The capture devices (microphones, cameras) that the engine's media-stream path hands to
  // pages, owned by the embedder and living as long as the process; null: none.
  virtual MediaCaptureDevices* GetMediaCaptureDevices() { return nullptr; }

  // Devices.

  // The delegate of the Web Bluetooth service, owned by the client; null: pages get no devices.
  virtual BluetoothDelegate* GetBluetoothDelegate() { return nullptr; }

  // Plug-ins.

  // The MIME types whose documents in `browser_context` a plug-in or a handler of the embedder
  // shows, so the engine hands such responses over instead of downloading them. The engine's
  // answer: none.
  virtual std::set<std::string> GetPluginMimeTypesWithExternalHandlers(
      BrowserContext* browser_context) {
    return {};
  }

  // Pages.

  // The embedder's say on the preferences of `page` (web_preferences.h), which hold the engine's
  // defaults when asked: when the page starts and after each main-frame commit.
  virtual void OverrideWebPreferences(PageContents* page, WebPreferences* prefs) {}

  // The floating window of `controller`'s picture-in-picture session, owned by the controller;
  // null: the page gets no picture-in-picture. The engine's answer: its own window.
  virtual std::unique_ptr<PictureInPictureWindow> CreateWindowForPictureInPicture(
      PictureInPictureWindowController* controller) {
    return PictureInPictureWindow::Create(controller);
  }

  // The delegate of a new page view, owned by the engine; null keeps the engine's defaults.
  virtual std::unique_ptr<PageViewDelegate> CreatePageViewDelegate() { return nullptr; }
  // The binders for the associated interfaces that `frame`'s renderer asks for, added to
  // `registry` once per frame host, when its first request arrives. A name without a binder
  // closes the renderer's end.
  virtual void RegisterAssociatedInterfaceBindersForFrameHost(
      FrameHost& frame,
      ipc::AssociatedInterfaceRegistry& registry) {}
  // The binders for the interfaces on pipes of their own that `frame`'s renderer asks for, added
  // to the frame's binder `map` once per frame host, when its first request arrives. A name
  // without a binder closes the pipe with a reason naming the interface.
  virtual void RegisterBrowserInterfaceBindersForFrame(FrameHost* frame, ipc::BinderRegistry& map) {
  }
  // The binders for the associated interfaces that `host`'s renderer asks of the process as a
  // whole, added to `registry` once per host, when its first request arrives.
  virtual void RegisterAssociatedInterfaceBindersForRenderProcessHost(
      RenderProcessHost& host,
      ipc::AssociatedInterfaceRegistry& registry) {}
  // A receiver that `host`'s renderer sent for one of the process's services (its interface is
  // named by `receiver`): bind it, or let it go, which closes the pipe. The engine's answer: let
  // it go.
  virtual void BindHostReceiverForRenderer(RenderProcessHost* host,
                                           ipc::GenericPendingReceiver receiver) {}
  // The binders for the interfaces that service workers ask for, added to `map` once per
  // process, when the first request arrives.
  virtual void RegisterBrowserInterfaceBindersForServiceWorker(ServiceWorkerBinderMap& map) {}
  // May `opener` open a new page (window.open(), page_contents_delegate.h has what `request`
  // holds)? Set *no_javascript_access (false when asked) to make the page without giving the
  // opener's script its window. The engine's answer: yes.
  virtual bool CanCreateWindow(FrameHost* opener,
                               const WindowOpenRequest& request,
                               bool* no_javascript_access) {
    return true;
  }
};

}  // namespace content

#endif  // ENGINE_CONTENT_CONTENT_BROWSER_CLIENT_H_
