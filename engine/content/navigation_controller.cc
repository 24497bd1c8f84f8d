/*
 * Keeps a page's session history: the list of committed entries, the index of the current one, and
 * at most one pending entry. Loads, history moves and reloads set the pending entry where the main
 * frame is concerned and hand the navigator an entry ID; the commit methods take that ID back and
 * use it to choose between moving to an existing entry, updating one and adding one. A pending
 * entry is either new, owned by new_pending_entry_ outside the list, or an existing one in
 * entries_, named by pending_entry_index_. A new main-frame commit clears the pending state and,
 * unless it replaces an entry, drops the forward entries.
 */
#include "engine/content/navigation_controller.h"

#include <set>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/navigator.h"
#include "engine/content/page_contents.h"

namespace content {

NavigationController::NavigationController(PageContents* page_contents)
    : page_contents_(page_contents) {}

NavigationController::~NavigationController() = default;

bool NavigationController::LoadURL(const url::Url& url) {
  return LoadURLWithParams(LoadURLParams(url));
}

// True means that the navigation was handed to the navigator, not that it will commit. An invalid
// URL or an unknown frame returns false before any state changes.
bool NavigationController::LoadURLWithParams(const LoadURLParams& params) {
  if (!params.url.is_valid())
    return false;
  // A negative frame id stands for the main frame, as does the root node's own id.
  const bool main_frame =
      params.frame_tree_node_id < 0 ||
      params.frame_tree_node_id == page_contents_->GetRootNode()->frame_tree_node_id();
  FrameTreeNode* node = main_frame ? page_contents_->GetRootNode()
                                   : page_contents_->FindNode(params.frame_tree_node_id);
  if (!node)
    return false;
  needs_reload_confirmation_ = false;
  // Stays 0 for a sub-frame load: no pending entry is made, and CommitSubframeNavigation reads 0
  // as a navigation that does not go to a history entry.
  int pending_entry_id = 0;
  if (main_frame) {
    auto entry = std::make_unique<NavigationEntry>();
    // With a valid base URL, the entry shows the base while the original request URL keeps the
    // data: URL, which is what GoToIndex and Reload load again.
    const bool data_with_base =
        params.url.SchemeIs(url::kDataScheme) && params.base_url_for_data_url.is_valid();
    entry->SetURL(data_with_base ? params.base_url_for_data_url : params.url);
    entry->SetOriginalRequestURL(params.url);
    entry->SetReferrer(params.referrer);
    entry->SetTransitionType(params.transition_type);
    entry->SetPostData(params.post_data);
    entry->SetExtraHeaders(params.extra_headers);
    pending_entry_id = entry->GetUniqueID();
    pending_reload_ = ReloadType::kNone;
    // Set before Navigate, so that the commit can find the entry by the ID passed along.
    SetPendingEntry(std::move(entry), -1);
  }
  page_contents_->navigator().Navigate(node, params, pending_entry_id);
  return true;
}

// A pending history move counts as the current position, so repeated moves add up: with entry 2
// committed and a move to 1 pending, GoToOffset(-1) goes to 0. A new pending entry has no index,
// and the last committed one counts.
int NavigationController::GetCurrentEntryIndex() const {
  return pending_entry_index_ >= 0 ? pending_entry_index_ : last_committed_index_;
}

// Null for any index outside the list; callers pass -1 for "none" and rely on this.
NavigationEntry* NavigationController::GetEntryAtIndex(int index) const {
  if (index < 0 || index >= GetEntryCount())
    return nullptr;
  return entries_[static_cast<size_t>(index)].get();
}

NavigationEntry* NavigationController::GetEntryAtOffset(int offset) const {
  return GetEntryAtIndex(GetCurrentEntryIndex() + offset);
}

NavigationEntry* NavigationController::GetLastCommittedEntry() const {
  return GetEntryAtIndex(last_committed_index_);
}

NavigationEntry* NavigationController::GetVisibleEntry() const {
  return pending_entry_ ? pending_entry_ : GetLastCommittedEntry();
}

// Also finds the new pending entry, which is not in entries_ and for which GetIndexOfEntry returns
// -1.
NavigationEntry* NavigationController::GetEntryWithUniqueID(int unique_id) const {
  for (const auto& entry : entries_) {
    if (entry->GetUniqueID() == unique_id)
      return entry.get();
  }
  if (new_pending_entry_ && new_pending_entry_->GetUniqueID() == unique_id)
    return new_pending_entry_.get();
  return nullptr;
}

int NavigationController::GetIndexOfEntry(const NavigationEntry* entry) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].get() == entry)
      return static_cast<int>(i);
  }
  return -1;
}

// Offset 0 is refused, as it is no move. With three entries and the current index 0, only 1 and 2
// are accepted.
bool NavigationController::CanGoToOffset(int offset) const {
  const int index = GetCurrentEntryIndex() + offset;
  return offset != 0 && index >= 0 && index < GetEntryCount();
}

void NavigationController::GoToOffset(int offset) {
  if (CanGoToOffset(offset))
    GoToIndex(GetCurrentEntryIndex() + offset);
}

void NavigationController::GoToIndex(int index) {
  NavigationEntry* entry = GetEntryAtIndex(index);
  if (!entry)
    return;
  needs_reload_confirmation_ = false;
  pending_reload_ = ReloadType::kNone;
  // The qualifier is added to the entry's own transition with a bitwise or, so the bits already
  // there are kept.
  entry->SetTransitionType(entry->GetTransitionType() | kPageTransitionForwardBack);
  SetPendingEntry(nullptr, index);
  // When only sub-frames differ, they are navigated and the main document stays loaded. Otherwise
  // the main frame loads the entry.
  if (NavigateSubframesTo(entry))
    return;
  // The URL first requested is preferred to the one that committed, so a redirected load goes
  // through its redirects again.
  LoadURLParams params(entry->GetOriginalRequestURL().is_valid() ? entry->GetOriginalRequestURL()
                                                                 : entry->GetURL());
  params.referrer = entry->GetReferrer();
  params.transition_type = entry->GetTransitionType();
  params.post_data = entry->GetPostData();
  params.extra_headers = entry->GetExtraHeaders();
  page_contents_->navigator().Navigate(page_contents_->GetRootNode(), params, entry->GetUniqueID());
}

// Applies only between two entries of one document with the same URL. Returns false with nothing
// started when the main frame has to load instead, which includes a move to the entry already
// committed.
bool NavigationController::NavigateSubframesTo(NavigationEntry* entry) {
  NavigationEntry* current = GetLastCommittedEntry();
  if (!current || current == entry || current->document_sequence() != entry->document_sequence() ||
      !(current->GetURL() == entry->GetURL())) {
    return false;
  }
  std::vector<std::pair<FrameTreeNode*, url::Url>> frames;
  page_contents_->GetRootNode()->ForEachNode(base::BindRepeating(
      [](const NavigationEntry* entry, std::vector<std::pair<FrameTreeNode*, url::Url>>* frames,
         FrameTreeNode* node) {
        // The main frame's URL was already found equal, and a frame without a current host has no
        // committed URL to compare.
        if (node->IsMainFrame() || !node->current_frame_host())
          return;
        const url::Url url = entry->GetSubframeURL(node->unique_name());
        if (url.is_valid() && !(node->current_frame_host()->GetLastCommittedURL() == url))
          frames->emplace_back(node, url);
      },
      entry, &frames));
  // A frame whose document changes loads its own frames from the entry when it commits: they
  // are not navigated on their own.
  std::set<const FrameTreeNode*> navigating;
  for (const auto& frame : frames)
    navigating.insert(frame.first);
  // The lookup uses a separate set because erase_if moves the elements of frames as it runs. If
  // frame A and its child B both differ, B meets A on its way up and is dropped, while A's sibling
  // C stays.
  std::erase_if(frames, [&navigating](const auto& frame) {
    for (const FrameTreeNode* at = frame.first->parent(); at; at = at->parent()) {
      if (navigating.count(at))
        return true;
    }
    return false;
  });
  // Nothing that still exists differs: the main frame goes instead.
  if (frames.empty())
    return false;
  const int entry_id = entry->GetUniqueID();
  // Every frame carries the same entry ID. The first to commit makes the entry current, and the
  // others then find it again by that ID.
  for (const auto& [node, url] : frames) {
    LoadURLParams params(url);
    params.frame_tree_node_id = node->frame_tree_node_id();
    params.transition_type = kPageTransitionManualSubframe | kPageTransitionForwardBack;
    page_contents_->navigator().Navigate(node, params, entry_id);
  }
  return true;
}

// Records a sub-frame's commit in one of three ways: it moves to an existing entry, updates the
// current entry in place, or adds an entry. Returns the entry moved to or added, and null when the
// history position stays the same or nothing has committed yet.
NavigationEntry* NavigationController::CommitSubframeNavigation(FrameTreeNode* node,
                                                                const url::Url& url,
                                                                uint32_t transition,
                                                                int pending_entry_id,
                                                                bool replace,
                                                                LoadCommittedDetails* details) {
  NavigationEntry* last_committed = GetLastCommittedEntry();
  if (!last_committed)
    return nullptr;
  details->previous_url = last_committed->GetURL();
  details->is_main_frame = false;
  details->is_same_document = false;

  // The controller's own navigation of the frame to an entry (back, forward).
  if (pending_entry_id != 0) {
    NavigationEntry* existing = GetEntryWithUniqueID(pending_entry_id);
    const int index = existing ? GetIndexOfEntry(existing) : -1;
    // An ID that is unknown, or that belongs to the new pending entry, has no index and is handled
    // as an ordinary commit below.
    if (index >= 0) {
      existing->SetSubframeURL(node->unique_name(), url);
      // Lets GetHistoryURLForNewSubframe serve the frames that this new document creates from the
      // same entry.
      node->set_history_entry_id(existing->GetUniqueID());
      last_committed_index_ = index;
      // Another pending entry, set since this navigation began, is left in place.
      if (pending_entry_ == existing)
        DiscardNonCommittedEntries();
      details->entry = existing;
      details->entry_index = index;
      return existing;
    }
  }
  // A frame's automatic load, or a replacing one, is no step the user can go back over, so the
  // current entry just takes the new URL.
  if (PageTransitionCore(transition) == kPageTransitionAutoSubframe || replace) {
    last_committed->SetSubframeURL(node->unique_name(), url);
    return nullptr;
  }
  // The main frame has not changed, so the new entry copies its details and differs only in this
  // frame's URL.
  auto entry = std::make_unique<NavigationEntry>();
  entry->SetURL(last_committed->GetURL());
  entry->SetOriginalRequestURL(last_committed->GetOriginalRequestURL());
  entry->SetReferrer(last_committed->GetReferrer());
  entry->SetTitle(last_committed->GetTitle());
  entry->SetTransitionType(transition);
  entry->SetHttpStatusCode(last_committed->GetHttpStatusCode());
  entry->ContinueDocumentOf(*last_committed);
  // Comes after ContinueDocumentOf, so that the new URL takes the place of the one carried over
  // for this frame.
  entry->SetSubframeURL(node->unique_name(), url);
  // Forward entries go: with A, B, C and A current, the list becomes A and the new entry.
  entries_.resize(static_cast<size_t>(last_committed_index_ + 1));
  entries_.push_back(std::move(entry));
  last_committed_index_ = GetEntryCount() - 1;
  details->entry = entries_.back().get();
  details->entry_index = last_committed_index_;
  return details->entry;
}

// Loads the last committed entry again under its own ID, so that the commit updates that entry
// instead of adding one. Does nothing before the first commit.
void NavigationController::Reload(ReloadType reload_type, bool check_for_repost) {
  NavigationEntry* entry = GetLastCommittedEntry();
  if (!entry)
    return;
  // Nothing is loaded while confirmation is outstanding; a call with check_for_repost false goes
  // ahead and clears the flag.
  if (check_for_repost && entry->GetHasPostData()) {
    needs_reload_confirmation_ = true;
    return;
  }
  needs_reload_confirmation_ = false;
  // kNone means that no reload is pending, so a reload requested with it is recorded as kNormal.
  pending_reload_ = reload_type == ReloadType::kNone ? ReloadType::kNormal : reload_type;
  SetPendingEntry(nullptr, last_committed_index_);
  LoadURLParams params(entry->GetOriginalRequestURL().is_valid() ? entry->GetOriginalRequestURL()
                                                                 : entry->GetURL());
  params.referrer = entry->GetReferrer();
  params.transition_type = kPageTransitionReload;
  params.post_data = entry->GetPostData();
  params.extra_headers = entry->GetExtraHeaders();
  page_contents_->navigator().Navigate(page_contents_->GetRootNode(), params, entry->GetUniqueID());
}

// Forgets the pending state without touching entries_: a pending entry from the list stays there,
// and only a new one is destroyed.
void NavigationController::DiscardNonCommittedEntries() {
  pending_entry_ = nullptr;
  new_pending_entry_.reset();
  pending_entry_index_ = -1;
  pending_reload_ = ReloadType::kNone;
}

// A pending entry may point into the list, and pruning would destroy it, so pruning waits until
// none is pending.
bool NavigationController::CanPruneAllButLastCommitted() const {
  return last_committed_index_ >= 0 && !pending_entry_;
}

void NavigationController::PruneAllButLastCommitted() {
  if (!CanPruneAllButLastCommitted())
    return;
  // Moved out first, because clear() destroys whatever the list still owns.
  std::unique_ptr<NavigationEntry> kept = std::move(entries_[last_committed_index_]);
  entries_.clear();
  entries_.push_back(std::move(kept));
  last_committed_index_ = 0;
}

// Takes either a new entry, whose index is then ignored, or null and the index of an existing one.
// pending_entry_ never owns its target.
void NavigationController::SetPendingEntry(std::unique_ptr<NavigationEntry> new_entry, int index) {
  new_pending_entry_ = std::move(new_entry);
  pending_entry_index_ = new_pending_entry_ ? -1 : index;
  pending_entry_ = new_pending_entry_ ? new_pending_entry_.get() : GetEntryAtIndex(index);
}

NavigationEntry* NavigationController::CommitNavigation(const url::Url& url,
                                                        uint32_t transition,
                                                        int pending_entry_id,
                                                        bool replace,
                                                        bool is_same_document,
                                                        int http_status,
                                                        LoadCommittedDetails* details) {
  NavigationEntry* last_committed = GetLastCommittedEntry();
  // Taken before any change, since the commit may overwrite this entry's URL or destroy the entry.
  details->previous_url = last_committed ? last_committed->GetURL() : url::Url();
  details->is_same_document = is_same_document;
  details->is_main_frame = true;

  // The controller's own navigation to an existing entry (back, forward, reload).
  if (pending_entry_id != 0 && !new_pending_entry_) {
    if (NavigationEntry* existing = GetEntryWithUniqueID(pending_entry_id)) {
      const int index = GetIndexOfEntry(existing);
      // The entry takes the URL that actually committed, which a redirect may have changed since
      // the last visit.
      existing->SetURL(url);
      existing->SetHttpStatusCode(http_status);
      if (!is_same_document)
        page_contents_->GetRootNode()->set_history_entry_id(existing->GetUniqueID());
      last_committed_index_ = index;
      DiscardNonCommittedEntries();
      details->entry = existing;
      details->entry_index = index;
      return existing;
    }
  }

  std::unique_ptr<NavigationEntry> entry;
  // The new pending entry is used only when this commit is its own; a commit with another ID, such
  // as a navigation the page began, gets a fresh entry.
  if (new_pending_entry_ && new_pending_entry_->GetUniqueID() == pending_entry_id) {
    entry = std::move(new_pending_entry_);
  } else {
    entry = std::make_unique<NavigationEntry>();
    entry->SetOriginalRequestURL(url);
    entry->SetTransitionType(transition);
    // A same-document entry keeps what its document is: its title and sub-frames carry over.
    if (is_same_document && last_committed) {
      entry->SetTitle(last_committed->GetTitle());
      entry->ContinueDocumentOf(*last_committed);
    }
  }
  // A new document that is not from history resets the ID to 0, so its sub-frames are not given
  // URLs from an old entry. A same-document commit keeps the document and therefore its ID.
  if (!is_same_document)
    page_contents_->GetRootNode()->set_history_entry_id(0);
  // When a data: URL commits for an entry that already shows a base URL, the base stays visible.
  if (!(entry->GetURL().is_valid() && url.SchemeIs(url::kDataScheme)))
    entry->SetURL(url);
  entry->SetHttpStatusCode(http_status);
  // The first document of a page replaces the initial empty one rather than following it.
  const bool do_replace = (replace || (last_committed && last_committed->IsInitialEntry())) &&
                          last_committed_index_ >= 0;
  // Replacing keeps the forward entries: with A, B, C and B current, only B changes. Adding drops
  // them: with A current, the list becomes A and the new entry, at index 1.
  if (do_replace) {
    entries_[last_committed_index_] = std::move(entry);
  } else {
    entries_.resize(static_cast<size_t>(last_committed_index_ + 1));
    entries_.push_back(std::move(entry));
    last_committed_index_ = GetEntryCount() - 1;
  }
  details->did_replace_entry = do_replace;
  // Also clears pending_entry_, which still points to the entry moved into the list above.
  DiscardNonCommittedEntries();
  details->entry = entries_[last_committed_index_].get();
  details->entry_index = last_committed_index_;
  return details->entry;
}

// Gives the URL that a newly created frame had in the history entry its parent was loaded from. An
// empty URL means that history has none: there is no parent, the parent's ID is 0, or its entry
// has left the list.
url::Url NavigationController::GetHistoryURLForNewSubframe(const FrameTreeNode* child) const {
  const FrameTreeNode* parent = child->parent();
  if (!parent || !parent->history_entry_id())
    return url::Url();
  const NavigationEntry* entry = GetEntryWithUniqueID(parent->history_entry_id());
  return entry ? entry->GetSubframeURL(child->unique_name()) : url::Url();
}

}  // namespace content
