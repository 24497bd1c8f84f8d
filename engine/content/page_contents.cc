#include "engine/content/page_contents.h"

#include <utility>

#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/navigation_entry.h"
#include "engine/content/navigator.h"
#include "engine/content/page_contents_delegate.h"
#include "engine/content/page_contents_observer.h"
#include "engine/content/render_process_host.h"

namespace content {

void PageContentsDelegate::RunScriptDialog(PageContents* source,
                                           FrameHost* frame,
                                           mojom::DialogKind kind,
                                           const std::u16string& message,
                                           const std::u16string& default_prompt,
                                           DialogCallback callback) {
  std::move(callback).Run(kind == mojom::DialogKind::kAlert, std::u16string());
}

// static
std::unique_ptr<PageContents> PageContents::Create(const CreateParams& params) {
  return std::make_unique<PageContents>(params);
}

PageContents::PageContents(BrowserContext* browser_context)
    : PageContents(CreateParams(browser_context)) {}

PageContents::PageContents(const CreateParams& params)
    : browser_context_(params.browser_context),
      create_params_(params),
      controller_(std::make_unique<NavigationController>(this)),
      navigator_(std::make_unique<Navigator>(this)),
      root_(std::make_unique<FrameTreeNode>(this, nullptr, std::string())),
      hidden_(params.initially_hidden) {}

PageContents::~PageContents() {
  weak_factory_.InvalidateWeakPtrs();
  // Two passes, so that an observer may destroy itself (or stop observing) when told.
  for (PageContentsObserver& observer : observers_)
    observer.PageContentsDestroyed();
  for (PageContentsObserver& observer : observers_)
    observer.Observe(nullptr);
  // The frame tree goes without telling anyone: nobody observes any more.
  root_.reset();
}

FrameHost* PageContents::GetPrimaryMainFrame() const {
  return root_ ? root_->current_frame_host() : nullptr;
}

void PageContents::ForEachFrameHost(const base::RepeatingCallback<void(FrameHost*)>& callback) {
  root_->ForEachNode(base::BindRepeating(
      [](const base::RepeatingCallback<void(FrameHost*)>& callback, FrameTreeNode* node) {
        if (FrameHost* host = node->current_frame_host())
          callback.Run(host);
      },
      callback));
}

FrameTreeNode* PageContents::FindNode(int frame_tree_node_id) const {
  FrameTreeNode* node = FrameTreeNode::GloballyFindByID(frame_tree_node_id);
  return node && node->page_contents() == this ? node : nullptr;
}

std::u16string PageContents::GetTitle() const {
  NavigationEntry* entry = controller_->GetLastCommittedEntry();
  return entry ? entry->GetTitleForDisplay() : std::u16string();
}

const url::Url& PageContents::GetLastCommittedURL() const {
  static const url::Url* const kNone = new url::Url;
  NavigationEntry* entry = controller_->GetLastCommittedEntry();
  return entry ? entry->GetURL() : *kNone;
}

url::Url PageContents::GetVisibleURL() const {
  NavigationEntry* entry = controller_->GetVisibleEntry();
  return entry ? entry->GetURL() : url::Url();
}

bool PageContents::IsWaitingForResponse() const {
  return navigator_->HasNavigationWaitingForResponse();
}

void PageContents::Stop() {
  navigator_->StopAll();
  controller_->DiscardNonCommittedEntries();
}

void PageContents::SetIsLoading(bool loading) {
  if (is_loading_ == loading)
    return;
  is_loading_ = loading;
  for (PageContentsObserver& observer : observers_) {
    if (loading)
      observer.DidStartLoading();
    else
      observer.DidStopLoading();
  }
}

void PageContents::WasShown() {
  if (!hidden_)
    return;
  hidden_ = false;
  ForEachFrameHost(base::BindRepeating([](FrameHost* frame) {
    if (frame->IsRenderFrameLive() && frame->GetProcess()->renderer())
      frame->GetProcess()->renderer()->SetPageHidden(frame->GetRoutingID(), false);
  }));
  for (PageContentsObserver& observer : observers_)
    observer.OnVisibilityChanged(false);
}

void PageContents::WasHidden() {
  if (hidden_)
    return;
  hidden_ = true;
  ForEachFrameHost(base::BindRepeating([](FrameHost* frame) {
    if (frame->IsRenderFrameLive() && frame->GetProcess()->renderer())
      frame->GetProcess()->renderer()->SetPageHidden(frame->GetRoutingID(), true);
  }));
  for (PageContentsObserver& observer : observers_)
    observer.OnVisibilityChanged(true);
}

void PageContents::UpdateTitle(FrameHost* frame_host, std::u16string title) {
  if (!frame_host->IsInPrimaryMainFrame())
    return;
  NavigationEntry* entry = controller_->GetLastCommittedEntry();
  if (!entry || entry->GetTitle() == title)
    return;
  entry->SetTitle(std::move(title));
  for (PageContentsObserver& observer : observers_)
    observer.TitleWasSet(entry);
}

void PageContents::SetMainFrameUnloadHandlers(bool before_unload, bool unload) {
  has_before_unload_handler_ = before_unload;
  has_unload_handler_ = unload;
}

bool PageContents::NeedToFireBeforeUnloadOrUnload() const {
  FrameHost* main = GetPrimaryMainFrame();
  return main && main->IsRenderFrameLive() && (has_before_unload_handler_ || has_unload_handler_);
}

void PageContents::DispatchBeforeUnload(base::OnceCallback<void(bool proceed)> callback) {
  FrameHost* main = GetPrimaryMainFrame();
  if (!main || !main->IsRenderFrameLive() || !main->GetProcess()->renderer()) {
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(
            [](base::OnceCallback<void(bool)> callback) { std::move(callback).Run(true); },
            std::move(callback)));
    return;
  }
  main->GetProcess()->renderer()->DispatchBeforeUnload(main->GetRoutingID(), std::move(callback));
}

void PageContents::ClosePage() {
  if (closing_)
    return;
  closing_ = true;
  DispatchBeforeUnload(base::BindOnce(
      [](PageContents* page, bool proceed) { page->FinishClosing(proceed); }, GetWeakPtr()));
}

void PageContents::FinishClosing(bool proceed) {
  closing_ = false;
  bool proceed_to_fire_unload = proceed;
  if (delegate_)
    delegate_->BeforeUnloadFired(this, proceed, &proceed_to_fire_unload);
  base::WeakPtr<PageContents> self = GetWeakPtr();
  if (!proceed_to_fire_unload) {
    for (PageContentsObserver& observer : observers_)
      observer.BeforeUnloadDialogCancelled();
    return;
  }
  if (!self)
    return;
  FrameHost* main = GetPrimaryMainFrame();
  auto close = base::BindOnce(
      [](PageContents* page) {
        if (page->delegate_)
          page->delegate_->CloseContents(page);
      },
      self);
  if (main && main->IsRenderFrameLive() && main->GetProcess()->renderer())
    main->GetProcess()->renderer()->DispatchUnload(main->GetRoutingID(), std::move(close));
  else
    std::move(close).Run();
}

void PageContents::OnRenderProcessGone(RenderProcessHost* process,
                                       const ChildProcessTerminationInfo& info) {
  FrameHost* main = GetPrimaryMainFrame();
  const bool main_frame_gone = main && main->GetProcess() == process && main->IsRenderFrameLive();
  base::WeakPtr<PageContents> self = GetWeakPtr();
  navigator_->OnRenderProcessGone(process);
  if (!self || !main_frame_gone)
    return;
  crashed_status_ = info.status;
  crashed_error_code_ = info.exit_code;
  hang_monitor_running_ = false;
  unresponsive_ = false;
  for (PageContentsObserver& observer : observers_)
    observer.PrimaryMainFrameRenderProcessGone(info.status);
  if (!self)
    return;
  for (PageContentsObserver& observer : observers_)
    observer.RenderViewDeleted(process->GetID());
}

void PageContents::StartHangMonitor() {
  if (hang_monitor_running_)
    return;
  hang_monitor_running_ = true;
  ProbeRenderer();
}

void PageContents::ProbeRenderer() {
  FrameHost* main = GetPrimaryMainFrame();
  if (!hang_monitor_running_ || !main || !main->IsRenderFrameLive() ||
      !main->GetProcess()->renderer()) {
    hang_monitor_running_ = false;
    return;
  }
  const int probe = ++probe_;
  probe_outstanding_ = true;
  main->GetProcess()->renderer()->Ping(base::BindOnce(
      [](PageContents* page, int probe) { page->OnProbeAnswered(probe); }, GetWeakPtr(), probe));
  base::SequencedTaskRunner::GetCurrentDefault()->PostDelayedTask(
      FROM_HERE,
      base::BindOnce([](PageContents* page, int probe) { page->OnProbeTimedOut(probe); },
                     GetWeakPtr(), probe),
      hang_timeout_);
}

void PageContents::OnProbeAnswered(int probe) {
  if (probe != probe_)
    return;
  probe_outstanding_ = false;
  base::WeakPtr<PageContents> self = GetWeakPtr();
  if (unresponsive_) {
    unresponsive_ = false;
    FrameHost* main = GetPrimaryMainFrame();
    RenderProcessHost* process = main ? main->GetProcess() : nullptr;
    if (delegate_)
      delegate_->RendererResponsive(this);
    if (!self)
      return;
    for (PageContentsObserver& observer : observers_)
      observer.OnRendererResponsive(process);
    if (!self)
      return;
    // The next probe goes at once: the renderer may be busy again.
    ProbeRenderer();
    return;
  }
  // The next probe once the timeout has passed, so that an idle page costs one message per
  // timeout.
  base::SequencedTaskRunner::GetCurrentDefault()->PostDelayedTask(
      FROM_HERE, base::BindOnce([](PageContents* page) { page->ProbeRenderer(); }, self),
      hang_timeout_);
}

void PageContents::OnProbeTimedOut(int probe) {
  if (probe != probe_ || !probe_outstanding_ || unresponsive_)
    return;
  FrameHost* main = GetPrimaryMainFrame();
  if (!main || !main->IsRenderFrameLive())
    return;
  if (open_dialogs_ > 0) {
    // Asked again once the timeout has passed once more.
    base::SequencedTaskRunner::GetCurrentDefault()->PostDelayedTask(
        FROM_HERE,
        base::BindOnce([](PageContents* page, int probe) { page->OnProbeTimedOut(probe); },
                       GetWeakPtr(), probe),
        hang_timeout_);
    return;
  }
  unresponsive_ = true;
  base::WeakPtr<PageContents> self = GetWeakPtr();
  if (delegate_)
    delegate_->RendererUnresponsive(this);
  if (!self)
    return;
  for (PageContentsObserver& observer : observers_)
    observer.OnRendererUnresponsive(main->GetProcess());
}

PageContentsObserver::PageContentsObserver(PageContents* page_contents) {
  Observe(page_contents);
}

PageContentsObserver::~PageContentsObserver() {
  Observe(nullptr);
}

void PageContentsObserver::Observe(PageContents* page_contents) {
  if (page_contents == page_contents_)
    return;
  if (page_contents_)
    page_contents_->RemoveObserver(this);
  page_contents_ = page_contents;
  if (page_contents_)
    page_contents_->AddObserver(this);
}

}  // namespace content
