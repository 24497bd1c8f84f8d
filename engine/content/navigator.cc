/*
 * Takes a frame's navigation from request to commit or failure. Navigate puts a handle on the
 * frame's node and runs the throttles, StartRequest and OnResponse repeat for each redirect, and
 * PickHostAndCommit chooses the renderer whose commit OnDidCommit records. DropNavigation ends a
 * navigation that does not commit. Steps that may run late carry a navigation id and a node id and
 * look both up again. Observers can start another navigation or destroy the navigator, so code
 * that goes on after telling them checks a weak pointer, and often the handle too.
 */
#include "engine/content/navigator.h"

#include <string>
#include <utility>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/string_util.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/download_manager.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/navigation_handle.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_contents_observer.h"
#include "engine/content/page_contents_view.h"
#include "engine/content/referrer_policy.h"
#include "engine/content/render_process_host.h"
#include "engine/content/url_loading.h"
#include "engine/content/url_schemes.h"
#include "engine/content/widget_host_view.h"
#include "engine/net/http_headers.h"
#include "engine/net/net_errors.h"

namespace content {

namespace {

// The Referer header a navigation to `destination` sends for `referrer` under its policy; empty
// for none. Only http and https referrers are told, without their fragment, user or password;
// the default policy is the web's (strict origin when cross-origin).
std::string ReferrerHeaderValue(const Referrer& referrer, const url::Url& destination) {
  const url::Url& from = referrer.url;
  if (!from.SchemeIsHTTPOrHTTPS())
    return std::string();
  // Leaving https for anything else counts, http and file alike.
  const bool downgrade =
      from.SchemeIs(url::kHttpsScheme) && !destination.SchemeIs(url::kHttpsScheme);
  const bool same_origin = from.GetOrigin().IsSameOriginWith(destination.GetOrigin());
  // The full form keeps path and query; the origin form below is cut down to scheme, host and
  // port, with a slash added so that it reads as a URL.
  url::Url full = from.WithoutFragment();
  full.SetPart(url::UrlPart::kUsername, "");
  full.SetPart(url::UrlPart::kPassword, "");
  const std::string origin = from.GetOrigin().Serialize() + "/";
  // The policy arrives as a plain value. One that matches no case leaves the switch like the
  // default does and gets the web's rule at the end.
  switch (static_cast<ReferrerPolicy>(referrer.policy)) {
    case ReferrerPolicy::kAlways:
      return full.href();
    case ReferrerPolicy::kNoReferrerWhenDowngrade:
      return downgrade ? std::string() : full.href();
    case ReferrerPolicy::kNever:
      return std::string();
    case ReferrerPolicy::kOrigin:
      return origin;
    case ReferrerPolicy::kOriginWhenCrossOrigin:
      return same_origin ? full.href() : origin;
    case ReferrerPolicy::kSameOrigin:
      return same_origin ? full.href() : std::string();
    case ReferrerPolicy::kStrictOrigin:
      return downgrade ? std::string() : origin;
    case ReferrerPolicy::kDefault:
    case ReferrerPolicy::kStrictOriginWhenCrossOrigin:
      break;
  }
  // A downgrade changes the scheme, so it is cross-origin by definition and testing same_origin
  // first cannot hide it. From https, another https host gets the origin, and an http one gets
  // nothing.
  return same_origin ? full.href() : downgrade ? std::string() : origin;
}

// The site a navigation's document belongs to: a guest page's own site for every document.
std::string SiteFor(PageContents* page, const url::Url& url) {
  // With one site for all its documents, a guest page passes the site comparison in
  // PickHostAndCommit on every navigation and can stay in its process.
  if (page->create_params().guest_site.is_valid())
    return page->create_params().guest_site.GetSite();
  return url.GetSite();
}

// What a navigation's SameSite cookies are judged by: the URL it goes to, for a top frame; the
// top frame's document, for a frame inside it. A top frame with no document yet is no site a
// request could be the same as.
url::Url SiteForCookies(FrameTreeNode* node, const url::Url& url) {
  if (node->IsMainFrame())
    return url;
  FrameTreeNode* top = node;
  while (top->parent())
    top = top->parent();
  const FrameHost* frame = top->current_frame_host();
  if (!frame || !frame->GetLastCommittedURL().is_valid())
    return url::Url(url::kAboutBlankURL);
  return frame->GetLastCommittedURL();
}

// Schemes that the engine's loaders serve, or refuse, themselves: the web's, the page engine's
// own and every standard scheme the embedder registered. Any other scheme is for the platform's
// handlers.
bool IsEngineScheme(const url::Url& url) {
  // OnResponse asks this after a load failed with ERR_UNKNOWN_URL_SCHEME. A scheme listed here
  // then gets an error page; one that is not goes to the platform. A "ws" URL, for example, is
  // never handed out.
  static constexpr std::string_view kWebSchemes[] = {
      "about", "blob", "data", "file", "filesystem", "http", "https", "javascript", "ws", "wss"};
  const std::string scheme = url.scheme();
  for (std::string_view web_scheme : kWebSchemes) {
    if (scheme == web_scheme)
      return true;
  }
  for (const std::string& standard : GetContentSchemes().standard_schemes) {
    if (scheme == standard)
      return true;
  }
  return false;
}

// Whether `head` answers with a file to save rather than a document to show
// (Content-Disposition: attachment, whatever its parameters).
bool IsAttachment(const ResponseHead& head) {
  for (const auto& [name, value] : head.headers) {
    if (!base::EqualsCaseInsensitiveASCII(name, "Content-Disposition"))
      continue;
    // The first Content-Disposition header decides, and later ones are not read. "Attachment ;
    // filename=x" is cut to "Attachment ", trimmed and compared without case, so it matches.
    // Without a semicolon find() gives npos and the whole value is taken.
    std::string_view type = value;
    type = type.substr(0, type.find(';'));
    return base::EqualsCaseInsensitiveASCII(base::TrimWhitespaceASCII(type, base::TRIM_ALL),
                                            "attachment");
  }
  return false;
}

// The URL of the document that acts in `frame`: its own, or, while it shows no document of its
// own yet (a new <iframe>, about:blank), the one of the frame that made it.
url::Url ActingDocumentURL(FrameHost* frame) {
  // A null frame, or a chain of frames with no document of their own, ends in an empty URL, which
  // is not a file URL.
  for (; frame; frame = frame->GetParent()) {
    const url::Url& url = frame->GetLastCommittedURL();
    if (url.is_valid() && !url.IsAboutBlank())
      return url;
  }
  return url::Url();
}

// Whether `navigation` may go to its URL, a file: URL among them: the application's own loads go
// anywhere, a page's go to files only from a document that is a file itself, and no server's
// redirect leads to one.
bool MayLoadFileURL(NavigationHandle* navigation, FrameHost* initiator) {
  if (!navigation->GetURL().SchemeIsFile())
    return true;
  if (navigation->WasServerRedirect()) {
    const std::vector<url::Url>& chain = navigation->GetRedirectChain();
    // The last URL in the chain is the current one, so the one before it sent the redirect. For a
    // chain of an http URL and then a file URL, size 2 gives index 0, the http URL, and the load
    // is refused. The index needs at least two entries, which a server redirect implies.
    const url::Url& from = chain[chain.size() - 2];
    if (from.SchemeIsHTTPOrHTTPS())
      return false;
  }
  if (!navigation->IsRendererInitiated())
    return true;
  // An initiator that is gone by now is null here and yields an empty URL, so the load is refused
  // rather than let through.
  return ActingDocumentURL(initiator).SchemeIsFile();
}

// A file: document's origin is its own, opaque one unless its page lets files read each other:
// with one file:// origin for all, any local file a user opens could read the others.
url::Origin DocumentOriginFor(const url::Url& url, const WebPreferences& prefs) {
  if (url.SchemeIsFile() && !prefs.allow_file_access_from_file_urls)
    return url::Origin::CreateUniqueOpaque();
  return url.GetOrigin();
}

// Builds the message for the renderer from the handle and the page's preferences. It moves the
// response body out of the handle, so it can be called once per navigation.
mojom::CommitNavigationParams CommitParamsFor(NavigationHandle* handle) {
  mojom::CommitNavigationParams params;
  params.navigation_id = handle->GetNavigationId();
  // A URL too long to load fails, and its error page commits at about:blank: the URL would not
  // fit in the message.
  params.url = handle->GetURL().href().size() > url::kMaxURLChars ? std::string(url::kAboutBlankURL)
                                                                  : handle->GetURL().href();
  // CommitIn has stored the origin just before; the default origin stands in when there is none.
  params.origin = handle->document_origin().value_or(url::Origin()).Serialize();
  params.net_error = handle->GetNetErrorCode();
  if (PageContents* page = handle->GetPageContents()) {
    params.context_isolation = page->GetWebPreferences().context_isolation;
    params.node_integration = page->GetWebPreferences().node_integration;
    params.node_integration_in_sub_frames =
        page->GetWebPreferences().node_integration_in_sub_frames;
    params.node_integration_in_worker = page->GetWebPreferences().node_integration_in_worker;
    params.preload_script_path = page->GetWebPreferences().preload_script_path;
    // Read here, for every renderer alike: a sandboxed one could not open it.
    if (!params.preload_script_path.empty()) {
      params.preload_script_read = base::ReadFileToString(
          base::FilePath(params.preload_script_path), &params.preload_script_source);
    }
    params.media = page->GetMediaValues();
    params.user_agent = page->GetUserAgent();
    params.base_background_color =
        page->GetPageBaseBackgroundColor().value_or(params.base_background_color);
  }
  // OnResponse stores a head only for a response that is going to be shown, so an error page
  // leaves these three fields at their defaults.
  if (const ResponseHead* head = handle->GetResponseHeaders()) {
    params.http_status = head->http_status;
    params.mime_type = head->mime_type;
    params.charset = head->charset;
  }
  if (!handle->IsErrorPage())
    params.body = std::move(handle->response_body());
  return params;
}

}  // namespace

Navigator::Navigator(PageContents* page_contents) : page_contents_(page_contents) {}

Navigator::~Navigator() = default;

// Starts a cross-document load in `node`. The handle goes onto the node before any observer hears
// of it, so observers and throttles can find it there. `pending_entry_id` ties the commit to the
// controller's pending entry; sub-frame loads begun by a page pass 0.
void Navigator::Navigate(FrameTreeNode* node, const LoadURLParams& params, int pending_entry_id) {
  if (node->navigation_handle())
    DropNavigation(node, net::ERR_ABORTED);

  auto handle =
      std::make_unique<NavigationHandle>(node, params.url, params.transition_type,
                                         /*is_same_document=*/false, params.is_renderer_initiated);
  handle->set_referrer(params.referrer);
  handle->set_post_data(params.post_data);
  handle->set_extra_headers(params.extra_headers);
  handle->set_pending_entry_id(pending_entry_id);
  handle->set_should_replace_current_entry(params.should_replace_current_entry);
  handle->set_has_user_gesture(params.has_user_gesture);
  if (params.initiator_frame_id)
    handle->set_initiator_frame_id(*params.initiator_frame_id);
  // The node takes ownership below. The raw pointer stays as the identity to compare after the
  // observers ran, and the id is what the later steps carry.
  NavigationHandle* navigation = handle.get();
  const int64_t navigation_id = navigation->GetNavigationId();
  node->SetNavigation(std::move(handle));

  // Raised before the observers are told, so that they find the page loading. UpdateLoadingState
  // lowers it once no frame is busy.
  page_contents_->SetIsLoading(true);
  base::WeakPtr<Navigator> self = weak_factory_.GetWeakPtr();
  for (PageContentsObserver& observer : page_contents_->observers())
    observer.DidStartNavigation(navigation);
  // An observer may have started another navigation, or stopped this one.
  if (!self || node->navigation_handle() != navigation)
    return;
  // Throttles are made only for a navigation that survived its observers. Without a client the
  // runner has none and proceeds at once.
  if (ContentBrowserClient* client = GetContentClient() ? GetContentClient()->browser() : nullptr)
    navigation->throttle_runner().AddThrottles(client->CreateThrottlesForNavigation(navigation));
  RunThrottles(navigation_id, node, NavigationThrottleRunner::Event::kWillStartRequest,
               base::BindOnce(&Navigator::StartRequest, weak_factory_.GetWeakPtr(), navigation_id,
                              node->frame_tree_node_id()));
}

// Runs one stage and keeps the next step in `proceed`, which is dropped unless the outcome is
// kProceed. When no throttle defers, the following steps, or the end of the navigation, happen
// inside this call, so callers do nothing with the node or the handle afterwards.
void Navigator::RunThrottles(int64_t navigation_id,
                             FrameTreeNode* node,
                             NavigationThrottleRunner::Event event,
                             base::OnceClosure proceed) {
  const int node_id = node->frame_tree_node_id();
  node->navigation_handle()->throttle_runner().ProcessNavigationEvent(
      event, base::BindOnce(&Navigator::OnThrottlesDone, weak_factory_.GetWeakPtr(), navigation_id,
                            node_id, std::move(proceed)));
}

void Navigator::OnThrottlesDone(int64_t navigation_id,
                                int node_id,
                                base::OnceClosure proceed,
                                NavigationThrottle::ThrottleCheckResult result) {
  // A deferral can last long enough for the frame to go or for another navigation to take the
  // node. The lookup covers the first and the id comparison the second.
  FrameTreeNode* node = page_contents_->FindNode(node_id);
  if (!node || !node->navigation_handle() ||
      node->navigation_handle()->GetNavigationId() != navigation_id) {
    return;
  }
  if (result.action() == NavigationThrottle::kProceed) {
    std::move(proceed).Run();
    return;
  }
  // Any other outcome ends the navigation with no error page, at the failure stage too: refusing
  // there leaves the old document in place.
  FinishWithoutCommit(node, result.net_error_code());
}

// Reached at the start and again after each redirect, so the length and file checks, the cookie
// site and the Referer are worked out afresh for each URL on the way.
void Navigator::StartRequest(int64_t navigation_id, int node_id) {
  FrameTreeNode* node = page_contents_->FindNode(node_id);
  if (!node || !node->navigation_handle() ||
      node->navigation_handle()->GetNavigationId() != navigation_id) {
    return;
  }
  NavigationHandle* navigation = node->navigation_handle();
  FrameHost* initiator = navigation->GetInitiatorFrameId()
                             ? FrameFromGlobalId(*navigation->GetInitiatorFrameId())
                             : nullptr;
  if (navigation->GetURL().href().size() > url::kMaxURLChars) {
    LOG(WARNING) << "a navigation to a URL of more than " << url::kMaxURLChars
                 << " characters fails";
    // Reported as a failed response instead of ending here, so that the failure throttles run and
    // an error page can commit.
    OnResponse(navigation_id, node_id, URLLoaderFailure(net::ERR_INVALID_URL));
    return;
  }
  if (!MayLoadFileURL(navigation, initiator)) {
    const std::string message = kLocalResourceNotAllowedMessage + navigation->GetURL().href();
    // The asking page's console gets the message if that frame still exists, else the console of
    // the frame being navigated.
    if (initiator)
      initiator->AddMessageToConsole(mojom::kConsoleLevelError, message);
    else if (FrameHost* frame = node->current_frame_host())
      frame->AddMessageToConsole(mojom::kConsoleLevelError, message);
    OnResponse(navigation_id, node_id, URLLoaderFailure(net::ERR_ACCESS_DENIED));
    return;
  }
  ResourceRequest request;
  request.url = navigation->GetURL();
  request.referrer = navigation->GetReferrer().url;
  request.is_navigation = true;
  request.destination = RequestDestination::kDocument;
  request.is_outermost_main_frame = node->IsMainFrame();
  request.site_for_cookies = SiteForCookies(node, request.url);
  if (initiator)
    request.request_initiator = initiator->GetLastCommittedOrigin();
  if (navigation->IsPost()) {
    request.method = "POST";
    request.body = navigation->post_data();
  }
  net::HttpRequestHeaders extra_headers;
  // Parsed first, so a User-Agent or Referer that the caller named wins over the defaults below.
  // Headers that do not parse end the navigation without an error page.
  if (!extra_headers.AddHeadersFromString(navigation->extra_headers())) {
    FinishWithoutCommit(node, net::ERR_INVALID_ARGUMENT);
    return;
  }
  // The page's own agent goes with the request unless the caller named one for this load.
  if (std::string user_agent = page_contents_->GetUserAgent();
      !user_agent.empty() && !extra_headers.GetHeader(net::kUserAgentHeader)) {
    extra_headers.SetHeader(net::kUserAgentHeader, user_agent);
  }
  // Judged against this hop's URL: under the default policy, an https referrer sent on the first
  // https request is left out after a redirect to http.
  if (std::string referer = ReferrerHeaderValue(navigation->GetReferrer(), request.url);
      !referer.empty() && !extra_headers.GetHeader(net::kRefererHeader)) {
    extra_headers.SetHeader(net::kRefererHeader, referer);
  }
  for (const auto& [name, value] : extra_headers.headers())
    request.headers[name] = value;
  // Shared by the request and the handle, so the load can be cancelled from the navigation's side.
  // Each hop gets a new one, which takes the place of the last hop's in the handle.
  request.canceler = std::make_shared<net::TransactionCanceler>();
  navigation->set_load_canceler(request.canceler);
  URLLoadParams params;
  params.browser_context = page_contents_->GetBrowserContext();
  params.request = std::move(request);
  params.frame_tree_node_id = node->frame_tree_node_id();
  params.navigation_id = navigation_id;
  StartURLLoad(std::move(params), base::BindOnce(&Navigator::OnResponse, weak_factory_.GetWeakPtr(),
                                                 navigation_id, node->frame_tree_node_id()));
}

// Sorts the answer into redirect, unknown scheme, failure, attachment or document. Redirects run
// their own throttle stage and return here through StartRequest; failures and documents share the
// last steps, so an error page commits the same way as a document. Unknown outside schemes and
// attachments end without a commit.
void Navigator::OnResponse(int64_t navigation_id, int node_id, URLLoaderResult result) {
  FrameTreeNode* node = page_contents_->FindNode(node_id);
  // The navigation was stopped or replaced, or its frame went: the answer is stale.
  if (!node || !node->navigation_handle() ||
      node->navigation_handle()->GetNavigationId() != navigation_id) {
    return;
  }
  NavigationHandle* navigation = node->navigation_handle();
  if (result.net_error == net::OK && result.head.redirect_url.is_valid()) {
    // Tested before the new URL is added. With the first URL counted in the chain, a limit of 2
    // would follow redirects at sizes 1 and 2 and fail the third, at size 3, which then shows an
    // error page.
    if (static_cast<int>(navigation->GetRedirectChain().size()) > kMaxRedirects) {
      navigation->set_net_error(net::ERR_TOO_MANY_REDIRECTS);
    } else {
      // The handle moves on before the throttles run, so they judge the redirect's target.
      // Observers hear of it only once the throttles let it pass, in FollowRedirect.
      navigation->AddRedirect(result.head.redirect_url);
      RunThrottles(navigation_id, node, NavigationThrottleRunner::Event::kWillRedirectRequest,
                   base::BindOnce(&Navigator::FollowRedirect, weak_factory_.GetWeakPtr(),
                                  navigation_id, node_id));
      return;
    }
  } else if (result.net_error == net::ERR_UNKNOWN_URL_SCHEME &&
             !IsEngineScheme(navigation->GetURL())) {
    HandOverToExternalProtocol(node);
    return;
  } else if (result.net_error != net::OK) {
    navigation->set_net_error(result.net_error);
  } else if (IsAttachment(result.head)) {
    // Not a document: the page stays as it was, and the response is the download's.
    if (DownloadManager* downloads =
            DownloadManager::ForContext(page_contents_->GetBrowserContext())) {
      DownloadManager::DownloadUrlParams download;
      download.url = navigation->GetURL();
      download.page_contents = page_contents_;
      downloads->DownloadResponse(std::move(download), result.head, std::move(result.body));
    }
    // Starting the download may have ended this navigation or removed its frame, so it is finished
    // only if the node still holds the same handle. The same ending follows when there is no
    // download manager to take the response.
    if (FrameTreeNode* still_there = page_contents_->FindNode(node_id);
        still_there && still_there->navigation_handle() == navigation) {
      FinishWithoutCommit(still_there, net::ERR_ABORTED);
    }
    return;
  } else {
    // A stored head also marks the navigation as answered for HasNavigationWaitingForResponse.
    navigation->set_response_head(std::move(result.head));
    navigation->response_body() = std::move(result.body);
  }
  // From here the error code alone decides between the two stages: any code but OK means an error
  // page.
  navigation->set_is_error_page(navigation->GetNetErrorCode() != net::OK);
  RunThrottles(navigation_id, node,
               navigation->IsErrorPage() ? NavigationThrottleRunner::Event::kWillFailRequest
                                         : NavigationThrottleRunner::Event::kWillProcessResponse,
               base::BindOnce(&Navigator::PickHostAndCommitById, weak_factory_.GetWeakPtr(),
                              navigation_id, node_id));
}

// Offers the URL to the embedder and then ends the navigation as aborted, whether or not a client
// took it. The client's code can do anything to the page, so the navigator, the node and the
// handle are each checked again afterwards.
void Navigator::HandOverToExternalProtocol(FrameTreeNode* node) {
  NavigationHandle* navigation = node->navigation_handle();
  FrameHost* initiator = navigation->GetInitiatorFrameId()
                             ? FrameFromGlobalId(*navigation->GetInitiatorFrameId())
                             : nullptr;
  const int node_id = node->frame_tree_node_id();
  base::WeakPtr<Navigator> self = weak_factory_.GetWeakPtr();
  if (ContentBrowserClient* client = GetContentClient() ? GetContentClient()->browser() : nullptr) {
    client->HandleExternalProtocol(
        navigation->GetURL(),
        base::BindRepeating(
            [page = page_contents_->GetWeakPtr()]() -> PageContents* { return page.get(); }),
        node->frame_tree_node_id(), node->IsMainFrame(), node->IsInFencedFrameTree(),
        static_cast<PageTransition>(navigation->GetPageTransition()), navigation->HasUserGesture(),
        initiator);
  }
  if (!self)
    return;
  // The page stays as it is, whatever the platform does with the URL.
  if (FrameTreeNode* still_there = page_contents_->FindNode(node_id);
      still_there && still_there->navigation_handle() == navigation) {
    FinishWithoutCommit(still_there, net::ERR_ABORTED);
  }
}

// Runs when the redirect throttles have proceeded. Observers are told first, and the next request
// starts only if none of them replaced or ended the navigation.
void Navigator::FollowRedirect(int64_t navigation_id, int node_id) {
  FrameTreeNode* node = page_contents_->FindNode(node_id);
  if (!node || !node->navigation_handle() ||
      node->navigation_handle()->GetNavigationId() != navigation_id) {
    return;
  }
  NavigationHandle* navigation = node->navigation_handle();
  base::WeakPtr<Navigator> self = weak_factory_.GetWeakPtr();
  for (PageContentsObserver& observer : page_contents_->observers())
    observer.DidRedirectNavigation(navigation);
  if (!self || node->navigation_handle() != navigation)
    return;
  StartRequest(navigation_id, node_id);
}

void Navigator::PickHostAndCommitById(int64_t navigation_id, int node_id) {
  FrameTreeNode* node = page_contents_->FindNode(node_id);
  if (!node || !node->navigation_handle() ||
      node->navigation_handle()->GetNavigationId() != navigation_id) {
    return;
  }
  PickHostAndCommit(node);
}

// Chooses where the document will live. A sub-frame uses its existing host; a main frame keeps its
// host when the process still fits, and otherwise gets a speculative one, whose commit waits until
// the renderer reports the frame created.
void Navigator::PickHostAndCommit(FrameTreeNode* node) {
  NavigationHandle* navigation = node->navigation_handle();
  FrameHost* current = node->current_frame_host();
  if (!node->IsMainFrame()) {
    // Sub-frames render in their parent's process, in the host made with the node.
    if (!current || !current->IsRenderFrameLive()) {
      // With no live renderer there is nowhere to show even an error page, so the navigation just
      // ends.
      FinishWithoutCommit(node, net::ERR_FAILED);
      return;
    }
    CommitIn(node, current);
    return;
  }
  const std::string site = SiteFor(page_contents_, navigation->GetURL());
  const bool sandboxed = page_contents_->GetWebPreferences().sandboxed_renderer;
  // All conditions must hold: a live frame in a running process, the same site and the same
  // sandbox setting. A page whose sandboxed_renderer preference changed thus moves to another
  // process even when it stays on its site.
  const bool reuse_current = current && current->IsRenderFrameLive() && current->GetProcess() &&
                             current->GetProcess()->site() == site &&
                             current->GetProcess()->IsSandboxed() == sandboxed &&
                             current->GetProcess()->IsInitializedAndNotDead();
  if (reuse_current) {
    // The commit goes to the current host, so a speculative one still on the node has no use.
    node->SetSpeculativeFrameHost(nullptr);
    CommitIn(node, current);
    return;
  }
  RenderProcessHost* process =
      RenderProcessHost::GetOrCreateForSite(page_contents_->GetBrowserContext(), site, sandboxed);
  if (!process->Init()) {
    FinishWithoutCommit(node, net::ERR_FAILED);
    return;
  }
  // Sits beside the current host, so the old document stays in place until OnDidCommit swaps the
  // two.
  auto speculative = std::make_unique<FrameHost>(node, process, process->GetNextRoutingID(),
                                                 FrameHost::LifecycleState::kSpeculative);
  FrameHost* host = speculative.get();
  node->SetSpeculativeFrameHost(std::move(speculative));
  mojom::CreateFrameParams params;
  params.routing_id = host->GetRoutingID();
  params.frame_tree_node_id = node->frame_tree_node_id();
  params.name = node->frame_name();
  params.hidden = page_contents_->IsHidden();
  // "Created" means that the renderer was asked for the frame; "live" follows in OnFrameCreated,
  // when it has answered.
  host->set_render_frame_created(true);
  process->renderer()->CreateFrame(params);
  // CommitIn follows OnFrameCreated.
}

// Last step before the renderer takes over. The order matters: marking the navigation ready lets
// the preferences be worked out for the new document, and the origin is then derived from those
// preferences.
void Navigator::CommitIn(FrameTreeNode* node, FrameHost* host) {
  NavigationHandle* navigation = node->navigation_handle();
  base::WeakPtr<Navigator> self = weak_factory_.GetWeakPtr();
  // What a document may do depends on what it is: a main frame's preferences are those of the
  // document about to commit, and its origin follows from them.
  navigation->MarkReadyToCommit();
  if (node->IsMainFrame())
    page_contents_->NotifyPreferencesChanged();
  // Stored because it cannot be worked out twice: for a file URL each call may make a new opaque
  // origin. The renderer and OnDidCommit both have to use this one.
  navigation->set_document_origin(
      DocumentOriginFor(navigation->GetURL(), page_contents_->GetWebPreferences()));
  for (PageContentsObserver& observer : page_contents_->observers())
    observer.ReadyToCommitNavigation(navigation);
  if (!self || node->navigation_handle() != navigation)
    return;
  if (!host->GetProcess()->renderer()) {
    FinishWithoutCommit(node, net::ERR_FAILED);
    return;
  }
  // Building the parameters empties the handle's body, so this comes after the checks that can
  // still end the navigation.
  host->GetProcess()->renderer()->CommitNavigation(host->GetRoutingID(),
                                                   CommitParamsFor(navigation));
}

// Called when a renderer has made a frame, and by OnCreateChildFrame for a new child. A repeated
// report changes nothing, because the first one marked the frame live.
void Navigator::OnFrameCreated(FrameHost* frame) {
  if (frame->IsRenderFrameLive())
    return;
  frame->set_render_frame_live(true);
  base::WeakPtr<Navigator> self = weak_factory_.GetWeakPtr();
  for (PageContentsObserver& observer : page_contents_->observers())
    observer.RenderFrameCreated(frame);
  if (!self)
    return;
  FrameTreeNode* node = frame->frame_tree_node();
  // The main frame's renderer can draw now: the page's view settles what it shows.
  if (node && node->IsMainFrame()) {
    if (page_contents_->GetView())
      page_contents_->GetView()->RenderViewReady();
    for (PageContentsObserver& observer : page_contents_->observers())
      observer.RenderViewReady();
    if (!self)
      return;
  }
  // Resumes the navigation that was waiting for its speculative host. A child's first host is
  // already current, so for it the work ends here.
  if (node && node->speculative_frame_host() == frame && node->navigation_handle())
    CommitIn(node, frame);
}

// Applies a commit in a fixed order: clear what the old document held, swap the host, record URL
// and origin, update history, then take the handle off the node and report the finish. Observers
// run between these steps, hence the repeated checks.
void Navigator::OnDidCommit(FrameHost* frame, int64_t navigation_id, const url::Url& url) {
  FrameTreeNode* node = frame->frame_tree_node();
  // The renderer's message can cross with a newer navigation. For instance, a commit for
  // navigation 5 that arrives when the node holds 6 must not be taken for that of 6.
  if (!node || !node->navigation_handle() ||
      node->navigation_handle()->GetNavigationId() != navigation_id) {
    LOG(WARNING) << "a commit for a navigation that is no longer in progress was dropped";
    return;
  }
  NavigationHandle* navigation = node->navigation_handle();
  base::WeakPtr<Navigator> self = weak_factory_.GetWeakPtr();

  // The new document replaces what the frame showed: the page attached into it, and the old
  // document's frames.
  page_contents_->DestroyInnerPagesAt(node->frame_tree_node_id());
  if (!self || node->navigation_handle() != navigation)
    return;
  // Each removal changes the list, so the last child is asked for anew instead of iterating.
  while (!node->children().empty())
    node->RemoveChild(node->children().back().get());
  if (!self)
    return;

  if (node->speculative_frame_host() == frame) {
    // Set before the swap, so observers of the change see an active host. The old host may be
    // null, and it is deleted only after they have seen it.
    frame->set_lifecycle_state(FrameHost::LifecycleState::kActive);
    std::unique_ptr<FrameHost> old_host = node->SwapInSpeculativeFrameHost();
    for (PageContentsObserver& observer : page_contents_->observers())
      observer.RenderFrameHostChanged(old_host.get(), frame);
    if (!self)
      return;
    if (old_host)
      DeleteFrameHost(std::move(old_host));
    if (!self)
      return;
  }

  // A sub-frame's first document is the one its parent's history gave it, when it gave one:
  // its own frames come from that entry too. A later document came from no entry, unless the
  // controller says so.
  if (!node->IsMainFrame() && frame->GetLastCommittedURL().is_valid())
    node->set_history_entry_id(0);
  // Has to follow the test above, which tells a first document from a later one by whether a URL
  // was already committed.
  frame->SetLastCommitted(url, navigation->document_origin().value_or(
                                   DocumentOriginFor(url, page_contents_->GetWebPreferences())));
  // An error page is not counted as loading, so it cannot hold the page busy. For a document the
  // flag stays up until OnDidFinishLoad or OnDidFailLoad, or until the load is stopped or the
  // process goes.
  node->set_is_loading_document(!navigation->IsErrorPage());
  if (node->IsMainFrame()) {
    page_contents_->ClearCrashed();
    // A new document: all that the page's view shows changes.
    if (WidgetHostView* view = page_contents_->GetMainWidgetHostView())
      view->DidNavigate();
    // What the document may do depends on its origin.
    page_contents_->NotifyPreferencesChanged();
    // What the old document let its capturers learn is not the new one's to give.
    page_contents_->SetCaptureHandleConfig({});
    const ResponseHead* head = navigation->GetResponseHeaders();
    // An error page has no response head; it is reported as HTML, and its entry gets status 0.
    page_contents_->SetContentsMimeType(head ? head->mime_type : "text/html");
    LoadCommittedDetails details;
    NavigationEntry* entry = page_contents_->GetController().CommitNavigation(
        url, navigation->GetPageTransition(), navigation->pending_entry_id(),
        navigation->should_replace_current_entry(), /*is_same_document=*/false,
        head ? head->http_status : 0, &details);
    navigation->MarkCommitted(entry);
    for (PageContentsObserver& observer : page_contents_->observers())
      observer.NavigationEntryCommitted(details);
    if (!self)
      return;
    page_contents_->StartHangMonitor();
  } else {
    navigation->MarkCommitted(nullptr);
    // False means an observer destroyed the navigator, so not even the finish can be reported.
    if (!CommitSubframeEntry(node, url, navigation->GetPageTransition(),
                             navigation->pending_entry_id(),
                             navigation->should_replace_current_entry()))
      return;
  }

  // Taken off the node before the observers run: one that starts a new load then finds the node
  // free, and this navigation is not finished a second time as aborted.
  std::unique_ptr<NavigationHandle> finished = node->TakeNavigation();
  for (PageContentsObserver& observer : page_contents_->observers())
    observer.DidFinishNavigation(finished.get());
  if (!self)
    return;
  finished.reset();
  UpdateLoadingState();
}

// Returns whether the navigator still exists, not whether an entry was made. When the controller
// records nothing, observers are not told and the result is true.
bool Navigator::CommitSubframeEntry(FrameTreeNode* node,
                                    const url::Url& url,
                                    uint32_t transition,
                                    int pending_entry_id,
                                    bool replace) {
  LoadCommittedDetails details;
  if (!page_contents_->GetController().CommitSubframeNavigation(
          node, url, transition, pending_entry_id, replace, &details)) {
    return true;
  }
  base::WeakPtr<Navigator> self = weak_factory_.GetWeakPtr();
  for (PageContentsObserver& observer : page_contents_->observers())
    observer.NavigationEntryCommitted(details);
  return !!self;
}

void Navigator::OnDocumentParsed(FrameHost* frame) {
  for (PageContentsObserver& observer : page_contents_->observers())
    observer.DOMContentLoaded(frame);
}

void Navigator::OnDidFinishLoad(FrameHost* frame, const url::Url& url) {
  // Cleared before the observers run, so they find the frame idle. The page's own loading state
  // changes after them, and only if no other frame is busy.
  if (FrameTreeNode* node = frame->frame_tree_node())
    node->set_is_loading_document(false);
  base::WeakPtr<Navigator> self = weak_factory_.GetWeakPtr();
  for (PageContentsObserver& observer : page_contents_->observers())
    observer.DidFinishLoad(frame, url);
  if (self)
    UpdateLoadingState();
}

void Navigator::OnDidFailLoad(FrameHost* frame, const url::Url& url, int net_error) {
  if (FrameTreeNode* node = frame->frame_tree_node())
    node->set_is_loading_document(false);
  base::WeakPtr<Navigator> self = weak_factory_.GetWeakPtr();
  for (PageContentsObserver& observer : page_contents_->observers())
    observer.DidFailLoad(frame, url, net_error);
  if (self)
    UpdateLoadingState();
}

// Reports a full start, commit and finish in one go. The handle lives on the stack, so observers
// may not keep it past their calls.
void Navigator::OnSameDocumentNavigation(FrameHost* frame, const url::Url& url, bool replace) {
  FrameTreeNode* node = frame->frame_tree_node();
  if (!node || !url.is_valid())
    return;
  // Same-document navigations happen inside the document; a cross-document one in progress goes
  // on beside it, so this handle is not the node's.
  NavigationHandle navigation(node, url, kPageTransitionLink, /*is_same_document=*/true,
                              /*is_renderer_initiated=*/true);
  navigation.set_initiator_frame_id(frame->GetGlobalId());
  base::WeakPtr<Navigator> self = weak_factory_.GetWeakPtr();
  for (PageContentsObserver& observer : page_contents_->observers())
    observer.DidStartNavigation(&navigation);
  if (!self)
    return;
  // The document has not changed, so its origin stays; only the URL moves.
  frame->SetLastCommitted(url, frame->GetLastCommittedOrigin());
  if (node->IsMainFrame()) {
    // Read before the commit, which can make another entry the last one. The document was not
    // fetched again, so its status carries over, with 200 when there is no earlier entry.
    NavigationEntry* previous = page_contents_->GetController().GetLastCommittedEntry();
    LoadCommittedDetails details;
    NavigationEntry* entry = page_contents_->GetController().CommitNavigation(
        url, kPageTransitionLink, 0, replace, /*is_same_document=*/true,
        previous ? previous->GetHttpStatusCode() : 200, &details);
    navigation.MarkCommitted(entry);
    for (PageContentsObserver& observer : page_contents_->observers())
      observer.NavigationEntryCommitted(details);
    if (!self)
      return;
  } else {
    navigation.MarkCommitted(nullptr);
    if (!CommitSubframeEntry(node, url, kPageTransitionManualSubframe, 0, replace))
      return;
  }
  for (PageContentsObserver& observer : page_contents_->observers())
    observer.DidFinishNavigation(&navigation);
}

void Navigator::OnBeginNavigation(FrameHost* frame,
                                  const url::Url& url,
                                  bool replace,
                                  bool user_gesture) {
  FrameTreeNode* node = frame->frame_tree_node();
  // A request from a host that has been swapped out comes from a document no longer shown, and is
  // ignored.
  if (!node || node->current_frame_host() != frame)
    return;
  BeginRendererNavigation(node, frame, url, replace, user_gesture);
}

// The parent counts as the initiator, so it is the parent's document that decides whether a file
// URL may load and whose origin goes with the request.
void Navigator::OnBeginChildNavigation(FrameHost* frame, const url::Url& url) {
  FrameTreeNode* node = frame->frame_tree_node();
  FrameHost* parent = frame->GetParent();
  if (!node || !parent || node->current_frame_host() != frame)
    return;
  BeginRendererNavigation(node, parent, url, /*replace=*/false, /*user_gesture=*/false);
}

void Navigator::OnNavigateWindow(FrameHost* initiator,
                                 FrameTreeNode* node,
                                 const url::Url& url,
                                 bool replace,
                                 bool user_gesture) {
  if (!initiator || !node->current_frame_host())
    return;
  BeginRendererNavigation(node, initiator, url, replace, user_gesture);
}

// Common path for loads that a page asks for. The initiator may be another frame than the target;
// its id goes with the parameters, so the checks in StartRequest judge the asker and not the
// target.
void Navigator::BeginRendererNavigation(FrameTreeNode* node,
                                        FrameHost* initiator,
                                        const url::Url& url,
                                        bool replace,
                                        bool user_gesture) {
  FrameHost* frame = node->current_frame_host();
  // A javascript: URL would run the asker's script in the target's document.
  if (!url.is_valid() || url.SchemeIs(url::kJavaScriptScheme)) {
    LOG(WARNING) << "a page asked to navigate to a URL that cannot be loaded";
    return;
  }
  LoadURLParams params(url);
  params.is_renderer_initiated = true;
  params.should_replace_current_entry = replace;
  params.has_user_gesture = user_gesture;
  params.initiator_frame_id = initiator->GetGlobalId();
  params.frame_tree_node_id = node->frame_tree_node_id();
  // A sub-frame's first document counts as loaded by the page itself; once it has a committed URL,
  // later loads count as navigations of their own.
  params.transition_type = node->IsMainFrame()                       ? kPageTransitionLink
                           : frame->GetLastCommittedURL().is_valid() ? kPageTransitionManualSubframe
                                                                     : kPageTransitionAutoSubframe;
  if (node->IsMainFrame()) {
    // Through the controller, for the pending entry.
    page_contents_->GetController().LoadURLWithParams(params);
    return;
  }
  Navigate(node, params, 0);
}

// Adds the node and its host for a frame that the parent's renderer is making, and returns the
// routing id, or -1 if the parent is no longer current or the navigator went. The host starts out
// active in the parent's process, with no speculative stage.
int Navigator::OnCreateChildFrame(FrameHost* parent,
                                  const std::string& name,
                                  url::Url* history_url,
                                  bool fenced) {
  FrameTreeNode* parent_node = parent->frame_tree_node();
  if (!parent_node || parent_node->current_frame_host() != parent)
    return -1;
  FrameTreeNode* child = parent_node->AddChild(name);
  child->set_is_fenced_frame_root(fenced);
  const url::Url restored = page_contents_->GetController().GetHistoryURLForNewSubframe(child);
  // The parent's entry id is taken over only when history supplied a URL; 0 means that the frame
  // came from no entry.
  child->set_history_entry_id(restored.is_valid() ? parent_node->history_entry_id() : 0);
  if (history_url)
    *history_url = restored;
  RenderProcessHost* process = parent->GetProcess();
  auto host = std::make_unique<FrameHost>(child, process, process->GetNextRoutingID(),
                                          FrameHost::LifecycleState::kActive);
  FrameHost* child_host = host.get();
  child_host->set_render_frame_created(true);
  child->SetCurrentFrameHost(std::move(host));
  // Read now, as an observer may remove the frame before the value is returned.
  const int routing_id = child_host->GetRoutingID();
  base::WeakPtr<Navigator> self = weak_factory_.GetWeakPtr();
  for (PageContentsObserver& observer : page_contents_->observers())
    observer.RenderFrameHostChanged(nullptr, child_host);
  if (!self)
    return -1;
  OnFrameCreated(child_host);
  return routing_id;
}

// Ignores main frames and hosts no longer current. The node goes, and a navigation still in it
// would have kept the page busy, so the loading state is worked out again.
void Navigator::OnFrameDetached(FrameHost* frame) {
  FrameTreeNode* node = frame->frame_tree_node();
  if (!node || node->IsMainFrame() || node->current_frame_host() != frame)
    return;
  // The renderer removed the frame itself: nothing to tell it.
  frame->set_render_frame_created(false);
  node->parent()->RemoveChild(node);
  UpdateLoadingState();
}

// Cleans up after a dead process in steps: fail the navigations headed there, remove the main
// frame's children, mark the remaining frames dead, then clear the loading flags. The nodes that
// stay can be navigated again.
void Navigator::OnRenderProcessGone(RenderProcessHost* process) {
  base::WeakPtr<Navigator> self = weak_factory_.GetWeakPtr();
  // Gathered first and finished afterwards, because finishing calls observers, which may change
  // the tree during the walk.
  std::vector<FrameTreeNode*> failed;
  page_contents_->GetRootNode()->ForEachNode(base::BindRepeating(
      [](RenderProcessHost* process, std::vector<FrameTreeNode*>* failed, FrameTreeNode* node) {
        FrameHost* target =
            node->navigation_handle() ? node->navigation_handle()->GetFrameHost() : nullptr;
        if (target && target->GetProcess() == process)
          failed->push_back(node);
      },
      process, &failed));
  // Navigations that were to commit there fail; the nodes stay.
  for (FrameTreeNode* node : failed) {
    if (!self || !page_contents_->FindNode(node->frame_tree_node_id()))
      continue;
    FinishWithoutCommit(node, net::ERR_FAILED);
  }
  if (!self)
    return;
  // The frames of the process are no longer live; the main frame's children went with it.
  FrameTreeNode* root = page_contents_->GetRootNode();
  FrameHost* main = root->current_frame_host();
  if (main && main->GetProcess() == process) {
    while (!root->children().empty())
      root->RemoveChild(root->children().back().get());
    if (!self)
      return;
  }
  std::vector<FrameHost*> gone;
  page_contents_->ForEachFrameHost(base::BindRepeating(
      [](RenderProcessHost* process, std::vector<FrameHost*>* gone, FrameHost* host) {
        if (host->GetProcess() == process && host->IsRenderFrameLive())
          gone->push_back(host);
      },
      process, &gone));
  for (FrameHost* host : gone) {
    // Cleared before the observers run. DeleteFrameHost reports only live hosts, so a later
    // deletion does not announce this frame's end again.
    host->set_render_frame_live(false);
    host->set_render_frame_created(false);
    for (PageContentsObserver& observer : page_contents_->observers())
      observer.RenderFrameDeleted(host);
    if (!self)
      return;
  }
  // A dead renderer sends no more finish or failure messages, so without this the page would stay
  // loading.
  page_contents_->GetRootNode()->ForEachNode(base::BindRepeating(
      [](RenderProcessHost* process, FrameTreeNode* node) {
        if (node->current_frame_host() && node->current_frame_host()->GetProcess() == process)
          node->set_is_loading_document(false);
      },
      process));
  UpdateLoadingState();
}

// Gathers node ids, not pointers, since finishing one navigation can remove other nodes. Loading
// flags are cleared for all nodes, including those whose document had committed and was still
// loading.
void Navigator::StopAll() {
  std::vector<int> navigating;
  page_contents_->GetRootNode()->ForEachNode(base::BindRepeating(
      [](std::vector<int>* navigating, FrameTreeNode* node) {
        if (node->navigation_handle())
          navigating->push_back(node->frame_tree_node_id());
        node->set_is_loading_document(false);
      },
      &navigating));
  base::WeakPtr<Navigator> self = weak_factory_.GetWeakPtr();
  for (int node_id : navigating) {
    if (!self)
      return;
    if (FrameTreeNode* node = page_contents_->FindNode(node_id))
      FinishWithoutCommit(node, net::ERR_ABORTED);
  }
  // Needed for a page with no navigation but a document still loading, where the loop above had
  // nothing to finish.
  if (self)
    UpdateLoadingState();
}

// Counts a navigation with neither a response head nor an error, so one held by a start throttle
// or following a redirect is waiting too.
bool Navigator::HasNavigationWaitingForResponse() const {
  bool waiting = false;
  page_contents_->GetRootNode()->ForEachNode(base::BindRepeating(
      [](bool* waiting, FrameTreeNode* node) {
        NavigationHandle* navigation = node->navigation_handle();
        if (navigation && !navigation->GetResponseHeaders() && navigation->GetNetErrorCode() == 0)
          *waiting = true;
      },
      &waiting));
  return waiting;
}

// Ends a navigation that leaves the old document in place. Observers run inside DropNavigation and
// may remove the node, so its id is read beforehand and used to find it again.
void Navigator::FinishWithoutCommit(FrameTreeNode* node, int net_error) {
  const int node_id = node->frame_tree_node_id();
  base::WeakPtr<Navigator> self = weak_factory_.GetWeakPtr();
  DropNavigation(node, net_error);
  if (!self)
    return;
  // An observer may have started another navigation of the frame: the renderer waits for that.
  FrameTreeNode* still_there = page_contents_->FindNode(node_id);
  if (!still_there || still_there->navigation_handle())
    return;
  FrameHost* current = still_there->current_frame_host();
  if (current && current->IsRenderFrameLive() && current->GetProcess()->renderer())
    current->GetProcess()->renderer()->NavigationEndedWithoutCommit(current->GetRoutingID());
}

// Takes the handle off the node first, so a call for a node without a navigation, or a nested one
// for the same node, returns at once.
void Navigator::DropNavigation(FrameTreeNode* node, int net_error) {
  std::unique_ptr<NavigationHandle> navigation = node->TakeNavigation();
  if (!navigation)
    return;
  // An earlier error wins: a missing file whose failure is then cancelled finishes with -6, its
  // load error, and not with the cancel's -3.
  if (navigation->GetNetErrorCode() == net::OK)
    navigation->set_net_error(net_error);
  if (std::unique_ptr<FrameHost> speculative = node->TakeSpeculativeFrameHost())
    DeleteFrameHost(std::move(speculative));
  // Limited to the main frame, so that the end of a sub-frame's load does not discard the page's
  // pending entry.
  if (node->IsMainFrame())
    page_contents_->GetController().DiscardNonCommittedEntries();
  base::WeakPtr<Navigator> self = weak_factory_.GetWeakPtr();
  for (PageContentsObserver& observer : page_contents_->observers())
    observer.DidFinishNavigation(navigation.get());
  if (self)
    UpdateLoadingState();
}

// Expects a host already taken off its node, since the search below must not find it. Frame
// observers are told while the host still exists, view observers after it is gone.
void Navigator::DeleteFrameHost(std::unique_ptr<FrameHost> host) {
  RenderProcessHost* process = host->GetProcess();
  // Kept because the host is destroyed before the process id is needed; -1 stands for no process.
  const int process_id = process ? process->GetID() : -1;
  const bool was_live = host->IsRenderFrameLive();
  base::WeakPtr<Navigator> self = weak_factory_.GetWeakPtr();
  if (was_live) {
    for (PageContentsObserver& observer : page_contents_->observers())
      observer.RenderFrameDeleted(host.get());
    if (!self)
      return;
  }
  host.reset();
  // The page's view in that process went with its last frame there.
  bool page_still_there = false;
  // If the old host was in process 4 and the new one is in 7, no frame is left in 4 and the view
  // there is reported deleted. If another frame of the page is still in 4, nothing is reported.
  page_contents_->ForEachFrameHost(base::BindRepeating(
      [](int process_id, bool* there, FrameHost* frame) {
        if (frame->GetGlobalId().process_id == process_id)
          *there = true;
      },
      process_id, &page_still_there));
  if (was_live && !page_still_there) {
    for (PageContentsObserver& observer : page_contents_->observers())
      observer.RenderViewDeleted(process_id);
  }
}

// A frame is busy from the start of its navigation until its document has loaded. The two tests
// cover the time before and after the commit.
bool Navigator::AnyFrameBusy() const {
  bool busy = false;
  page_contents_->GetRootNode()->ForEachNode(base::BindRepeating(
      [](bool* busy, FrameTreeNode* node) {
        if (node->navigation_handle() || node->is_loading_document())
          *busy = true;
      },
      &busy));
  return busy;
}

void Navigator::UpdateLoadingState() {
  // Only ever lowers the flag, which Navigate raises, and does so once: calls on a page already
  // idle do nothing.
  if (page_contents_->IsLoading() && !AnyFrameBusy())
    page_contents_->SetIsLoading(false);
}

}  // namespace content
