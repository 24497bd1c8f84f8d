// PageContentsObserver: follows one page contents (at most one at a time) and hears what happens
// to it. Observing stops by itself when the page is destroyed, and when the observer is
// destroyed.
//
// The notifications of one main-frame navigation that commits a new document come in this
// order:
//   DidStartLoading
//   DidStartNavigation
//   DidRedirectNavigation            once per redirect
//   RenderFrameCreated               for a new process's frame (a cross-site navigation)
//   RenderViewReady                  when that frame is the main frame's
//   ReadyToCommitNavigation
//   RenderFrameHostChanged           when the node moved to a new host; then RenderFrameDeleted
//                                    of the old host (and RenderViewDeleted when the page left
//                                    its process)
//   NavigationEntryCommitted         main frames; not for same-document navigations to no entry
//   DidFinishNavigation
//   TitleWasSet                      as the document sets its title
//   DOMContentLoaded
//   DidFinishLoad                    per frame, children before their parent
//   DidStopLoading
// A navigation that fails before a response goes from DidStartNavigation to
// DidFinishNavigation with an error page committed (IsErrorPage, GetNetErrorCode). A
// same-document navigation is DidStartNavigation then DidFinishNavigation (IsSameDocument).
//
// Ownership: the observer does not own the page contents. Threading: UI thread. An observer may
// stop observing, or destroy itself, inside any notification.
#ifndef ENGINE_CONTENT_PAGE_CONTENTS_OBSERVER_H_
#define ENGINE_CONTENT_PAGE_CONTENTS_OBSERVER_H_

#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/content/child_process_termination_info.h"
#include "engine/url/url.h"

namespace content {

class FrameHost;
class NavigationEntry;
class NavigationHandle;
class PageContents;
class RenderProcessHost;

// What NavigationEntryCommitted reports.
struct LoadCommittedDetails {
  NavigationEntry* entry = nullptr;
  // The index the entry went in at.
  int entry_index = -1;
  bool is_main_frame = true;
  bool is_same_document = false;
  // The entry took the place of the one shown before instead of being added after it.
  bool did_replace_entry = false;
  url::Url previous_url;
};

// A page's favicon candidates, as its document declares them.
struct FaviconURL {
  enum class IconType { kInvalid = 0, kFavicon = 1, kTouchIcon = 2, kTouchPrecomposedIcon = 4 };
  url::Url icon_url;
  IconType icon_type = IconType::kFavicon;
};

class PageContentsObserver {
 public:
  PageContentsObserver(const PageContentsObserver&) = delete;
  PageContentsObserver& operator=(const PageContentsObserver&) = delete;

  // The page contents observed, or null.
  PageContents* page_contents() const { return page_contents_; }

  // Follows `page_contents` instead of the one followed until now; null stops observing.
  void Observe(PageContents* page_contents);

  // Frames.

  // The renderer made the frame of `frame_host` (it is live).
  virtual void RenderFrameCreated(FrameHost* frame_host) {}
  // The main frame's renderer can draw: its new frame is live (after RenderFrameCreated).
  virtual void RenderViewReady() {}
  // The frame of `frame_host` went from its renderer (deleted, or its process ended).
  virtual void RenderFrameDeleted(FrameHost* frame_host) {}
  // A node's current host changed; `old_host` is null for the node's first host and is deleted
  // right after the call.
  virtual void RenderFrameHostChanged(FrameHost* old_host, FrameHost* new_host) {}
  // A frame tree node (and with it its subtree) was deleted.
  virtual void FrameDeleted(int frame_tree_node_id) {}
  // The page's view in `process_id`'s renderer went: the page left that process, or the process
  // ended.
  virtual void RenderViewDeleted(int process_id) {}
  // The renderer of the primary main frame ended.
  virtual void PrimaryMainFrameRenderProcessGone(TerminationStatus status) {}

  // Navigations and loads.

  virtual void DidStartNavigation(NavigationHandle* navigation_handle) {}
  virtual void DidRedirectNavigation(NavigationHandle* navigation_handle) {}
  virtual void ReadyToCommitNavigation(NavigationHandle* navigation_handle) {}
  virtual void DidFinishNavigation(NavigationHandle* navigation_handle) {}
  virtual void NavigationEntryCommitted(const LoadCommittedDetails& details) {}
  // The page started loading, or finished loading every frame.
  virtual void DidStartLoading() {}
  virtual void DidStopLoading() {}
  // The document of `frame_host` was parsed and its scripts ran.
  virtual void DOMContentLoaded(FrameHost* frame_host) {}
  virtual void DidFinishLoad(FrameHost* frame_host, const url::Url& validated_url) {}
  virtual void DidFailLoad(FrameHost* frame_host, const url::Url& validated_url, int error_code) {}
  // An entry's title changed (null: the page's title changed without an entry).
  virtual void TitleWasSet(NavigationEntry* entry) {}
  virtual void DidUpdateFaviconURL(FrameHost* frame_host,
                                   const std::vector<FaviconURL>& candidates) {}
  // The page is in full screen at the request of `frame_host`'s document.
  virtual void DidAcquireFullscreen(FrameHost* frame_host) {}
  // The colour the main document reports it is drawn on changed (GetBackgroundColor()).
  virtual void OnBackgroundColorChanged() {}

  // Renderer responsiveness (the page's hang monitor).

  virtual void OnRendererUnresponsive(RenderProcessHost* process) {}
  virtual void OnRendererResponsive(RenderProcessHost* process) {}

  // Closing.

  // The page's beforeunload answer was "stay" and closing stopped.
  virtual void BeforeUnloadDialogCancelled() {}

  // Visibility and focus.

  virtual void OnVisibilityChanged(bool hidden) {}
  // The page's own widget took, or lost, the input focus.
  virtual void OnPageContentsFocused() {}
  virtual void OnPageContentsLostFocus() {}

  // Media and what the page shows of itself (reported by the page's media layer and renderer).

  // The page started (`audible`) or stopped making sound.
  virtual void OnAudioStateChanged(bool audible) {}
  // A media element of the page started, or stopped, playing.
  virtual void MediaStartedPlaying() {}
  virtual void MediaStoppedPlaying() {}
  // The theme colour of the page's document changed; PageContents::GetThemeColor() has it.
  virtual void DidChangeThemeColor() {}
  // A plug-in process that served the page went away abnormally.
  virtual void PluginCrashed(const base::FilePath& plugin_path, int plugin_pid) {}

  // The observed page contents is being destroyed; page_contents() still answers it during the
  // call and is null afterwards.
  virtual void PageContentsDestroyed() {}

 protected:
  // Observes nothing, or `page_contents`.
  explicit PageContentsObserver(PageContents* page_contents = nullptr);
  virtual ~PageContentsObserver();

 private:
  PageContents* page_contents_ = nullptr;
};

}  // namespace content

#endif  // ENGINE_CONTENT_PAGE_CONTENTS_OBSERVER_H_
