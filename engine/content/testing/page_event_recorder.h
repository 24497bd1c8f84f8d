// PageEventRecorder: writes what a page's observers hear, one line per notification
// ("DidStartNavigation a.html", "DidStartNavigation b.html gesture", "DidFinishNavigation committed
// error=-6", "DOMContentLoaded child", …), for tests that compare notification sequences.
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_TESTING_PAGE_EVENT_RECORDER_H_
#define ENGINE_CONTENT_TESTING_PAGE_EVENT_RECORDER_H_

#include <optional>
#include <string>
#include <vector>

#include "engine/base/utf_string_conversions.h"
#include "engine/content/frame_host.h"
#include "engine/content/navigation_entry.h"
#include "engine/content/navigation_handle.h"
#include "engine/content/page_contents_observer.h"

namespace content {

// Turns each overridden notification into one string and appends it to a single log in order of
// arrival; TakeLog() hands that log over and starts a new one. Frame events go through Add(),
// which tells main from child frames, and navigation URLs go through Name(), which shortens them.
// Several arguments, such as the ids in the deletion events, are left out, so sequences that
// differ only in those compare equal.
class PageEventRecorder : public PageContentsObserver {
 public:
  explicit PageEventRecorder(PageContents* page) : PageContentsObserver(page) {}

  // Moving out leaves log_ empty, so each call returns only the lines added since the previous
  // one.
  std::vector<std::string> TakeLog() { return std::move(log_); }

  void RenderFrameCreated(FrameHost* frame) override { Add("RenderFrameCreated", frame); }
  void RenderViewReady() override { log_.push_back("RenderViewReady"); }
  void RenderFrameDeleted(FrameHost* frame) override { Add("RenderFrameDeleted", frame); }
  // Only old_host is looked at: "old" when a host is replaced, "none" when there was none before.
  void RenderFrameHostChanged(FrameHost* old_host, FrameHost* new_host) override {
    log_.push_back(std::string("RenderFrameHostChanged ") + (old_host ? "old" : "none"));
  }
  void FrameDeleted(int frame_tree_node_id) override { log_.push_back("FrameDeleted"); }
  void RenderViewDeleted(int process_id) override { log_.push_back("RenderViewDeleted"); }
  // The status is written as its enum number, so renumbering TerminationStatus changes the lines
  // tests expect.
  void PrimaryMainFrameRenderProcessGone(TerminationStatus status) override {
    log_.push_back("RenderProcessGone " + std::to_string(static_cast<int>(status)));
  }
  // The suffixes have a fixed order: a same-document navigation to a.html with a gesture reads
  // "DidStartNavigation a.html same-document gesture".
  void DidStartNavigation(NavigationHandle* handle) override {
    log_.push_back("DidStartNavigation " + Name(handle->GetURL()) +
                   (handle->IsSameDocument() ? " same-document" : "") +
                   (handle->HasUserGesture() ? " gesture" : ""));
  }
  void DidRedirectNavigation(NavigationHandle* handle) override {
    log_.push_back("DidRedirectNavigation");
  }
  void ReadyToCommitNavigation(NavigationHandle* handle) override {
    log_.push_back("ReadyToCommitNavigation");
  }
  void DidFinishNavigation(NavigationHandle* handle) override {
    std::string line = "DidFinishNavigation ";
    line += handle->HasCommitted() ? "committed" : "not-committed";
    // An error page gets the suffix even when its code is 0; other navigations get it only for a
    // nonzero code, so a plain success ends at "committed".
    if (handle->IsErrorPage() || handle->GetNetErrorCode() != 0)
      line += " error=" + std::to_string(handle->GetNetErrorCode());
    log_.push_back(line);
  }
  void NavigationEntryCommitted(const LoadCommittedDetails& details) override {
    log_.push_back("NavigationEntryCommitted " + std::to_string(details.entry_index) +
                   (details.did_replace_entry ? " replaced" : ""));
  }
  void DidStartLoading() override { log_.push_back("DidStartLoading"); }
  void DidStopLoading() override { log_.push_back("DidStopLoading"); }
  void DOMContentLoaded(FrameHost* frame) override { Add("DOMContentLoaded", frame); }
  void DidFinishLoad(FrameHost* frame, const url::Url& url) override {
    Add("DidFinishLoad", frame);
  }
  // A null entry is logged as "-", which reads the same as a page titled "-".
  void TitleWasSet(NavigationEntry* entry) override {
    log_.push_back("TitleWasSet " + base::UTF16ToUTF8(entry ? entry->GetTitle() : u"-"));
  }
  void DidAcquireFullscreen(FrameHost* frame_host) override {
    log_.push_back("DidAcquireFullscreen " + std::to_string(frame_host->GetRoutingID()));
  }
  // The notification carries no color, so it is read back from the page. It is written in decimal:
  // 0xFFFFFFFF becomes "4294967295", and an unset color "none".
  void OnBackgroundColorChanged() override {
    const std::optional<uint32_t>& color = page_contents()->GetBackgroundColor();
    log_.push_back("BackgroundColorChanged " + (color ? std::to_string(*color) : "none"));
  }
  void OnRendererUnresponsive(RenderProcessHost* process) override {
    log_.push_back("Unresponsive");
  }
  void OnRendererResponsive(RenderProcessHost* process) override { log_.push_back("Responsive"); }
  void BeforeUnloadDialogCancelled() override { log_.push_back("BeforeUnloadDialogCancelled"); }

 private:
  // Falls back to the scheme when the URL has no file name. Files of the same name in different
  // folders read alike.
  static std::string Name(const url::Url& url) {
    const std::string name = url.ExtractFileName();
    return name.empty() ? url.scheme() : name;
  }
  // The frame must not be null. Any frame with a parent counts as "child", however deeply it is
  // nested.
  void Add(const char* what, FrameHost* frame) {
    log_.push_back(std::string(what) + (frame->GetParent() ? " child" : " main"));
  }

  std::vector<std::string> log_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_TESTING_PAGE_EVENT_RECORDER_H_
