// NavigationController: a page's session history: its committed entries, the index of the one
// shown, and the pending entry of a navigation in progress; and the operations that navigate
// through it (load, back, forward, go to an offset or index, reload, stop).
//
// Main-frame navigations that commit a new document add an entry after the current one (dropping
// the forward entries) or replace the current one; a navigation the controller started for an
// existing entry (back, forward, reload) commits into that entry.
//
// Sub-frames: each entry keeps the document of every sub-frame, by the frame's unique name. A
// sub-frame's first document (and a navigation that replaces) updates the current entry; a later
// one the user or the page asked for adds an entry, a copy of the current one with the frame's
// new document. Going to an entry of the same main document navigates only the sub-frames whose
// document differs; going to one of another main document (or reloading) loads that document,
// and the frames it makes load the documents the entry keeps for them.
//
// Ownership: owned by its page contents. Threading: UI thread.
#ifndef ENGINE_CONTENT_NAVIGATION_CONTROLLER_H_
#define ENGINE_CONTENT_NAVIGATION_CONTROLLER_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/frame_host.h"
#include "engine/content/navigation_entry.h"
#include "engine/content/page_contents_observer.h"
#include "engine/content/page_transition.h"
#include "engine/url/url.h"

namespace content {

class FrameTreeNode;
class PageContents;

enum class ReloadType {
  kNone = 0,
  kNormal = 1,
  kBypassingCache = 2,
};

// How a page identifies itself to the sites it loads.
enum class UserAgentOverrideOption { kInherit = 0, kFalse = 1, kTrue = 2 };

struct LoadURLParams {
  explicit LoadURLParams(url::Url url) : url(std::move(url)) {}

  url::Url url;
  Referrer referrer;
  uint32_t transition_type = kPageTransitionLink;
  // "Name: value" lines joined by "\r\n".
  std::string extra_headers;
  // Non-empty: the load is a POST with this body.
  std::string post_data;
  // For a data: URL: the URL its document takes as its base and shows in history.
  url::Url base_url_for_data_url;
  UserAgentOverrideOption override_user_agent = UserAgentOverrideOption::kInherit;
  bool should_replace_current_entry = false;
  // The frame to navigate; -1: the main frame.
  int frame_tree_node_id = -1;
  bool is_renderer_initiated = false;
  // The frame whose document asked for the navigation (a renderer-initiated one); known to the
  // navigation from its start, before any observer, throttle or request sees it.
  std::optional<GlobalFrameId> initiator_frame_id;
  // The navigation was asked for while the user's input was being handled (a renderer-initiated
  // one: inside the page's user activation).
  bool has_user_gesture = false;
};

class NavigationController {
 public:
  explicit NavigationController(PageContents* page_contents);
  NavigationController(const NavigationController&) = delete;
  NavigationController& operator=(const NavigationController&) = delete;
  ~NavigationController();

  PageContents* page_contents() const { return page_contents_; }

  // Starts a navigation. An invalid URL navigates nowhere (false).
  bool LoadURLWithParams(const LoadURLParams& params);
  bool LoadURL(const url::Url& url);

  int GetEntryCount() const { return static_cast<int>(entries_.size()); }
  // -1 while nothing has committed.
  int GetLastCommittedEntryIndex() const { return last_committed_index_; }
  int GetCurrentEntryIndex() const;
  NavigationEntry* GetEntryAtIndex(int index) const;
  NavigationEntry* GetEntryAtOffset(int offset) const;
  NavigationEntry* GetLastCommittedEntry() const;
  // The pending entry while a navigation is in progress, else null.
  NavigationEntry* GetPendingEntry() const { return pending_entry_; }
  int GetPendingEntryIndex() const { return pending_entry_index_; }
  // The pending entry when there is one, else the last committed entry.
  NavigationEntry* GetVisibleEntry() const;
  NavigationEntry* GetEntryWithUniqueID(int unique_id) const;
  int GetIndexOfEntry(const NavigationEntry* entry) const;

  bool CanGoBack() const { return CanGoToOffset(-1); }
  bool CanGoForward() const { return CanGoToOffset(1); }
  bool CanGoToOffset(int offset) const;
  void GoBack() { GoToOffset(-1); }
  void GoForward() { GoToOffset(1); }
  void GoToOffset(int offset);
  void GoToIndex(int index);
  // Reloads the shown entry; with `check_for_repost`, an entry with POST data is not reloaded
  // (NeedsReloadConfirmation() answers true afterwards, until the next navigation).
  void Reload(ReloadType reload_type, bool check_for_repost);
  bool NeedsReloadConfirmation() const { return needs_reload_confirmation_; }
  ReloadType pending_reload() const { return pending_reload_; }

  // Drops the pending entry (the navigation itself goes on unless stopped).
  void DiscardNonCommittedEntries();
  // Drops every entry but the last committed one.
  bool CanPruneAllButLastCommitted() const;
  void PruneAllButLastCommitted();

  // The navigator's reports.

  // The entry a navigation commits into: the pending entry for the controller's own
  // navigations; for others a new entry. Fills `details`.
  NavigationEntry* CommitNavigation(const url::Url& url,
                                    uint32_t transition,
                                    int pending_entry_id,
                                    bool replace,
                                    bool is_same_document,
                                    int http_status,
                                    LoadCommittedDetails* details);
  // A sub-frame's commit (see above): the entry it committed into when it added one or went to
  // one (then `details` is filled), null when it updated the current entry.
  NavigationEntry* CommitSubframeNavigation(FrameTreeNode* node,
                                            const url::Url& url,
                                            uint32_t transition,
                                            int pending_entry_id,
                                            bool replace,
                                            LoadCommittedDetails* details);
  // The pending entry: a new one (`index` -1), or the existing entry at `index`.
  void SetPendingEntry(std::unique_ptr<NavigationEntry> new_entry, int index);

  // The document session history keeps for `child`, a new sub-frame of a document that came
  // from history (FrameTreeNode::history_entry_id()); invalid when it keeps none, and the child
  // loads its own src.
  url::Url GetHistoryURLForNewSubframe(const FrameTreeNode* child) const;

 private:
  // Navigates the sub-frames whose document differs in `entry`, when it has the current main
  // document; false when the main frame must go instead.
  bool NavigateSubframesTo(NavigationEntry* entry);

  PageContents* const page_contents_;
  std::vector<std::unique_ptr<NavigationEntry>> entries_;
  int last_committed_index_ = -1;
  // Points at `new_pending_entry_` or into `entries_`.
  NavigationEntry* pending_entry_ = nullptr;
  std::unique_ptr<NavigationEntry> new_pending_entry_;
  // The index of the existing entry the pending navigation goes to; -1 for a new entry.
  int pending_entry_index_ = -1;
  ReloadType pending_reload_ = ReloadType::kNone;
  bool needs_reload_confirmation_ = false;
};

}  // namespace content

#endif  // ENGINE_CONTENT_NAVIGATION_CONTROLLER_H_
