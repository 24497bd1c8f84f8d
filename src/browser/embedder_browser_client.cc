/*
 * Answers the engine's calls into its embedder about processes, frames, sessions, navigation and
 * the network, mostly by handing each to the function or object that deals with the subject.
 * Decisions that belong to the application go through application_, which may be null, so each use
 * of it has a fallback. A renderer's switches depend on earlier calls: RegisterPendingSiteInstance
 * notes the page a process serves, AppendExtraCommandLineSwitches reads the note, and
 * RenderProcessHostDestroyed drops it. Document viewer streams are stored on their page, where
 * throttles and interceptor reach them through separate delegate objects.
 */
#include "src/browser/embedder_browser_client.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/base/environment.h"
#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/path_service.h"
#include "engine/base/supports_user_data.h"
#include "engine/content/browser_context.h"
#include "engine/content/browser_thread.h"
#include "engine/content/content_switches.h"
#include "engine/content/document_viewer_guest.h"
#include "engine/content/document_viewer_host.h"
#include "engine/content/document_viewer_throttles.h"
#include "engine/content/embedder_paths.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/network_hints_handler.h"
#include "engine/content/network_url_loader_factory.h"
#include "engine/content/page_contents.h"
#include "engine/content/picture_in_picture_service.h"
#include "engine/content/print_manager_host.h"
#include "engine/content/render_process_host.h"
#include "engine/content/site_instance.h"
#include "engine/content/spell_check_host.h"
#include "engine/content/web_ui_controller_factory.h"
#include "engine/extensions/extension_interfaces.h"
#include "engine/extensions/extension_navigation_throttle.h"
#include "engine/extensions/extension_registry.h"
#include "engine/net/http_headers.h"
#include "src/browser/application_user_model_id.h"
#include "src/browser/autofill_driver.h"
#include "src/browser/badge_manager.h"
#include "src/browser/browser_process_services.h"
#include "src/browser/browser_startup_stages.h"
#include "src/browser/child_process_policy.h"
#include "src/browser/contents_object.h"
#include "src/browser/contents_utility_receiver.h"
#include "src/browser/credential_request_handler.h"
#include "src/browser/debugging_endpoint.h"
#include "src/browser/intercepted_web_socket.h"
#include "src/browser/loader_factories.h"
#include "src/browser/media_capture_dispatcher.h"
#include "src/browser/navigation_event_throttle.h"
#include "src/browser/network_identity.h"
#include "src/browser/page_view_helper.h"
#include "src/browser/print_manager.h"
#include "src/browser/process_network_manager.h"
#include "src/browser/renderer_to_main_handler.h"
#include "src/browser/session_context.h"
#include "src/browser/session_network_service.h"
#include "src/browser/web_ui_factory.h"
#include "src/common/process_switches.h"
#include "src/common/scheme_list_switches.h"
#include "src/ipc/contents_utility_ipc.h"
#include "src/startup/application_info.h"
#include "src/startup/common_client.h"
#include "src/startup/crash_handler_stand_in.h"
#include "src/startup/logging_setup.h"

namespace brindlex {

namespace {

static_assert(kGeolocationServiceKeyVariable.size() == 14);

// The client that answers Get(): set by the constructor, and null before a client exists or after
// the one named here is destroyed. The atomic covers the pointer alone, so a caller must still
// know that the client lives for as long as it uses it.
std::atomic<EmbedderBrowserClient*> g_client{nullptr};

// The IO thread's copy of the application locale, written on the IO thread once that thread runs
// (directly before it exists). The UI thread reads the process-wide one (application_info.h).
std::string& IoLocale() {
  // Allocated once and not deleted, so no destructor runs at exit while a late task may still read
  // it. There is no lock: reader and writer share this one string, and the thread rule above is
  // what keeps them apart.
  static std::string* const locale = new std::string;
  return *locale;
}

// Takes its text by value because it may run later as a posted task, when the caller's string can
// already be gone.
void ApplicationLocaleStoreForIo(std::string locale) {
  IoLocale() = std::move(locale);
}

// The stages' questions about what lies beside them, answered with what this layer has.
class ClientStartupStagesDelegate : public StartupStagesDelegate {
 public:
  void StartCrashHandler() override { StartCrashHandlerProcess(); }
  void ApplicationLocaleChosen(const std::string& locale) override {
    EmbedderBrowserClient::ApplicationLocaleSet(locale);
  }
  void RegisterWebUiFactory() override {
    content::RegisterWebUiControllerFactory(WebUiFactoryGet());
  }
  // Pages may ask for capture devices from their first load on; the list is there before them.
  void EnsureMediaCaptureDispatcher() override { MediaCaptureDispatcherGet(); }
  void ShutDownDownloadManagers() override { SessionContext::ShutDownDownloadManagers(); }
  void DestroySessions() override { SessionContext::DestroyAll(); }
  void ReportUtilityProcessesExited() override {
    // Shutdown stages can run this after the client was destroyed, in which case Get() gives null
    // and there is nobody to report to.
    if (EmbedderBrowserClient* client = EmbedderBrowserClient::Get())
      client->ReportUtilityProcessesEnded();
  }
  // The namespace has to be spelled out in this and the two pipe methods. Inside the class the
  // bare name finds the method itself, which would then call itself without end.
  void StartDebuggingEndpoint() override { brindlex::StartDebuggingEndpoint(); }
  bool StartDebuggingPipe(base::OnceClosure on_close) override {
    return brindlex::StartDebuggingPipe(std::move(on_close));
  }
  void StopDebuggingPipe() override { brindlex::StopDebuggingPipe(); }
  // The extension clients join here with their area.
};

// The streams of the documents that the viewer shows in one page, by the frame whose response
// each was; they go with the page.
class ViewerStreams : public base::SupportsUserData::Data {
 public:
  // Finds the page's store of streams. With `create` false a page that has none gives null, so
  // looking up or forgetting a stream doesn't leave an empty store behind; KeepStream is the
  // caller that passes true.
  static ViewerStreams* ForPage(content::PageContents* page, bool create) {
    // The address of this variable is the key and its value plays no part. It is static so that
    // each call uses the same address and finds what an earlier call stored.
    static const char kKey = 0;
    auto* streams = static_cast<ViewerStreams*>(page->GetUserData(&kKey));
    if (!streams && create) {
      auto made = std::make_unique<ViewerStreams>();
      // The bare pointer is taken before the move, since `made` is null afterwards. The page owns
      // the store from then on.
      streams = made.get();
      page->SetUserData(&kKey, std::move(made));
    }
    return streams;
  }

  // Keyed by frame tree node id. GetStream hands out pointers into this map, which works because
  // std::map leaves its entries in place when others are added or removed.
  std::map<int, content::DocumentViewerStream> by_frame;
};

// The runtime's keeper of the streams that the document viewer shows: each on the page of the
// frame it is for, so that a stream never outlives its page, and only while that frame shows it.
class ViewerStreamDelegate : public content::DocumentViewerStreamDelegate {
 public:
  // A later stream for the same frame replaces the earlier one. If the frame or its page is
  // already gone, the stream is not stored and is destroyed as this method returns.
  void KeepStream(int frame_tree_node_id, content::DocumentViewerStream stream) override {
    if (content::PageContents* page = PageOfNode(frame_tree_node_id))
      ViewerStreams::ForPage(page, true)->by_frame[frame_tree_node_id] = std::move(stream);
  }
  // The pointer returned is borrowed: it is good until the stream is forgotten or the page goes.
  // Null covers three cases alike: no such frame, no stream on its page yet, or none for this
  // frame.
  const content::DocumentViewerStream* GetStream(int frame_tree_node_id) override {
    content::PageContents* page = PageOfNode(frame_tree_node_id);
    ViewerStreams* streams = page ? ViewerStreams::ForPage(page, false) : nullptr;
    if (!streams)
      return nullptr;
    const auto it = streams->by_frame.find(frame_tree_node_id);
    return it == streams->by_frame.end() ? nullptr : &it->second;
  }
  void ForgetStream(int frame_tree_node_id) override {
    content::PageContents* page = PageOfNode(frame_tree_node_id);
    if (ViewerStreams* streams = page ? ViewerStreams::ForPage(page, false) : nullptr)
      streams->by_frame.erase(frame_tree_node_id);
  }

 private:
  // The page is looked up afresh on each call because the frame may have gone since the last one.
  // The delegate thus holds no state of its own, and one instance finds what another has kept.
  static content::PageContents* PageOfNode(int frame_tree_node_id) {
    content::FrameTreeNode* node = content::FrameTreeNode::GloballyFindByID(frame_tree_node_id);
    return node ? node->page_contents() : nullptr;
  }
};

// The id of the enabled extension whose page `frame`'s page has committed (its main frame's
// document), if any: only such pages get the extension layer's own frame binders.
std::optional<std::string> EnabledExtensionOfPage(content::FrameHost* frame) {
  content::PageContents* page = frame->GetPageContents();
  content::FrameHost* main_frame = frame->GetMainFrame();
  if (!page || !main_frame)
    return std::nullopt;
  // The main frame's address decides, not the asking frame's. A web frame embedded in an
  // extension's page gets that extension's id, while an extension's frame embedded in an https
  // page gets nothing. A navigation that has not committed yet does not count.
  const url::Url& url = main_frame->GetLastCommittedURL();
  if (!url.is_valid() || url.scheme() != kExtensionScheme)
    return std::nullopt;
  // The host part of an extension address is the extension's id. Having the right scheme is not
  // enough: the registry of this page's own browser context must also list the id as enabled.
  std::string id(url.host());
  extensions::ExtensionRegistry* registry =
      extensions::ExtensionRegistry::Get(page->GetBrowserContext());
  if (!registry || !registry->IsEnabled(id))
    return std::nullopt;
  return id;
}

}  // namespace

// A service worker has no frame to bind to, so it is identified by its process and script address.
// The process may be gone by the time the request arrives; the receiver is then dropped, which
// closes the worker's end of the pipe.
void WorkerBadgeBinderBind(const content::ServiceWorkerInfo& worker,
                           ipc::PendingReceiver<content::BadgeService> receiver) {
  content::RenderProcessHost* host = content::RenderProcessHost::FromID(worker.process_id);
  if (!host)
    return;
  BadgeWorkerBinder(host, worker.script_url, std::move(receiver));
}

EmbedderBrowserClient::EmbedderBrowserClient() {
  // The newest client takes over at once, even while an older one still exists.
  g_client.store(this);
}

EmbedderBrowserClient::~EmbedderBrowserClient() {
  // Cleared first, and only when it still names this client: a client made to replace this one
  // keeps answering.
  EmbedderBrowserClient* self = this;
  // Swaps in null if g_client still equals `self`. A local copy is needed because a failed
  // exchange writes the current value into its first argument. Example: client A is made, then B;
  // when A is destroyed the comparison fails and B stays published.
  g_client.compare_exchange_strong(self, nullptr);
  // Hosts can outlive the client and would otherwise go on calling a destroyed observer. Hosts
  // that went first have been taken out of the set by RenderProcessHostDestroyed.
  for (content::RenderProcessHost* host : observed_hosts_)
    host->RemoveObserver(this);
}

// static
EmbedderBrowserClient* EmbedderBrowserClient::Get() {
  return g_client.load();
}

// static
void EmbedderBrowserClient::ApplicationLocaleSet(const std::string& locale) {
  // Updates both copies of the locale. The IO copy is written by a task on that thread; if the
  // thread has no task runner yet, or refuses the task, it is written right here. As the task runs
  // later, the IO thread may see the old locale for a short while after this returns. The last
  // call needs its full qualification, or this method would call itself.
  std::shared_ptr<base::SingleThreadTaskRunner> io =
      content::BrowserThread::GetTaskRunnerForThread(content::BrowserThread::IO);
  if (!io || !io->PostTask(FROM_HERE, base::BindOnce(&ApplicationLocaleStoreForIo, locale)))
    ApplicationLocaleStoreForIo(locale);
  ::brindlex::ApplicationLocaleSet(locale);
}

// static
std::string EmbedderBrowserClient::ApplicationLocaleGet() {
  // The IO thread gets its own copy, so it needs no lock. Callers on other threads read the
  // process-wide value.
  if (content::BrowserThread::CurrentlyOn(content::BrowserThread::IO))
    return IoLocale();
  return ::brindlex::ApplicationLocaleGet();
}

std::string EmbedderBrowserClient::UserAgentGet() const {
  // An empty override counts as none, so setting an empty string brings the application's default
  // back.
  if (!user_agent_override_.empty())
    return user_agent_override_;
  return ApplicationUserAgent();
}

bool EmbedderBrowserClient::UserAgentOverrideSet(std::string user_agent) {
  // Every request of every page sends it: one line break would end the header line early.
  if (!net::IsValidHeaderValue(user_agent))
    return false;
  // Reached with a valid value only; after a refusal the previous override stays in force.
  user_agent_override_ = std::move(user_agent);
  return true;
}

void EmbedderBrowserClient::AllowCertificateError(
    content::PageContents* page,
    int cert_error,
    const net::X509CertificateRef& certificate,
    const std::string& request_url,
    bool is_main_frame_request,
    bool strict_enforcement,
    base::OnceCallback<void(content::CertificateRequestResult)> callback) {
  // Without an application the engine's default answer applies. The callback is moved along
  // exactly one of the two paths, and whoever receives it has to run it for the request to go on.
  if (!application_) {
    return content::ContentBrowserClient::AllowCertificateError(
        page, cert_error, certificate, request_url, is_main_frame_request, strict_enforcement,
        std::move(callback));
  }
  application_->AllowCertificateError(page, cert_error, certificate, request_url,
                                      is_main_frame_request, strict_enforcement,
                                      std::move(callback));
}

base::OnceClosure EmbedderBrowserClient::SelectClientCertificate(
    content::BrowserContext* browser_context,
    content::PageContents* page,
    const net::SSLCertRequestInfo& request,
    net::ClientCertIdentityList identities,
    std::unique_ptr<content::ClientCertificateDelegate> delegate) {
  // Nothing to choose from: the request goes on without a certificate, and the application is
  // not asked.
  if (identities.empty()) {
    // This comes before the check for an application, so an empty list is settled in the same way
    // whether or not one is set.
    delegate->ContinueWithCertificate(nullptr, nullptr);
    return base::OnceClosure();
  }
  if (!application_) {
    return content::ContentBrowserClient::SelectClientCertificate(
        browser_context, page, request, std::move(identities), std::move(delegate));
  }
  // The application now owns both the identities and the delegate, and the request waits for the
  // delegate's answer. The empty closure returned next means that the caller gets nothing to run
  // for cancelling the choice.
  application_->SelectClientCertificate(page, request, std::move(identities), std::move(delegate));
  return base::OnceClosure();
}

void EmbedderBrowserClient::OverrideWebPreferences(content::PageContents* page,
                                                   content::WebPreferences* prefs) {
  PagePreferencesOverride(page, prefs, page_services_);
}

std::unique_ptr<content::LoginDelegate> EmbedderBrowserClient::CreateLoginDelegate(
    const net::AuthChallengeInfo& challenge,
    content::PageContents* page,
    content::BrowserContext* browser_context,
    int64_t request_id,
    bool is_main_frame,
    const url::Url& url,
    std::shared_ptr<const net::HttpResponseHeaders> response_headers,
    bool first_auth_attempt,
    content::LoginAuthRequiredCallback callback) {
  return std::make_unique<CredentialRequestHandler>(challenge, page, is_main_frame, url,
                                                    std::move(response_headers), first_auth_attempt,
                                                    std::move(callback));
}

bool EmbedderBrowserClient::HandleExternalProtocol(const url::Url& url,
                                                   content::PageContentsGetter page_getter,
                                                   int frame_tree_node_id,
                                                   bool is_main_frame,
                                                   bool is_in_fenced_frame_tree,
                                                   content::PageTransition transition,
                                                   bool has_user_gesture,
                                                   content::FrameHost* initiator) {
  ExternalProtocolHandle(url, std::move(page_getter), initiator, has_user_gesture, page_services_);
  // The answer is true whatever becomes of the address: ExternalProtocolHandle has taken the
  // matter over, and its outcome does not reach the engine from here.
  return true;
}

NotificationHost* EmbedderBrowserClient::NotificationPresenterGet() {
  // Made on first use and then kept. With no factory, or one that returned null, the result is
  // null and the next call tries again, so callers have to check. The client keeps ownership of
  // what is returned.
  if (!notification_presenter_ && notification_presenter_factory_)
    notification_presenter_ = notification_presenter_factory_();
  return notification_presenter_.get();
}

content::PlatformNotificationService* EmbedderBrowserClient::GetPlatformNotificationService() {
  // Built on the first request and owned by the client, whose pointer it is given; it lasts as
  // long as the client's member does.
  if (!page_notification_service_)
    page_notification_service_ = std::make_unique<PageNotificationService>(this);
  return page_notification_service_.get();
}

void EmbedderBrowserClient::RequestNotificationPermission(content::FrameHost* frame,
                                                          NotificationPermissionCallback callback) {
  NotificationPermissionRequest(frame, std::move(callback), page_services_);
}

void EmbedderBrowserClient::GetMediaDeviceIDSalt(content::FrameHost* frame,
                                                 const url::Url& site_for_cookies,
                                                 const url::Origin& storage_key,
                                                 MediaDeviceSaltCallback callback) {
  content::PageContents* page = frame ? frame->GetPageContents() : nullptr;
  if (!page) {
    // Without a page there is no session to take a salt from. The callback is still run, with
    // false and an empty salt, so that the waiting request is not left hanging.
    std::move(callback).Run(false, std::string());
    return;
  }
  // The cast is unchecked and relies on every page's browser context being a SessionContext. The
  // salt comes from the session alone: site_for_cookies and storage_key have no influence on it,
  // so all frames of a session are given the same source.
  auto* session = static_cast<SessionContext*>(page->GetBrowserContext());
  std::move(callback).Run(true, session->MediaDeviceSalt());
}

content::MediaCaptureDevices* EmbedderBrowserClient::GetMediaCaptureDevices() {
  return MediaCaptureDispatcherGet();
}

content::BluetoothDelegate* EmbedderBrowserClient::GetBluetoothDelegate() {
  if (!bluetooth_delegate_)
    bluetooth_delegate_ = std::make_unique<ApplicationBluetoothDelegate>();
  return bluetooth_delegate_.get();
}

std::set<std::string> EmbedderBrowserClient::GetPluginMimeTypesWithExternalHandlers(
    content::BrowserContext* browser_context) {
  // A set, because the two sources can overlap: a type such as application/pdf that both an
  // extension and the built-in viewer handle is listed once.
  std::set<std::string> mime_types;
  for (const auto& [type, extension_id] : extensions::BuildMimeHandlerMap(browser_context))
    mime_types.insert(type);
  for (const content::PluginMimeType& type : DocumentViewerPluginInfo().mime_types)
    mime_types.insert(type.mime_type);
  return mime_types;
}

bool EmbedderBrowserClient::CanCreateWindow(content::FrameHost* opener,
                                            const content::WindowOpenRequest& request,
                                            bool* no_javascript_access) {
  ContentsObject* contents = ContentsObjectFromPage(opener ? opener->GetPageContents() : nullptr);
  // The page's own setting has three states. True refuses the window, false allows it with script
  // access and without asking the application, and no value leaves the decision to the
  // application. With neither a setting nor an application the window is refused.
  if (std::optional<bool> disabled = contents ? contents->GetNewWindowsDisabled() : std::nullopt) {
    if (*disabled)
      return false;
    *no_javascript_access = false;
    return true;
  }
  return application_ && application_->AllowWindowCreation(opener, request);
}

std::vector<std::unique_ptr<content::NavigationThrottle>>
EmbedderBrowserClient::CreateThrottlesForNavigation(content::NavigationHandle* navigation) {
  // The first two throttles join each navigation, and the list keeps them ahead of the viewer's.
  // The viewer's creators return null for navigations they have no interest in, and those nulls
  // are kept out of the list.
  std::vector<std::unique_ptr<content::NavigationThrottle>> throttles;
  throttles.push_back(std::make_unique<NavigationEventThrottle>(navigation));
  throttles.push_back(
      std::make_unique<extensions::ExtensionNavigationThrottle>(navigation, kExtensionScheme));
  if (auto throttle = content::DocumentViewerNavigationThrottleMaybeCreate(navigation))
    throttles.push_back(std::move(throttle));
  if (auto throttle = content::DocumentViewerStreamThrottleMaybeCreate(
          navigation, std::make_unique<ViewerStreamDelegate>())) {
    throttles.push_back(std::move(throttle));
  }
  return throttles;
}

void EmbedderBrowserClient::SetApplicationObject(ApplicationObjectLink* application) {
  // Borrowed, not owned: the application object has to call ClearApplicationObject before it goes.
  application_ = application;
}

void EmbedderBrowserClient::ClearApplicationObject(ApplicationObjectLink* application) {
  // Clears the link only if it is still this object's. If A is set, then B, a late clear from A
  // leaves B connected.
  if (application_ == application)
    application_ = nullptr;
}

// content::ContentBrowserClient:

std::unique_ptr<content::BrowserMainParts> EmbedderBrowserClient::CreateBrowserMainParts() {
  return std::make_unique<BrowserStartupStages>(std::make_unique<ClientStartupStagesDelegate>());
}

void EmbedderBrowserClient::AppendExtraCommandLineSwitches(base::CommandLine* command_line,
                                                           int child_process_id) {
  // Checked first, before any switch is added to the command line.
  CheckChildProcessProgram(*command_line);
  const std::string process_type =
      command_line->GetSwitchValueASCII(content::switches::kProcessType);
  // Done for every process type, ahead of the early return below. A GPU process, for example, gets
  // this switch and none of those that follow.
  AppendUserDataDirSwitch(process_type, command_line);

  const bool renderer = process_type == content::switches::kRendererProcess;
  const bool utility = process_type == content::switches::kUtilityProcess;
  if (!renderer && !utility)
    return;
  CopyMainProcessSwitches(*base::CommandLine::ForCurrentProcess(), command_line);
  // A utility process is let through by its type, as it has no RenderProcessHost to find. A
  // renderer gets the switch only while its host can still be found by id.
  if (utility || content::RenderProcessHost::FromID(child_process_id))
    AppendSecureOriginSwitch(command_line);
  if (renderer)
    AppendRendererStateSwitches(command_line, child_process_id);
}

void EmbedderBrowserClient::AppendRendererStateSwitches(base::CommandLine* command_line,
                                                        int child_process_id) {
  AppendAppUserModelIdSwitch(command_line);
  // The sandbox switch needs the host, because the host knows whether this process is sandboxed.
  // If the host cannot be found, the switch is left out and the rest is still added.
  if (content::RenderProcessHost* host = content::RenderProcessHost::FromID(child_process_id))
    AppendRendererSandboxSwitch(host->IsSandboxed(), command_line);
  if (application_)
    command_line->AppendSwitchPath(switches::kAppPath, application_->GetApplicationPath());
  AppendStackDumpSwitch(command_line);
  // The extension-process switch joins here with the extension system's process map.

  content::PageContents* contents = nullptr;
  // The page noted by RegisterPendingSiteInstance comes first, being the one this process is about
  // to serve. If there is no note, web_settings_ is asked for a page. When neither knows one, the
  // process starts without switches from web settings.
  if (const auto it = process_contents_.find(child_process_id); it != process_contents_.end())
    contents = it->second;
  else if (web_settings_)
    contents = web_settings_->FindContentsForProcess(child_process_id);
  if (contents && web_settings_) {
    // The last argument is true when the latest registration for this process came from a
    // subframe. web_settings_ is tested again above because the page may have come from the map,
    // without web_settings_ being looked at.
    web_settings_->AppendWebSettingsSwitches(contents, command_line,
                                             subframe_processes_.contains(child_process_id));
  }
}

void EmbedderBrowserClient::RenderProcessWillLaunch(content::RenderProcessHost* host) {
  // The extension layer's message filters join here with the extension system.
  host->RemoveObserver(this);
  // A host can launch again after its process has died. The removal just above keeps the client
  // registered once, so that an exit is not reported twice. The set ignores repeats by itself, and
  // the destructor uses it to unregister.
  host->AddObserver(this);
  observed_hosts_.insert(host);
}

void EmbedderBrowserClient::RegisterPendingSiteInstance(content::FrameHost* frame,
                                                        content::SiteInstance* site_instance) {
  content::RenderProcessHost* process = site_instance->GetProcess();
  if (!process)
    return;
  const int id = process->GetID();
  // The latest registration wins, for the page and for the subframe mark alike. If process 7 is
  // first noted for an iframe and then for a main frame, the mark is erased and its switches are
  // built as for a main frame.
  process_contents_[id] = frame->GetPageContents();
  if (frame->GetParent())
    subframe_processes_.insert(id);
  else
    subframe_processes_.erase(id);
}

base::FilePath EmbedderBrowserClient::GetLoggingFileName(const base::CommandLine& command_line) {
  return ResolveLogFilePath(command_line);
}

std::string EmbedderBrowserClient::GetUserAgent() {
  return UserAgentGet();
}

content::UserAgentMetadata EmbedderBrowserClient::GetUserAgentMetadata() {
  return UserAgentMetadataGet();
}

std::string EmbedderBrowserClient::GetApplicationLocale() {
  return ApplicationLocaleGet();
}

std::string EmbedderBrowserClient::GetGeolocationServiceKey() {
  std::string key;
  // The environment is read again on each call. The result of GetVar is not looked at, so a
  // missing variable and an empty one are treated the same.
  base::Environment::Create()->GetVar(kGeolocationServiceKeyVariable, &key);
  return key;
}

base::FilePath EmbedderBrowserClient::GetDefaultDownloadDirectory() {
  base::FilePath path;
  // On failure a fresh empty path is returned, not whatever the lookup may have left in `path`.
  if (!base::PathService::Get(content::DIR_DEFAULT_DOWNLOADS, &path))
    return base::FilePath();
  return path;
}

content::CodeCacheSettings EmbedderBrowserClient::GetCodeCacheSettings(
    content::BrowserContext* browser_context) {
  content::CodeCacheSettings settings;
  // An in-memory session writes nothing to disk, its generated code included.
  settings.enabled = !browser_context->IsInMemory();
  settings.max_size_bytes = 0;
  // Filled in for in-memory sessions too; it is `enabled` that keeps the cache off for them.
  settings.path = browser_context->GetPath();
  return settings;
}

void EmbedderBrowserClient::RegisterAssociatedInterfaceBindersForFrameHost(
    content::FrameHost& frame,
    ipc::AssociatedInterfaceRegistry& registry) {
  // Every frame may report its layout and ask for the zoom level; what changes the window is
  // taken only from frames that speak for their page (the receiver checks each report).
  registry.Add<ContentsUtilityIpc>(base::BindRepeating(
      [](content::FrameHost* frame, ipc::PendingAssociatedReceiver<ContentsUtilityIpc> receiver) {
        // The frame is bound ahead of time and the receiver arrives when the renderer asks for the
        // interface. As the frame is held by bare pointer, this binder and the others here must
        // not run after the frame is gone.
        ContentsUtilityReceiverBind(frame, std::move(receiver));
      },
      &frame));
  // Decided once, when the frame's binders are registered, and not again when a receiver arrives.
  // A frame that is turned down has no entry for this interface at all.
  if (FrameMayOpenRendererToMainIpc(frame)) {
    registry.Add<RendererToMainIpc>(base::BindRepeating(
        [](content::FrameHost* frame, ipc::PendingAssociatedReceiver<RendererToMainIpc> receiver) {
          RendererToMainHandlerCreate(frame, std::move(receiver));
        },
        &frame));
  }
  registry.Add<SuggestionPopupIpc>(base::BindRepeating(
      [](content::FrameHost* frame, ipc::PendingAssociatedReceiver<SuggestionPopupIpc> receiver) {
        // The wrapper is needed here for the argument order: binding supplies the frame first,
        // while AutofillDriverBind takes the receiver first.
        AutofillDriverBind(std::move(receiver), frame);
      },
      &frame));
  registry.Add<content::PrintManagerHost>(base::BindRepeating(&PrintManagerBind, &frame));
  registry.Add<content::DocumentViewerHost>(
      base::BindRepeating(&content::DocumentViewerHostBind, &frame));
  registry.Add<extensions::ExtensionFrameHost>(
      base::BindRepeating(&extensions::ExtensionFrameHostHandlerBind, &frame));
}

void EmbedderBrowserClient::RegisterAssociatedInterfaceBindersForRenderProcessHost(
    content::RenderProcessHost& host,
    ipc::AssociatedInterfaceRegistry& registry) {
  // By id: a binder may run after its host went.
  const int process_id = host.GetID();
  registry.Add<extensions::ExtensionEventRouter>(
      base::BindRepeating(&extensions::ExtensionEventRouterBind, process_id));
  registry.Add<extensions::ExtensionRendererHost>(
      base::BindRepeating(&extensions::ExtensionRendererHostBind, process_id));
  registry.Add<extensions::ExtensionServiceWorkerHost>(
      base::BindRepeating(&extensions::ExtensionServiceWorkerHostBind, process_id));
}

void EmbedderBrowserClient::RegisterBrowserInterfaceBindersForFrame(content::FrameHost* frame,
                                                                    ipc::BinderRegistry& map) {
  map.Add<content::NetworkHintsHandler>(
      base::BindRepeating(&content::ConnectionHintsReceiverBind, frame));
  map.Add<content::BadgeService>(base::BindRepeating(
      [](content::FrameHost* frame, ipc::PendingReceiver<content::BadgeService> receiver) {
        BadgeFrameBinder(frame, std::move(receiver));
      },
      frame));
  map.Add<content::PictureInPictureService>(
      base::BindRepeating(&content::PictureInPictureServiceBind, frame));
  // Served only to the viewer's own guest page; the binders let every other frame's go.
  map.Add<content::DocumentViewerGuestHost>(
      base::BindRepeating(&content::DocumentViewerGuestHostBind, frame));
  map.Add<content::GuestBeforeUnloadControl>(
      base::BindRepeating(&content::GuestBeforeUnloadControlBind, frame));
  // Asked while the map is being filled, so what counts is the main frame's address committed by
  // then and whether the extension is enabled at that moment. The id is passed on, which spares
  // the extension layer working it out again.
  if (std::optional<std::string> extension_id = EnabledExtensionOfPage(frame))
    extensions::ExtensionFrameBindersPopulate(frame, *extension_id, map);
}

void EmbedderBrowserClient::RegisterBrowserInterfaceBindersForServiceWorker(
    content::ServiceWorkerBinderMap& map) {
  map.Add<content::BadgeService>(base::BindRepeating(&WorkerBadgeBinderBind));
}

void EmbedderBrowserClient::BindHostReceiverForRenderer(content::RenderProcessHost* host,
                                                        ipc::GenericPendingReceiver receiver) {
  // Anything else is let go, closing the renderer's pipe.
  if (ipc::PendingReceiver<content::SpellCheckHost> spell_check =
          receiver.As<content::SpellCheckHost>()) {
    // As() gives a usable receiver only when the generic one carries this interface. The host's id
    // is passed on instead of the host, so the receiving side does not hold a pointer to it.
    content::SpellCheckHostBind(host->GetID(), std::move(spell_check));
  }
}

void EmbedderBrowserClient::OnNetworkServiceCreated(net::NetworkService* network_service) {
  NetworkServiceConfigure(network_service);
}

content::URLLoaderFactory* EmbedderBrowserClient::GetSystemNetworkContext() {
  // There may be no manager, in which case there is no system context either, so callers must be
  // ready for null.
  ProcessNetworkManager* manager = BrowserProcessServices::SystemNetworkManagerGet();
  return manager ? manager->SystemNetworkContext() : nullptr;
}

void EmbedderBrowserClient::ConfigureNetworkContextParams(
    content::BrowserContext* browser_context,
    bool in_memory,
    const base::FilePath& relative_partition_path,
    net::NetworkContextParams* params,
    net::CertVerifierCreationParams* cert_verifier_params) {
  // in_memory and the partition path are not passed on, so the configuration has to take what it
  // needs to know about storage from the browser context.
  NetworkContextParamsConfigure(browser_context, params, cert_verifier_params);
}

bool EmbedderBrowserClient::WillCreateURLLoaderFactory(
    content::BrowserContext* browser_context,
    content::FrameHost* frame,
    int render_process_id,
    content::URLLoaderFactoryType type,
    const url::Origin& request_initiator,
    std::optional<int64_t> navigation_id,
    int64_t source_id,
    std::unique_ptr<content::URLLoaderFactory>* factory,
    bool* bypass_redirect_checks,
    bool* disable_secure_dns) {
  // The two bool outputs are not touched here, so the caller's initial values stand. The initiator
  // and the source id take no part in the decision either.
  return LoaderFactoryWillCreate(browser_context, frame, render_process_id, type, navigation_id,
                                 factory);
}

void EmbedderBrowserClient::OverrideURLLoaderFactoryParams(
    content::BrowserContext* browser_context,
    const url::Origin& origin,
    bool is_for_isolated_world,
    content::URLLoaderFactoryParams* params) {
  // Neither the origin nor the isolated-world flag is passed on, so the override cannot differ by
  // them.
  LoaderFactoryParamsOverride(params);
}

bool EmbedderBrowserClient::WillInterceptWebSocket(content::FrameHost* frame) {
  return WebSocketInterceptionWanted(frame);
}

void EmbedderBrowserClient::CreateWebSocket(
    content::FrameHost* frame,
    content::WebSocketFactory factory,
    const url::Url& url,
    const url::Url& site_for_cookies,
    const std::optional<std::string>& user_agent,
    std::unique_ptr<content::WebSocketHandshakeClient> handshake_client) {
  WebSocketCreate(frame, std::move(factory), url, site_for_cookies, user_agent,
                  std::move(handshake_client));
}

void EmbedderBrowserClient::RegisterNonNetworkNavigationURLLoaderFactories(
    int frame_tree_node_id,
    content::URLLoaderFactoryMap* factories) {
  // The four registrations of this kind differ in how the requester is known: a navigation by its
  // frame tree node, a subresource by process and frame ids plus origin, and workers by browser
  // context alone, since they have no frame.
  NavigationLoaderFactoriesRegister(frame_tree_node_id, factories);
}

void EmbedderBrowserClient::RegisterNonNetworkSubresourceURLLoaderFactories(
    int render_process_id,
    int render_frame_id,
    const url::Origin& origin,
    content::URLLoaderFactoryMap* factories) {
  SubresourceLoaderFactoriesRegister(render_process_id, render_frame_id, origin, factories);
}

void EmbedderBrowserClient::RegisterNonNetworkWorkerMainResourceURLLoaderFactories(
    content::BrowserContext* browser_context,
    content::URLLoaderFactoryMap* factories) {
  WorkerLoaderFactoriesRegister(browser_context, factories);
}

void EmbedderBrowserClient::RegisterNonNetworkServiceWorkerUpdateURLLoaderFactories(
    content::BrowserContext* browser_context,
    content::URLLoaderFactoryMap* factories) {
  ServiceWorkerLoaderFactoriesRegister(browser_context, factories);
}

std::vector<std::unique_ptr<content::URLLoaderRequestInterceptor>>
EmbedderBrowserClient::WillCreateURLLoaderRequestInterceptors(int frame_tree_node_id,
                                                              int64_t navigation_id) {
  std::vector<std::unique_ptr<content::URLLoaderRequestInterceptor>> interceptors;
  // Gives null when this navigation has nothing for the viewer to intercept, and the list is then
  // returned empty.
  if (auto interceptor = content::DocumentViewerRequestInterceptorMaybeCreate(
          frame_tree_node_id, std::make_unique<ViewerStreamDelegate>())) {
    interceptors.push_back(std::move(interceptor));
  }
  return interceptors;
}

std::vector<std::unique_ptr<content::URLLoaderThrottle>>
EmbedderBrowserClient::CreateURLLoaderThrottles(const content::ResourceRequest& request,
                                                content::BrowserContext* browser_context,
                                                int frame_tree_node_id,
                                                int64_t navigation_id) {
  std::vector<std::unique_ptr<content::URLLoaderThrottle>> throttles;
  // Added for every request; the throttle is given the destination to judge by. Its new delegate
  // shares the page's store with the ones given to the navigation throttle and the interceptor, so
  // a stream kept through one is found through the others by the same frame id.
  throttles.push_back(std::make_unique<content::PluginResponseThrottle>(
      request.destination, frame_tree_node_id, std::make_unique<ViewerStreamDelegate>()));
  return throttles;
}

std::vector<base::FilePath> EmbedderBrowserClient::GetNetworkContextsParentDirectory() {
  return NetworkContextParentDirs();
}

std::string EmbedderBrowserClient::GetProduct() {
  return ProductTokenGet();
}

void EmbedderBrowserClient::GetAdditionalAllowedSchemesForFileSystem(
    std::vector<std::string>* schemes) {
  CustomAndBuiltinSchemesAppend(schemes);
}

void EmbedderBrowserClient::GetAdditionalWebUiSchemes(std::vector<std::string>* schemes) {
  BuiltinSchemeAppend(schemes);
}

bool EmbedderBrowserClient::ShouldTreatUrlSchemeAsFirstPartyWhenTopLevel(
    const std::string& scheme,
    bool is_embedded_origin_secure) {
  return FirstPartySchemeWhenTopLevel(scheme, is_embedded_origin_secure);
}

std::unique_ptr<content::PictureInPictureWindow>
EmbedderBrowserClient::CreateWindowForPictureInPicture(
    content::PictureInPictureWindowController* controller) {
  std::unique_ptr<content::PictureInPictureWindow> window =
      content::PictureInPictureWindow::Create(controller);
  // Windows groups taskbar buttons by this id. It is set on the finished window because a native
  // window is needed for it; when the application has no id, the window keeps the system's default
  // grouping.
  const std::u16string app_id = GetAppUserModelIdThunk();
  if (!app_id.empty())
    NativeWindowAppUserModelIdSet(window->GetNativeWindow(), app_id);
  return window;
}

std::unique_ptr<content::PageViewDelegate> EmbedderBrowserClient::CreatePageViewDelegate() {
  return PageViewHelperCreate();
}

// content::RenderProcessHostObserver:

void EmbedderBrowserClient::RenderProcessReady(content::RenderProcessHost* host) {
  // The application may not be connected yet, or may be gone already; the event is then dropped
  // and not repeated later.
  if (application_)
    application_->RendererReady(host);
}

void EmbedderBrowserClient::RenderProcessExited(content::RenderProcessHost* host,
                                                const content::ChildProcessTerminationInfo& info) {
  if (application_)
    application_->RendererExited(host, info);
}

void EmbedderBrowserClient::RenderProcessHostDestroyed(content::RenderProcessHost* host) {
  // The notes are dropped here and not in RenderProcessExited, so a host that launches again after
  // a crash still finds its page. Taking the host out of observed_hosts_ matters as well: the
  // destructor would otherwise call into a destroyed host.
  const int id = host->GetID();
  process_contents_.erase(id);
  subframe_processes_.erase(id);
  host->RemoveObserver(this);
  observed_hosts_.erase(host);
}

}  // namespace brindlex
