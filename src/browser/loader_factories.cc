/*
 * Decides which loader factory serves each URL scheme for navigations, workers, service workers
 * and the subresources of frames. The registration functions fill a scheme-to-factory map given by
 * the caller: the session's scheme handlers and the extension factories put their entries in, and
 * for navigations, workers and subresources the script-registered schemes are then wrapped so that
 * web-request listeners see their requests. Order matters, because wrapping finds only entries
 * already in the map and a later assignment replaces an earlier one. Two further hooks wrap a
 * single factory and relax a factory's parameters for a page with web security off.
 */
#include "src/browser/loader_factories.h"

#include <memory>
#include <utility>

#include "engine/base/command_line.h"
#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/content/browser_context.h"
#include "engine/content/child_process_security_policy.h"
#include "engine/content/default_url_loader_factory.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/page_contents.h"
#include "engine/content/render_process_host.h"
#include "engine/content/url_schemes.h"
#include "engine/content/web_ui_url_loader_factory.h"
#include "engine/extensions/extension_registry.h"
#include "engine/extensions/extension_url_loader_factory.h"
#include "engine/net/net_errors.h"
#include "src/browser/archive_file_responder_factory.h"
#include "src/browser/intercepting_responder_factory.h"
#include "src/browser/session_context.h"
#include "src/common/process_switches.h"
#include "src/common/scheme_list_switches.h"

namespace brindlex {

namespace {

// The page's own say on web security (its web settings can turn it off).
bool PageTurnedWebSecurityOff(content::PageContents* contents) {
  return !contents->GetWebPreferences().web_security_enabled;
}

// The enabled extension whose page `frame` shows, with its id; null for any other frame.
const extensions::EnabledExtension* ExtensionOfFrame(content::BrowserContext* session,
                                                     content::FrameHost* frame,
                                                     std::string* id) {
  // The committed URL counts, so a navigation still under way does not make the frame an
  // extension's. The URL's host serves as the extension's id, and `id` is written only when an
  // enabled extension is found.
  const url::Url& url = frame->GetLastCommittedURL();
  if (!url.SchemeIs(kExtensionScheme))
    return nullptr;
  const extensions::ExtensionRegistry* registry = extensions::ExtensionRegistry::Get(session);
  const extensions::EnabledExtension* extension = registry->GetEnabled(url.host());
  if (extension)
    *id = url.host();
  return extension;
}

// The command-line switch opens files to every extension; without it the preference stored for
// this id decides. The initialization test comes first because ForCurrentProcess needs a command
// line that has been set up.
bool ExtensionMayReadFiles(content::BrowserContext* session, const std::string& id) {
  const bool switched_on =
      base::CommandLine::InitializedForCurrentProcess() &&
      base::CommandLine::ForCurrentProcess()->HasSwitch(switches::kAllowExtensionFileAccess);
  return switched_on || extensions::ExtensionPrefs::Get(session)->AllowFileAccess(id);
}

// What a frame showing an extension's page may load beyond what every frame may.
void AddExtensionFrameLoaderFactories(content::BrowserContext* session,
                                      content::FrameHost* frame,
                                      int render_process_id,
                                      content::URLLoaderFactoryMap* map) {
  std::string id;
  const extensions::EnabledExtension* extension = ExtensionOfFrame(session, frame, &id);
  if (!extension || extension->type != extensions::kTypeExtension)
    return;
  if (extension->IsComponent()) {
    (*map)[content::kInternalPagesScheme] = content::CreateWebUiURLLoaderFactory(
        content::kInternalPagesScheme, {kComponentExtensionInternalHost});
  }
  if (ExtensionMayReadFiles(session, id))
    (*map)[url::kFileScheme] = std::make_unique<ProcessFileLoaderFactory>(render_process_id);
}

// A navigation's factory names no process: its frame's is the one its requests are for.
int ProcessOfRequester(content::FrameHost* frame, int render_process_id) {
  // For a frame in process 7, an id of -1 gives 7 and an id of 3 gives 3; without a frame, -1
  // stays -1.
  return frame && render_process_id < 0 ? frame->GetGlobalId().process_id : render_process_id;
}

// The script-served schemes of `map` pass the session's web-request listeners as the network's
// requests do: each scheme's factory goes behind an intercepting factory of the requester's.
void PutScriptSchemesBehindListeners(content::BrowserContext* session,
                                     content::FrameHost* frame,
                                     int render_process_id,
                                     content::URLLoaderFactoryType type,
                                     content::URLLoaderFactoryMap* map) {
  SessionContext* context = SessionContext::FromBrowserContext(session);
  if (!context)
    return;
  for (const auto& [scheme, entry] : context->GetSchemeHandlerRegistry()->registered()) {
    const auto served = map->find(scheme);
    if (served == map->end())
      continue;
    // The old factory is moved into the wrapper before the wrapper takes its place in the map, so
    // it lives on behind it. A second pass over the same map would add a second layer.
    served->second = std::make_unique<InterceptingResponderFactory>(
        session, /*intercepted_schemes=*/nullptr, ProcessOfRequester(frame, render_process_id),
        frame ? frame->GetRoutingID() : kNoFrameRoutingId, std::nullopt, static_cast<int>(type),
        std::move(served->second));
  }
}

}  // namespace

ProcessFileLoaderFactory::ProcessFileLoaderFactory(int render_process_id)
    : render_process_id_(render_process_id) {}

bool ProcessFileLoaderFactory::CanServe(const content::ResourceRequest& request) {
  return request.url.SchemeIsFile();
}

// The permission is checked at each load, not when the factory is made, so a change in what the
// process may request counts from the next load.
void ProcessFileLoaderFactory::Load(const content::ResourceRequest& request, Callback callback) {
  if (!content::ChildProcessSecurityPolicy::GetInstance()->CanRequestURL(render_process_id_,
                                                                         request.url)) {
    content::URLLoaderResult denied;
    denied.net_error = net::ERR_ACCESS_DENIED;
    denied.head.http_status = 0;
    content::PostURLLoaderResult(std::move(callback), std::move(denied));
    return;
  }
  // The bound task holds its own copy of the request, so it does not depend on the caller's object
  // once Load has returned.
  content::PostURLLoadToPool(base::BindOnce(&content::DefaultURLLoaderFactory::LoadNow, request),
                             std::move(callback));
}

// `add_file` is passed on unchanged by both paths: navigations give true, workers and service
// workers false, and subresources true only for a page with web security off.
void AddSchemeLoaderFactories(content::BrowserContext* session,
                              content::URLLoaderFactoryMap* map,
                              bool add_file) {
  if (SessionContext* context = SessionContext::FromBrowserContext(session))
    return context->GetSchemeHandlerRegistry()->AddSchemeLoaderFactories(map, add_file);
  // A browser context that is no session of the runtime's has no scripts to register schemes.
  PutArchiveFileResponderFactory(map, add_file);
}

// Returns true when `*factory` has been replaced by an intercepting one that owns the old; without
// a session it returns false and leaves it untouched. A browser context without a SessionContext
// still gets the wrapper, with a null list of intercepted schemes.
bool LoaderFactoryWillCreate(content::BrowserContext* session,
                             content::FrameHost* frame,
                             int render_process_id,
                             content::URLLoaderFactoryType type,
                             std::optional<int64_t> navigation_id,
                             std::unique_ptr<content::URLLoaderFactory>* factory) {
  if (!session)
    return false;
  SessionContext* context = SessionContext::FromBrowserContext(session);
  *factory = std::make_unique<InterceptingResponderFactory>(
      session, context ? &context->GetSchemeHandlerRegistry()->intercepted() : nullptr,
      ProcessOfRequester(frame, render_process_id),
      frame ? frame->GetRoutingID() : kNoFrameRoutingId, navigation_id, static_cast<int>(type),
      std::move(*factory));
  return true;
}

// Relaxes the parameters only when the id leads to a live frame node with contents whose web
// security is off; when a step of that chain fails, they keep the values they came with.
void LoaderFactoryParamsOverride(content::URLLoaderFactoryParams* params) {
  if (!params->frame_tree_node_id)
    return;
  content::FrameTreeNode* node =
      content::FrameTreeNode::GloballyFindByID(*params->frame_tree_node_id);
  content::PageContents* contents = node ? node->page_contents() : nullptr;
  if (!contents || !PageTurnedWebSecurityOff(contents))
    return;
  params->is_corb_enabled = false;
  params->disable_web_security = true;
}

void NavigationLoaderFactoriesRegister(int frame_tree_node_id, content::URLLoaderFactoryMap* map) {
  // The frame may be gone by now, so the node, the contents and the session can each be null from
  // here on.
  content::FrameTreeNode* node = content::FrameTreeNode::GloballyFindByID(frame_tree_node_id);
  content::PageContents* contents = node ? node->page_contents() : nullptr;
  content::BrowserContext* session = contents ? contents->GetBrowserContext() : nullptr;
  (*map)[std::string(kExtensionScheme)] =
      extensions::CreateExtensionNavigationURLLoaderFactory(session, kExtensionScheme);
  AddSchemeLoaderFactories(session, map, /*add_file=*/true);
  // -1 names no process, which makes ProcessOfRequester take the process of the node's current
  // frame host.
  PutScriptSchemesBehindListeners(session, node ? node->current_frame_host() : nullptr, -1,
                                  content::URLLoaderFactoryType::kNavigation, map);
}

void WorkerLoaderFactoriesRegister(content::BrowserContext* session,
                                   content::URLLoaderFactoryMap* map) {
  AddSchemeLoaderFactories(session, map, /*add_file=*/false);
  // With neither frame nor process, the wrappers get process -1 and kNoFrameRoutingId.
  PutScriptSchemesBehindListeners(session, nullptr, -1,
                                  content::URLLoaderFactoryType::kWorkerSubResource, map);
}

void ServiceWorkerLoaderFactoriesRegister(content::BrowserContext* session,
                                          content::URLLoaderFactoryMap* map) {
  // Runs before the extension entry is assigned, so that scheme ends up with the service-worker
  // script factory whatever was put there.
  AddSchemeLoaderFactories(session, map, /*add_file=*/false);
  (*map)[std::string(kExtensionScheme)] =
      extensions::CreateExtensionServiceWorkerScriptURLLoaderFactory(session, kExtensionScheme);
}

void SubresourceLoaderFactoriesRegister(int render_process_id,
                                        int render_frame_id,
                                        const url::Origin& origin,
                                        content::URLLoaderFactoryMap* map) {
  content::RenderProcessHost* host = content::RenderProcessHost::FromID(render_process_id);
  if (!host || !host->GetBrowserContext())
    return;
  content::FrameHost* frame =
      content::FrameHost::FromID(content::GlobalFrameId{render_process_id, render_frame_id});
  content::PageContents* contents = frame ? frame->GetPageContents() : nullptr;
  content::BrowserContext* session = host->GetBrowserContext();
  AddSchemeLoaderFactories(session, map, contents && PageTurnedWebSecurityOff(contents));
  // Has to follow AddSchemeLoaderFactories, which fills in the entries to be wrapped. The
  // extension entries below are assigned afterwards and so are not wrapped here.
  PutScriptSchemesBehindListeners(session, frame, render_process_id,
                                  content::URLLoaderFactoryType::kDocumentSubResource, map);
  if (auto extension_factory = extensions::MaybeCreateExtensionSubresourceURLLoaderFactory(
          render_process_id, render_frame_id, kExtensionScheme)) {
    (*map)[std::string(kExtensionScheme)] = std::move(extension_factory);
  }
  // Comes last so that, for an extension allowed to read files, the factory that checks the
  // process's permission replaces a file entry added above.
  if (frame)
    AddExtensionFrameLoaderFactories(session, frame, render_process_id, map);
}

}  // namespace brindlex
