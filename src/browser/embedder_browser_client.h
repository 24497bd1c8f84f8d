// EmbedderBrowserClient: the main process's answers to the web engine's browser-side questions
// (engine/content/content_browser_client.h): the start-up stages, the command lines of child
// processes and the process policy, the user agent and the application locale, the code cache
// and the download folder. It also follows every render process host it has seen launch
// (content::RenderProcessHostObserver).
//
// What it remembers per render process:
//   - ProcessContentsTable: process id -> the page contents of the frame last registered for it
//     (RegisterPendingSiteInstance); entries leave when the host is destroyed;
//   - SubframeProcessSet: the ids whose last registered frame has a parent frame.
// Renderers' command lines read both (see AppendExtraCommandLineSwitches, child_process_policy.h).
//
// Process-wide: the client pointer (EmbedderBrowserClient::Get(), set by construction and
// cleared first thing by destruction), and the application locale, kept twice: one copy read on
// the IO thread, and the process-wide one of application_info.h everywhere else
// (ApplicationLocaleSet).
//
// Ownership: the start-up delegate makes and owns the client (through the main-process client
// factory) and destroys it when the process ends; the application object and the web-settings
// source are linked, not owned. Threading: UI thread, except where a method says otherwise.
#ifndef SRC_BROWSER_EMBEDDER_BROWSER_CLIENT_H_
#define SRC_BROWSER_EMBEDDER_BROWSER_CLIENT_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/base/command_line.h"
#include "engine/base/file_path.h"
#include "engine/content/badge_service.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/page_contents_delegate.h"
#include "engine/content/render_process_host.h"
#include "src/browser/application_bluetooth_delegate.h"
#include "src/browser/notification_host.h"
#include "src/browser/page_notification_service.h"
#include "src/browser/page_policy.h"

namespace content {
class PageContents;
}  // namespace content

namespace brindlex {

// The environment variable whose value the engine uses as the location service's key (14
// characters); unset: none.
inline constexpr std::string_view kGeolocationServiceKeyVariable = "GEOSERVICE_KEY";

// What the client asks of the script's application object, which links itself while it lives.
class ApplicationObjectLink {
 public:
  // The application's folder or archive.
  virtual base::FilePath GetApplicationPath() const = 0;
  // Start and stop following a renderer's process metrics.
  virtual void RendererReady(content::RenderProcessHost* host) = 0;
  virtual void RendererExited(content::RenderProcessHost* host,
                              const content::ChildProcessTerminationInfo& info) = 0;
  // The certificate questions of the engine (content::ContentBrowserClient has their contract).
  // Unless overridden: deny, and continue without a certificate.
  virtual void AllowCertificateError(
      content::PageContents* page,
      int cert_error,
      const net::X509CertificateRef& certificate,
      const std::string& request_url,
      bool is_main_frame_request,
      bool strict_enforcement,
      base::OnceCallback<void(content::CertificateRequestResult)> callback) {
    std::move(callback).Run(content::CertificateRequestResult::kDeny);
  }
  virtual void SelectClientCertificate(
      content::PageContents* page,
      const net::SSLCertRequestInfo& request,
      net::ClientCertIdentityList identities,
      std::unique_ptr<content::ClientCertificateDelegate> delegate) {
    delegate->ContinueWithCertificate(nullptr, nullptr);
  }
  // A window.open() of `opener`, whose page has no web settings: may the engine make the page?
  // Unless overridden: no.
  virtual bool AllowWindowCreation(content::FrameHost* opener,
                                   const content::WindowOpenRequest& request) {
    return false;
  }

 protected:
  virtual ~ApplicationObjectLink() = default;
};

// The pages' web settings, as far as renderer command lines carry them (the web preferences of
// the browser services link a source).
class PageWebSettingsSource {
 public:
  // The page contents whose main frame runs in render process `process_id`, or null.
  virtual content::PageContents* FindContentsForProcess(int process_id) = 0;
  // Appends the switches of `contents`' web-settings record, when it has one. `subframe`: the
  // renderer's last registered frame has a parent.
  virtual void AppendWebSettingsSwitches(content::PageContents* contents,
                                         base::CommandLine* command_line,
                                         bool subframe) = 0;

 protected:
  virtual ~PageWebSettingsSource() = default;
};

// The badge of a service worker: bound to the badge service of the worker's process host with its
// scope; let go when that host is gone.
void WorkerBadgeBinderBind(const content::ServiceWorkerInfo& worker,
                           ipc::PendingReceiver<content::BadgeService> receiver);

class EmbedderBrowserClient : public content::ContentBrowserClient,
                              public content::RenderProcessHostObserver {
 public:
  // Becomes the process-wide client (replacing an earlier one, which then no longer answers
  // Get()).
  EmbedderBrowserClient();
  EmbedderBrowserClient(const EmbedderBrowserClient&) = delete;
  EmbedderBrowserClient& operator=(const EmbedderBrowserClient&) = delete;
  ~EmbedderBrowserClient() override;

  // The process-wide client, or null before construction and after destruction. Any thread.
  static EmbedderBrowserClient* Get();

  // The application locale: the IO thread's copy is written by a task posted to the IO thread
  // when that thread exists (directly otherwise), the other copy directly. Called on the UI
  // thread, by the start-up stage that runs before the browser threads start.
  static void ApplicationLocaleSet(const std::string& locale);
  // On the IO thread the IO copy, on any other thread the other copy; "" before it is set.
  static std::string ApplicationLocaleGet();

  // The override when it is not empty, else the application's default user agent.
  std::string UserAgentGet() const;
  // An empty text restores the default. A text that could not be sent as a header value (it
  // holds CR, LF or NUL) is refused: false, and the override stays as it was.
  bool UserAgentOverrideSet(std::string user_agent);

  // The application object links itself on construction and unlinks on destruction; unlinking
  // an object that is not the linked one does nothing.
  void SetApplicationObject(ApplicationObjectLink* application);
  void ClearApplicationObject(ApplicationObjectLink* application);
  ApplicationObjectLink* application_object() const { return application_; }

  void SetPageWebSettingsSource(PageWebSettingsSource* source) { web_settings_ = source; }
  // The browser services' side of the page policy (page_policy.h); it lives as long as the
  // process. Without one no web settings apply, and no page may open external URLs or show
  // notifications.
  void SetPageServicesLink(PageServicesLink* link) { page_services_ = link; }
  // The platform's notification presenter: made on first use through the factory the platform
  // layer set; null when the platform cannot show notifications (the next call asks again), and
  // always without a factory. Main thread.
  NotificationHost* NotificationPresenterGet();
  void SetNotificationPresenterFactory(NotificationHostFactory factory) {
    notification_presenter_factory_ = factory;
  }
  // Ends the script's utility processes still running once the main loop has ended (the script
  // API's registry of them lives above this layer). Without one there are none to end.
  void SetUtilityProcessesEndReporter(base::RepeatingClosure reporter) {
    utility_processes_end_reporter_ = std::move(reporter);
  }
  void ReportUtilityProcessesEnded() const {
    if (utility_processes_end_reporter_)
      utility_processes_end_reporter_.Run();
  }

  // For tests and diagnostics: the remembered render processes.
  const std::map<int, content::PageContents*>& process_contents() const {
    return process_contents_;
  }
  const std::set<int>& subframe_processes() const { return subframe_processes_; }

  // content::ContentBrowserClient:
  std::unique_ptr<content::BrowserMainParts> CreateBrowserMainParts() override;
  void AppendExtraCommandLineSwitches(base::CommandLine* command_line,
                                      int child_process_id) override;
  void RenderProcessWillLaunch(content::RenderProcessHost* host) override;
  void RegisterPendingSiteInstance(content::FrameHost* frame,
                                   content::SiteInstance* site_instance) override;
  base::FilePath GetLoggingFileName(const base::CommandLine& command_line) override;
  std::string GetUserAgent() override;
  content::UserAgentMetadata GetUserAgentMetadata() override;
  std::string GetApplicationLocale() override;
  std::string GetGeolocationServiceKey() override;
  base::FilePath GetDefaultDownloadDirectory() override;
  content::CodeCacheSettings GetCodeCacheSettings(
      content::BrowserContext* browser_context) override;
  std::unique_ptr<content::PageViewDelegate> CreatePageViewDelegate() override;
  // NavigationThrottlesCreate: the navigation event throttle first, so that the page's script
  // hears of the navigation before any other throttle decides; then the extension layer's, then
  // the document viewer's two when it makes them.
  std::vector<std::unique_ptr<content::NavigationThrottle>> CreateThrottlesForNavigation(
      content::NavigationHandle* navigation) override;

  // FrameAssociatedBindersRegister: RendererToMainIpc only for a page's primary main frame, and
  // for its sub-frames when the page's contents object allows their messages: other frames cannot
  // open it. For every frame: ContentsUtilityIpc, SuggestionPopupIpc, the page's print manager,
  // the document viewer's host and the extension layer's frame host.
  void RegisterAssociatedInterfaceBindersForFrameHost(
      content::FrameHost& frame,
      ipc::AssociatedInterfaceRegistry& registry) override;
  // ProcessAssociatedBindersRegister: the extension layer's three process interfaces, each for
  // the host's process id.
  void RegisterAssociatedInterfaceBindersForRenderProcessHost(
      content::RenderProcessHost& host,
      ipc::AssociatedInterfaceRegistry& registry) override;
  // FrameBindersRegister: for every frame the network hints, the application badge,
  // picture-in-picture and the document viewer guest's two interfaces (which bind only for the
  // viewer's own guest); for a page of an enabled extension, that extension's frame binders too.
  void RegisterBrowserInterfaceBindersForFrame(content::FrameHost* frame,
                                               ipc::BinderRegistry& map) override;
  // WorkerBindersRegister: the application badge (WorkerBadgeBinderBind).
  void RegisterBrowserInterfaceBindersForServiceWorker(
      content::ServiceWorkerBinderMap& map) override;
  // HostReceiverBind: the spelling service for the host's process; any other receiver is let go.
  void BindHostReceiverForRenderer(content::RenderProcessHost* host,
                                   ipc::GenericPendingReceiver receiver) override;

  // The network service and the sessions' network contexts (session_network_service.h).
  void OnNetworkServiceCreated(net::NetworkService* network_service) override;
  // The process network manager's system context (process_network_manager.h); none before the
  // browser process services make it or after they destroy it.
  content::URLLoaderFactory* GetSystemNetworkContext() override;
  void ConfigureNetworkContextParams(
      content::BrowserContext* browser_context,
      bool in_memory,
      const base::FilePath& relative_partition_path,
      net::NetworkContextParams* params,
      net::CertVerifierCreationParams* cert_verifier_params) override;

  // Every network factory of a session goes through an InterceptingResponderFactory
  // (intercepting_responder_factory.h), which its script's web-request listeners and intercepted
  // schemes see. A frame whose page turned web security off gets a factory that does not block
  // cross-origin responses.
  bool WillCreateURLLoaderFactory(content::BrowserContext* browser_context,
                                  content::FrameHost* frame,
                                  int render_process_id,
                                  content::URLLoaderFactoryType type,
                                  const url::Origin& request_initiator,
                                  std::optional<int64_t> navigation_id,
                                  int64_t source_id,
                                  std::unique_ptr<content::URLLoaderFactory>* factory,
                                  bool* bypass_redirect_checks,
                                  bool* disable_secure_dns) override;
  void OverrideURLLoaderFactoryParams(content::BrowserContext* browser_context,
                                      const url::Origin& origin,
                                      bool is_for_isolated_world,
                                      content::URLLoaderFactoryParams* params) override;

  // A session's web-request listener sees the web-socket handshakes of its frames
  // (intercepted_web_socket.h).
  bool WillInterceptWebSocket(content::FrameHost* frame) override;
  void CreateWebSocket(
      content::FrameHost* frame,
      content::WebSocketFactory factory,
      const url::Url& url,
      const url::Url& site_for_cookies,
      const std::optional<std::string>& user_agent,
      std::unique_ptr<content::WebSocketHandshakeClient> handshake_client) override;

  // Loading (loader_factories.h, network_identity.h). A navigation's request interceptors: the
  // document viewer's, when it makes one; a load's throttles: the plug-in response throttle.
  void RegisterNonNetworkNavigationURLLoaderFactories(
      int frame_tree_node_id,
      content::URLLoaderFactoryMap* factories) override;
  void RegisterNonNetworkSubresourceURLLoaderFactories(
      int render_process_id,
      int render_frame_id,
      const url::Origin& origin,
      content::URLLoaderFactoryMap* factories) override;
  void RegisterNonNetworkWorkerMainResourceURLLoaderFactories(
      content::BrowserContext* browser_context,
      content::URLLoaderFactoryMap* factories) override;
  void RegisterNonNetworkServiceWorkerUpdateURLLoaderFactories(
      content::BrowserContext* browser_context,
      content::URLLoaderFactoryMap* factories) override;
  std::vector<std::unique_ptr<content::URLLoaderRequestInterceptor>>
  WillCreateURLLoaderRequestInterceptors(int frame_tree_node_id, int64_t navigation_id) override;
  std::vector<std::unique_ptr<content::URLLoaderThrottle>> CreateURLLoaderThrottles(
      const content::ResourceRequest& request,
      content::BrowserContext* browser_context,
      int frame_tree_node_id,
      int64_t navigation_id) override;
  std::vector<base::FilePath> GetNetworkContextsParentDirectory() override;
  std::string GetProduct() override;
  void GetAdditionalAllowedSchemesForFileSystem(std::vector<std::string>* schemes) override;
  void GetAdditionalWebUiSchemes(std::vector<std::string>* schemes) override;
  bool ShouldTreatUrlSchemeAsFirstPartyWhenTopLevel(const std::string& scheme,
                                                    bool is_embedded_origin_secure) override;
  // Both go to the application object; without one, the engine's defaults answer.
  void AllowCertificateError(
      content::PageContents* page,
      int cert_error,
      const net::X509CertificateRef& certificate,
      const std::string& request_url,
      bool is_main_frame_request,
      bool strict_enforcement,
      base::OnceCallback<void(content::CertificateRequestResult)> callback) override;
  base::OnceClosure SelectClientCertificate(
      content::BrowserContext* browser_context,
      content::PageContents* page,
      const net::SSLCertRequestInfo& request,
      net::ClientCertIdentityList identities,
      std::unique_ptr<content::ClientCertificateDelegate> delegate) override;
  // WindowCreationAllow: a page with web settings may open windows unless they forbid it (and the
  // new window may then script its opener); for a page without, the application object decides,
  // and without one the answer is no.
  bool CanCreateWindow(content::FrameHost* opener,
                       const content::WindowOpenRequest& request,
                       bool* no_javascript_access) override;

  // PagePreferencesOverride (page_policy.h).
  void OverrideWebPreferences(content::PageContents* page, content::WebPreferences* prefs) override;
  // LoginDelegateCreate: a CredentialRequestHandler asks the page's contents object.
  std::unique_ptr<content::LoginDelegate> CreateLoginDelegate(
      const net::AuthChallengeInfo& challenge,
      content::PageContents* page,
      content::BrowserContext* browser_context,
      int64_t request_id,
      bool is_main_frame,
      const url::Url& url,
      std::shared_ptr<const net::HttpResponseHeaders> response_headers,
      bool first_auth_attempt,
      content::LoginAuthRequiredCallback callback) override;
  // ExternalProtocolHandle: always handled; the open itself waits for the permission, which a
  // frame in a fenced frame never gets (so the fenced flag needs no road of its own).
  bool HandleExternalProtocol(const url::Url& url,
                              content::PageContentsGetter page_getter,
                              int frame_tree_node_id,
                              bool is_main_frame,
                              bool is_in_fenced_frame_tree,
                              content::PageTransition transition,
                              bool has_user_gesture,
                              content::FrameHost* initiator) override;
  void RequestNotificationPermission(content::FrameHost* frame,
                                     NotificationPermissionCallback callback) override;
  // PageNotificationServiceGet: made on the engine's first request, kept with the client.
  content::PlatformNotificationService* GetPlatformNotificationService() override;
  // MediaDeviceSaltAnswer: the salt of the frame's session; none for a frame without a page.
  void GetMediaDeviceIDSalt(content::FrameHost* frame,
                            const url::Url& site_for_cookies,
                            const url::Origin& storage_key,
                            MediaDeviceSaltCallback callback) override;
  // MediaCaptureDispatcherAnswer: the process's media capture dispatcher.
  content::MediaCaptureDevices* GetMediaCaptureDevices() override;
  // BluetoothDelegateGet: made on first request, deleted with the client.
  content::BluetoothDelegate* GetBluetoothDelegate() override;
  // PictureInPictureWindowCreate: the engine's window, given the application's user model id
  // (when it has one) so that it groups with the application's windows on the taskbar.
  std::unique_ptr<content::PictureInPictureWindow> CreateWindowForPictureInPicture(
      content::PictureInPictureWindowController* controller) override;
  // PluginMimeTypesWithHandlers: the types of the session's enabled extensions' MIME handlers and
  // the document viewer's.
  std::set<std::string> GetPluginMimeTypesWithExternalHandlers(
      content::BrowserContext* browser_context) override;

  // content::RenderProcessHostObserver:
  void RenderProcessReady(content::RenderProcessHost* host) override;
  void RenderProcessExited(content::RenderProcessHost* host,
                           const content::ChildProcessTerminationInfo& info) override;
  void RenderProcessHostDestroyed(content::RenderProcessHost* host) override;

 private:
  // The renderer-only steps of AppendExtraCommandLineSwitches that read the client's state.
  void AppendRendererStateSwitches(base::CommandLine* command_line, int child_process_id);

  // Declared in the order the fields are made, so that they go in the reverse one.
  std::map<int, content::PageContents*> process_contents_;
  std::set<int> subframe_processes_;
  ApplicationObjectLink* application_ = nullptr;
  std::string user_agent_override_;
  // The serial, USB and HID delegates join here with the device choosers.
  std::unique_ptr<ApplicationBluetoothDelegate> bluetooth_delegate_;
  PageWebSettingsSource* web_settings_ = nullptr;
  PageServicesLink* page_services_ = nullptr;
  base::RepeatingClosure utility_processes_end_reporter_;
  NotificationHostFactory notification_presenter_factory_ = nullptr;
  std::unique_ptr<PageNotificationService> page_notification_service_;
  // Goes before the page notification service: its notifications' delegates are the service's.
  std::unique_ptr<NotificationHost> notification_presenter_;
  // The hosts observed, so that none is left holding a pointer to a destroyed client.
  std::set<content::RenderProcessHost*> observed_hosts_;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_EMBEDDER_BROWSER_CLIENT_H_
