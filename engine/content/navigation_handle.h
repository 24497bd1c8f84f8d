// NavigationHandle: one navigation of one frame, from its start to its finish, as page observers
// see it (page_contents_observer.h: start, redirects, ready to commit, finish).
//
// What it carries grows as the navigation goes: the URL and redirect chain from the start, the
// response head when the response arrives, the frame host it commits in when one is chosen,
// committed / error-page / net error at the finish. A same-document navigation (a fragment,
// history.pushState) has no response and finishes at once.
//
// Ownership: the frame tree node owns its navigation until it finishes; observers must not keep
// the pointer past DidFinishNavigation. Threading: UI thread.
#ifndef ENGINE_CONTENT_NAVIGATION_HANDLE_H_
#define ENGINE_CONTENT_NAVIGATION_HANDLE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/frame_host.h"
#include "engine/content/navigation_entry.h"
#include "engine/content/navigation_throttle_runner.h"
#include "engine/content/url_loader_factory.h"
#include "engine/url/url.h"

namespace content {

class FrameTreeNode;
class PageContents;

class NavigationHandle {
 public:
  NavigationHandle(FrameTreeNode* frame_tree_node,
                   url::Url url,
                   uint32_t transition,
                   bool is_same_document,
                   bool is_renderer_initiated);
  NavigationHandle(const NavigationHandle&) = delete;
  NavigationHandle& operator=(const NavigationHandle&) = delete;
  ~NavigationHandle();

  // Unique in the process.
  int64_t GetNavigationId() const { return navigation_id_; }
  PageContents* GetPageContents() const;
  FrameTreeNode* frame_tree_node() const { return frame_tree_node_; }
  int GetFrameTreeNodeId() const;
  bool IsInMainFrame() const;
  bool IsSameDocument() const { return is_same_document_; }
  bool IsRendererInitiated() const { return is_renderer_initiated_; }

  // The URL now asked for (the last of the redirect chain).
  const url::Url& GetURL() const { return redirect_chain_.back(); }
  const std::vector<url::Url>& GetRedirectChain() const { return redirect_chain_; }
  bool WasServerRedirect() const { return redirect_chain_.size() > 1; }
  uint32_t GetPageTransition() const { return transition_; }
  const Referrer& GetReferrer() const { return referrer_; }
  void set_referrer(Referrer referrer) { referrer_ = std::move(referrer); }
  bool IsPost() const { return !post_data_.empty(); }
  const std::string& post_data() const { return post_data_; }
  void set_post_data(std::string post_data) { post_data_ = std::move(post_data); }
  const std::string& extra_headers() const { return extra_headers_; }
  void set_extra_headers(std::string headers) { extra_headers_ = std::move(headers); }

  // Whether the user's input led to the navigation.
  // TODO: the renderer's begin-navigation message carries the frame's user activation.
  bool HasUserGesture() const { return has_user_gesture_; }
  void set_has_user_gesture(bool gesture) { has_user_gesture_ = gesture; }

  // The frame that started the navigation, when a page did.
  const std::optional<GlobalFrameId>& GetInitiatorFrameId() const { return initiator_frame_id_; }
  void set_initiator_frame_id(GlobalFrameId id) { initiator_frame_id_ = id; }

  // The frame host the navigation will commit (or has committed) in: the node's speculative
  // host while it has one, else its current host; null when the node has gone.
  FrameHost* GetFrameHost() const;

  // The response, once it arrived (nothing for same-document navigations and failures before a
  // response).
  const ResponseHead* GetResponseHeaders() const {
    return response_head_ ? &*response_head_ : nullptr;
  }

  // Set once the navigation's response goes to the frame's renderer: from then on the page
  // judges its main frame by this navigation's document.
  bool IsReadyToCommit() const { return ready_to_commit_; }
  void MarkReadyToCommit() { ready_to_commit_ = true; }
  // The origin the navigation's document gets (see Navigator), known once it is ready to commit.
  const std::optional<url::Origin>& document_origin() const { return document_origin_; }
  bool HasCommitted() const { return has_committed_; }
  bool IsErrorPage() const { return is_error_page_; }
  int GetNetErrorCode() const { return net_error_; }

  // The entry the navigation made or went to, once committed; null before.
  NavigationEntry* GetNavigationEntry() const { return navigation_entry_; }
  // Set on a navigation that the controller started for one of its entries (back, forward,
  // reload).
  int pending_entry_id() const { return pending_entry_id_; }
  void set_pending_entry_id(int id) { pending_entry_id_ = id; }
  bool should_replace_current_entry() const { return should_replace_current_entry_; }
  void set_should_replace_current_entry(bool replace) { should_replace_current_entry_ = replace; }

  // The navigator's steps.
  void AddRedirect(url::Url url) { redirect_chain_.push_back(std::move(url)); }
  void set_response_head(ResponseHead head) { response_head_ = std::move(head); }
  void set_net_error(int net_error) { net_error_ = net_error; }
  void set_is_error_page(bool error_page) { is_error_page_ = error_page; }
  void set_document_origin(url::Origin origin) { document_origin_ = std::move(origin); }
  void MarkCommitted(NavigationEntry* entry) {
    has_committed_ = true;
    navigation_entry_ = entry;
  }
  void set_navigation_entry(NavigationEntry* entry) { navigation_entry_ = entry; }
  // The body the response brought, for the commit.
  std::string& response_body() { return response_body_; }
  // What stops the navigation's request; a navigation that ends (stopped, replaced, its frame
  // gone) stops it, so that no transfer runs on for a page that will never show it.
  void set_load_canceler(std::shared_ptr<net::TransactionCanceler> canceler) {
    load_canceler_ = std::move(canceler);
  }
  // The throttles the browser client made for the navigation, run at each stage.
  NavigationThrottleRunner& throttle_runner() { return *throttle_runner_; }

 private:
  const int64_t navigation_id_;
  FrameTreeNode* const frame_tree_node_;
  const uint32_t transition_;
  const bool is_same_document_;
  const bool is_renderer_initiated_;
  std::vector<url::Url> redirect_chain_;
  Referrer referrer_;
  std::string post_data_;
  std::string extra_headers_;
  std::optional<GlobalFrameId> initiator_frame_id_;
  bool has_user_gesture_ = false;
  std::optional<ResponseHead> response_head_;
  std::string response_body_;
  std::shared_ptr<net::TransactionCanceler> load_canceler_;
  bool ready_to_commit_ = false;
  std::optional<url::Origin> document_origin_;
  bool has_committed_ = false;
  bool is_error_page_ = false;
  int net_error_ = 0;
  NavigationEntry* navigation_entry_ = nullptr;
  int pending_entry_id_ = 0;
  bool should_replace_current_entry_ = false;
  std::unique_ptr<NavigationThrottleRunner> throttle_runner_ =
      std::make_unique<NavigationThrottleRunner>();
};

}  // namespace content

#endif  // ENGINE_CONTENT_NAVIGATION_HANDLE_H_
