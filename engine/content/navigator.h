// Navigator: runs the navigations of one page's frames: the request through the context's loader
// factories (redirects included), the choice of the frame host and process that will show the
// response, the commit in the renderer, and the renderer's reports on the committed document
// (parsed, loaded, failed). Page observers hear each step (page_contents_observer.h has the
// order).
//
// A navigation fails before its request starts, as a failed load does (its error page commits),
// when its URL is longer than url::kMaxURLChars (net::ERR_INVALID_URL; the error page commits at
// about:blank), and when it goes to a file: URL that its initiator may not load
// (net::ERR_ACCESS_DENIED, with a console message in the initiator's frame): a navigation the
// page started (its frames, its top frame, its popups) from a document that is no file, or any
// navigation that a server redirected to a file.
//
// A response that says it is an attachment (Content-Disposition) is no document: the navigation
// ends without a commit (net::ERR_ABORTED) and the response becomes a download of the page's
// browser context (DownloadManager::DownloadResponse), whose delegate decides where it goes.
//
// Ownership: owned by its page contents. Threading: UI thread.
#ifndef ENGINE_CONTENT_NAVIGATOR_H_
#define ENGINE_CONTENT_NAVIGATOR_H_

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/weak_ptr.h"
#include "engine/content/navigation_controller.h"
#include "engine/content/navigation_throttle_runner.h"
#include "engine/content/renderer_interfaces.h"
#include "engine/content/url_loader_factory.h"
#include "engine/net/net_errors.h"

namespace content {

// What the console of a page says when it asked for a file: URL that it may not load, before the
// URL: a page that is no file itself may not load files, nor may a server redirect to one.
inline constexpr char kLocalResourceNotAllowedMessage[] = "Not allowed to load local resource: ";

class FrameHost;
class FrameTreeNode;
class NavigationHandle;
class PageContents;
class RenderProcessHost;

class Navigator {
 public:
  explicit Navigator(PageContents* page_contents);
  Navigator(const Navigator&) = delete;
  Navigator& operator=(const Navigator&) = delete;
  ~Navigator();

  // Starts a navigation of `node`, ending one in progress there (it finishes as aborted).
  // `pending_entry_id` names the controller's entry for the navigation (0: none).
  void Navigate(FrameTreeNode* node, const LoadURLParams& params, int pending_entry_id);
  // Ends every navigation in progress (as aborted).
  void StopAll();
  bool HasNavigationWaitingForResponse() const;

  // The renderer's reports, routed by the frame's process host.
  void OnFrameCreated(FrameHost* frame);
  void OnDidCommit(FrameHost* frame, int64_t navigation_id, const url::Url& url);
  void OnDocumentParsed(FrameHost* frame);
  void OnDidFinishLoad(FrameHost* frame, const url::Url& url);
  void OnDidFailLoad(FrameHost* frame, const url::Url& url, int net_error);
  void OnSameDocumentNavigation(FrameHost* frame, const url::Url& url, bool replace);
  void OnBeginNavigation(FrameHost* frame, const url::Url& url, bool replace, bool user_gesture);
  // The document of `frame`'s parent asks to load `url` in `frame`; the parent is the initiator.
  void OnBeginChildNavigation(FrameHost* frame, const url::Url& url);
  // `initiator`, a frame of another page of the group (or of this page), set the location of
  // `node`'s window: a navigation of `node` as its own document would ask for it.
  void OnNavigateWindow(FrameHost* initiator,
                        FrameTreeNode* node,
                        const url::Url& url,
                        bool replace,
                        bool user_gesture);
  // Makes the node and host of a new <iframe> (or, `fenced`, <fencedframe>) of `parent`; the
  // child's routing id, or -1. When the parent's document came from session history,
  // `history_url` (if given) is the document the entry keeps for the child, which it loads
  // instead of its src; else it is left invalid.
  int OnCreateChildFrame(FrameHost* parent,
                         const std::string& name,
                         url::Url* history_url = nullptr,
                         bool fenced = false);
  void OnFrameDetached(FrameHost* frame);
  // The renderer of `process` ended: its frames of this page are no longer live, and navigations
  // that were to commit there fail.
  void OnRenderProcessGone(RenderProcessHost* process);

 private:
  // A navigation of `node` that a page's script asked for, from `initiator`'s document.
  void BeginRendererNavigation(FrameTreeNode* node,
                               FrameHost* initiator,
                               const url::Url& url,
                               bool replace,
                               bool user_gesture);
  // A sub-frame's commit in the page's history; announces an entry it added or went to. False
  // when an observer deleted the navigator.
  bool CommitSubframeEntry(FrameTreeNode* node,
                           const url::Url& url,
                           uint32_t transition,
                           int pending_entry_id,
                           bool replace);
  // The navigation's throttles for `event`; `proceed` runs when they all proceed, else the
  // navigation ends with the first refusal's error.
  void RunThrottles(int64_t navigation_id,
                    FrameTreeNode* node,
                    NavigationThrottleRunner::Event event,
                    base::OnceClosure proceed);
  void OnThrottlesDone(int64_t navigation_id,
                       int node_id,
                       base::OnceClosure proceed,
                       NavigationThrottle::ThrottleCheckResult result);
  // These find the node and its navigation again: a throttle that deferred may answer after
  // either went.
  void StartRequest(int64_t navigation_id, int node_id);
  void FollowRedirect(int64_t navigation_id, int node_id);
  void PickHostAndCommitById(int64_t navigation_id, int node_id);
  void OnResponse(int64_t navigation_id, int node_id, URLLoaderResult result);
  // Chooses the host (a new speculative one for another site), then commits when it is live.
  void PickHostAndCommit(FrameTreeNode* node);
  void CommitIn(FrameTreeNode* node, FrameHost* host);
  // Ends the node's navigation without a commit, and tells its frame's renderer that no document
  // comes (a sub-frame's parent would otherwise wait for its load forever).
  void FinishWithoutCommit(FrameTreeNode* node, int net_error);
  // Ends the node's navigation without a commit, for a new one that replaces it: the frame's
  // renderer waits on, for the new one.
  void DropNavigation(FrameTreeNode* node, int net_error);
  // The navigation's URL has a scheme of the platform's: the browser client may hand it over.
  void HandOverToExternalProtocol(FrameTreeNode* node);
  void DeleteFrameHost(std::unique_ptr<FrameHost> host);
  // Ends loading once no frame navigates or loads.
  void UpdateLoadingState();
  bool AnyFrameBusy() const;

  PageContents* const page_contents_;
  base::WeakPtrFactory<Navigator> weak_factory_{this};
};

}  // namespace content

#endif  // ENGINE_CONTENT_NAVIGATOR_H_
