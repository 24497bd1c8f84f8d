/*
 * Runs one page on the browser side, linking the renderers of its frames, the delegate that
 * decides for the embedder and the observers that hear of changes. The page owns its frame tree,
 * navigation controller, navigator, widget and view, and it owns the inner pages embedded in its
 * frames. Input, find and edit commands go down to the main frame's renderer; answers come back
 * through callbacks or the On methods and go on to the delegate. A delegate or observer may
 * destroy the page while it is being told something, so several methods take a weak pointer first
 * and test it before going on.
 */
#include "engine/content/page_contents.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/download_manager.h"
#include "engine/content/frame_host.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/guest_delegate.h"
#include "engine/content/navigation_entry.h"
#include "engine/content/navigator.h"
#include "engine/content/opener_group.h"
#include "engine/content/page_contents_delegate.h"
#include "engine/content/page_contents_observer.h"
#include "engine/content/render_process_host.h"
#include "engine/content/testing/content_test_api.h"
#include "engine/content/widget_host_view.h"
#include "engine/ui/clipboard.h"
#include "engine/ui/screen.h"

namespace content {

// A delegate that shows no dialogs still has to run the callback, since the asking side waits for
// it. It runs before this returns: an alert gets true, other kinds get false, and the text is
// empty.
void PageContentsDelegate::RunScriptDialog(PageContents* source,
                                           FrameHost* frame,
                                           mojom::DialogKind kind,
                                           const std::u16string& message,
                                           const std::u16string& default_prompt,
                                           DialogCallback callback) {
  std::move(callback).Run(kind == mojom::DialogKind::kAlert, std::u16string());
}

// The refusal goes back into the page while its OnRequestPointerLock() is still on the stack, so
// that method has to record the asking frame before it calls the delegate.
void PageContentsDelegate::RequestPointerLock(PageContents* source,
                                              bool user_gesture,
                                              bool last_unlocked_by_target) {
  source->GotResponseToPointerLockRequest(PointerLockResult::kPermissionDenied);
}

// Refuses at once, which makes the page forget the frame it recorded in OnRequestKeyboardLock()
// and tell that frame's renderer.
void PageContentsDelegate::RequestKeyboardLock(PageContents* source, bool esc_key_locked) {
  source->GotResponseToKeyboardLockRequest(false);
}

// Answers at once with no devices, so that a request made to a delegate without media support does
// not stay open.
void PageContentsDelegate::RequestMediaAccessPermission(PageContents* source,
                                                        const MediaStreamRequest& request,
                                                        MediaResponseCallback callback) {
  std::move(callback).Run({}, MediaStreamRequestResult::kNotSupported);
}

namespace {

// The rectangle a window.open() features text asks for: left, top, width and height (also
// spelled screenX and screenY), each a number; what it leaves out stays 0.
gfx::Rect RectFromFeatures(std::string_view features) {
  // Order is left, top, width, height. For "left=10, top=20,width=300" the loop cuts three items,
  // trims the space before "top" and fills 10, 20 and 300; height is not named, so the result is
  // Rect(10, 20, 300, 0).
  int32_t values[4] = {0, 0, 0, 0};
  size_t start = 0;
  // The bound includes the size itself because the last item ends there and then moves start one
  // past it. "left=1" has six characters: its item ends at 6, start becomes 7 and the loop ends.
  // An empty text makes one pass with an empty item.
  while (start <= features.size()) {
    const size_t end = std::min(features.find(',', start), features.size());
    std::string_view item = features.substr(start, end - start);
    const size_t equals = item.find('=');
    if (equals != std::string_view::npos) {
      auto trim = [](std::string_view text) {
        while (!text.empty() && text.front() == ' ')
          text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
          text.remove_suffix(1);
        return text;
      };
      const std::string_view key = trim(item.substr(0, equals));
      const std::string_view value = trim(item.substr(equals + 1));
      int index = -1;
      if (key == "left" || key == "screenX")
        index = 0;
      else if (key == "top" || key == "screenY")
        index = 1;
      else if (key == "width")
        index = 2;
      else if (key == "height")
        index = 3;
      int64_t number = 0;
      // Nine digits is the longest value taken: 999999999 still fits an int32_t, while ten digits
      // might not. A sign, a unit as in "100px" or a decimal point fails the digit test, and the
      // item is then ignored.
      bool digits = !value.empty() && value.size() <= 9;
      for (char c : value)
        digits = digits && c >= '0' && c <= '9';
      if (index >= 0 && digits) {
        for (char c : value)
          number = number * 10 + (c - '0');
        // A later valid item for the same side replaces an earlier one: "left=5,screenX=8" gives
        // 8. A later item that is not a number leaves the earlier value in place.
        values[index] = static_cast<int32_t>(number);
      }
    }
    start = end + 1;
  }
  return gfx::Rect(values[0], values[1], values[2], values[3]);
}

// Whether a features text names `feature` as a switch that is on: the name alone, or with a value
// other than "0" and "no".
bool FeaturesHaveSwitch(std::string_view features, std::string_view feature) {
  // Items end at a comma or a space here, and the first item with the right name decides:
  // "noopener=0,noopener" gives false. The letter case of the text does not matter, so
  // "NoOpener=1" gives true.
  size_t start = 0;
  while (start <= features.size()) {
    const size_t end = std::min(features.find_first_of(", ", start), features.size());
    std::string_view item = features.substr(start, end - start);
    start = end + 1;
    const size_t equals = item.find('=');
    const std::string_view key = item.substr(0, equals);
    // Just the text's side is lowered, so `feature` has to be given in lower case. The sizes are
    // compared first because std::equal reads as many characters from `feature` as the key has.
    if (key.size() != feature.size() ||
        !std::equal(key.begin(), key.end(), feature.begin(), [](char a, char b) {
          return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
        })) {
      continue;
    }
    // A bare name and a name followed by "=" both give an empty value, which counts as on.
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
    return value != "0" && value != "no";
  }
  return false;
}

}  // namespace

// static
std::unique_ptr<PageContents> PageContents::Create(const CreateParams& params) {
  return std::make_unique<PageContents>(params);
}

PageContents::PageContents(BrowserContext* browser_context)
    : PageContents(CreateParams(browser_context)) {}

// The controller, the navigator and the root node are handed `this` while the page is still being
// built, before its view and widget exist. The body then makes the widget host, and after it the
// widget's view, which the page's view creates for that host. A page that starts hidden leaves its
// view unshown until WasShown().
PageContents::PageContents(const CreateParams& params)
    : browser_context_(params.browser_context),
      create_params_(params),
      controller_(std::make_unique<NavigationController>(this)),
      navigator_(std::make_unique<Navigator>(this)),
      root_(std::make_unique<FrameTreeNode>(this, nullptr, std::string())),
      view_(params.view),
      hidden_(params.initially_hidden) {
  if (!view_)
    view_ = std::make_unique<DefaultPageContentsView>();
  widget_host_ = std::make_unique<WidgetHost>(this);
  if (display::Screen* screen = display::Screen::GetScreen())
    screen->AddObserver(this);
  view_->CreateViewForWidget(widget_host_.get());
  if (WidgetHostView* view = GetMainWidgetHostView(); view && !hidden_)
    view->Show();
}

PageContents::~PageContents() {
  // An inner page is part of this one: it goes while this page is still whole.
  inner_pages_.clear();
  // Undoes the constructor's registration, so that a display change cannot reach a page that is
  // being torn down.
  if (display::Screen* screen = display::Screen::GetScreen())
    screen->RemoveObserver(this);
  // From here on weak pointers to this page read null. Callbacks still waiting, and observers that
  // keep such a pointer, thus see the page as gone before PageContentsDestroyed() is called.
  weak_factory_.InvalidateWeakPtrs();
  // Two passes, so that an observer may destroy itself (or stop observing) when told.
  for (PageContentsObserver& observer : observers_)
    observer.PageContentsDestroyed();
  for (PageContentsObserver& observer : observers_)
    observer.Observe(nullptr);
  // The frame tree goes without telling anyone: nobody observes any more.
  root_.reset();
  // The widget ends its view before the page's view, which made it, goes.
  widget_host_.reset();
  view_.reset();
}

// Null once the destructor has ended the widget, and also when the widget has no view, so callers
// test the result.
WidgetHostView* PageContents::GetMainWidgetHostView() const {
  return widget_host_ ? widget_host_->GetView() : nullptr;
}

// Built on first use. The reference lasts until the preferences are next rebuilt or reset, since
// NotifyPreferencesChanged() replaces the whole object instead of changing it in place.
const WebPreferences& PageContents::GetWebPreferences() {
  if (!web_prefs_)
    NotifyPreferencesChanged();
  return *web_prefs_;
}

void PageContents::NotifyPreferencesChanged() {
  auto prefs = std::make_unique<WebPreferences>();
  if (ContentClient* client = GetContentClient(); client && client->browser())
    client->browser()->OverrideWebPreferences(this, prefs.get());
  // Applied after the client's changes, so that the test setting wins over whatever the client
  // chose.
  if (file_access_from_files_for_testing_)
    prefs->allow_file_access_from_file_urls = true;
  web_prefs_ = std::move(prefs);
  // TODO: send the preferences to the page's renderers, once they read them.
}

// `outer_frame` has to belong to this page, and this page takes ownership of `inner`. The inner
// page remembers the frame by its node id rather than by the host, so the link holds when the node
// gets another frame host.
void PageContents::AttachInnerPageContents(std::unique_ptr<PageContents> inner,
                                           FrameHost* outer_frame) {
  CHECK(inner && outer_frame && outer_frame->GetPageContents() == this);
  inner->outer_page_ = GetWeakPtr();
  inner->outer_node_id_ = outer_frame->GetFrameTreeNodeId();
  PageContents* attached = inner.get();
  inner_pages_.push_back(std::move(inner));
  // The view first: an embedder's view may take the inner page's view among its own before
  // that view takes its place.
  view_->InnerPageAttached(attached);
  PlaceInnerPage(attached);
}

// Keeps the rectangle on the node, so that an inner page attached later can be placed from it, and
// moves the inner pages already attached to that node. A null frame or a frame of another page is
// ignored.
void PageContents::SetFrameRect(FrameHost* frame, const gfx::Rect& rect) {
  FrameTreeNode* node = frame ? frame->frame_tree_node() : nullptr;
  if (!node || frame->GetPageContents() != this)
    return;
  node->set_rect_in_page(rect);
  for (const std::unique_ptr<PageContents>& inner : inner_pages_) {
    if (inner->outer_node_id_ == node->frame_tree_node_id())
      PlaceInnerPage(inner.get());
  }
}

// Does nothing while the node's rectangle is unknown or the inner page has no view. Both
// AttachInnerPageContents() and SetFrameRect() call this, so whichever comes second does the
// placing.
void PageContents::PlaceInnerPage(PageContents* inner) {
  FrameTreeNode* node = FrameTreeNode::GloballyFindByID(inner->outer_node_id_);
  WidgetHostView* inner_view = inner->GetMainWidgetHostView();
  if (!node || !node->rect_in_page() || !inner_view)
    return;
  // The rectangle is relative to the outer page, while a view's bounds share the outer view's
  // coordinates. A 300 by 200 frame at (10, 20) in a page whose view is at (100, 50) puts the
  // inner view at (110, 70) with the same size.
  gfx::Rect bounds = *node->rect_in_page();
  if (WidgetHostView* outer_view = GetMainWidgetHostView()) {
    const gfx::Rect outer_bounds = outer_view->GetViewBounds();
    bounds.Offset(outer_bounds.x(), outer_bounds.y());
  }
  inner_view->SetBounds(bounds);
}

// Hands ownership back to the caller, or returns null when `inner` is not attached here. The links
// to the outer page are cleared before the view hears of it, so the view is told about a page that
// already stands alone.
std::unique_ptr<PageContents> PageContents::DetachInnerPageContents(PageContents* inner) {
  auto it = std::find_if(
      inner_pages_.begin(), inner_pages_.end(),
      [inner](const std::unique_ptr<PageContents>& page) { return page.get() == inner; });
  if (it == inner_pages_.end())
    return nullptr;
  std::unique_ptr<PageContents> detached = std::move(*it);
  inner_pages_.erase(it);
  detached->outer_page_.reset();
  detached->outer_node_id_ = -1;
  view_->InnerPageDetached(detached.get());
  return detached;
}

void PageContents::DestroyInnerPagesAt(int frame_tree_node_id) {
  // Collected first: an observer of a page that goes may attach or detach others.
  std::vector<PageContents*> doomed;
  for (const std::unique_ptr<PageContents>& inner : inner_pages_) {
    if (inner->outer_node_id_ == frame_tree_node_id)
      doomed.push_back(inner.get());
  }
  base::WeakPtr<PageContents> self = GetWeakPtr();
  // An earlier round may have led to a later page being detached or destroyed. That is harmless
  // here: DetachInnerPageContents() just compares the pointer with those in the list, and gives
  // null for one that has left it.
  for (PageContents* inner : doomed) {
    if (!self)
      return;
    // Detached before it goes, so that nothing reaches it through this page while it does.
    DetachInnerPageContents(inner).reset();
  }
}

void PageContents::SetInitialFocus() {
  if (WidgetHost* widget = GetMainWidgetHost())
    widget->Focus();
}

// A snapshot of plain pointers. The pages stay owned by this one, so the pointers should not be
// kept across calls that may detach or destroy an inner page.
std::vector<PageContents*> PageContents::GetInnerPageContents() const {
  std::vector<PageContents*> pages;
  for (const std::unique_ptr<PageContents>& inner : inner_pages_)
    pages.push_back(inner.get());
  return pages;
}

// The root is tested because the destructor ends the tree before the widget and the view, and a
// call during that time gets null.
FrameHost* PageContents::GetPrimaryMainFrame() const {
  return root_ ? root_->current_frame_host() : nullptr;
}

// Walks the whole tree from the root and skips nodes that have no current frame host, so the
// callback does not need to test for null.
void PageContents::ForEachFrameHost(const base::RepeatingCallback<void(FrameHost*)>& callback) {
  root_->ForEachNode(base::BindRepeating(
      [](const base::RepeatingCallback<void(FrameHost*)>& callback, FrameTreeNode* node) {
        if (FrameHost* host = node->current_frame_host())
          callback.Run(host);
      },
      callback));
}

// Node ids are looked up across pages, so the owner is compared as well: the id of another page's
// node gives null here.
FrameTreeNode* PageContents::FindNode(int frame_tree_node_id) const {
  FrameTreeNode* node = FrameTreeNode::GloballyFindByID(frame_tree_node_id);
  return node && node->page_contents() == this ? node : nullptr;
}

std::u16string PageContents::GetTitle() const {
  NavigationEntry* entry = controller_->GetLastCommittedEntry();
  return entry ? entry->GetTitleForDisplay() : std::u16string();
}

const url::Url& PageContents::GetLastCommittedURL() const {
  // Allocated once and not freed, so the reference returned for a page without a committed entry
  // stays valid even while the program exits.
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

// The navigations end first, and after them the entries that were waiting on them are dropped.
void PageContents::Stop() {
  navigator_->StopAll();
  controller_->DiscardNonCommittedEntries();
}

// Repeated calls with the same state are swallowed, so observers hear starts and stops in turn.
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

// The view is shown first, then the live renderers are told, then the observers. A call on a page
// already shown does nothing, so observers hear just real changes. WasHidden() goes through the
// same steps the other way.
void PageContents::WasShown() {
  if (!hidden_)
    return;
  hidden_ = false;
  if (WidgetHostView* view = GetMainWidgetHostView())
    view->Show();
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
  if (WidgetHostView* view = GetMainWidgetHostView())
    view->Hide();
  ForEachFrameHost(base::BindRepeating([](FrameHost* frame) {
    if (frame->IsRenderFrameLive() && frame->GetProcess()->renderer())
      frame->GetProcess()->renderer()->SetPageHidden(frame->GetRoutingID(), true);
  }));
  for (PageContentsObserver& observer : observers_)
    observer.OnVisibilityChanged(true);
}

void PageContents::OnBackgroundColorChanged(uint32_t argb) {
  if (background_color_ == argb)
    return;
  background_color_ = argb;
  for (PageContentsObserver& observer : observers_)
    observer.OnBackgroundColorChanged();
}

// The title goes into the last committed entry, where GetTitle() finds it. Titles from subframes,
// titles that arrive before anything has committed and repeats of the current title are dropped
// without telling observers.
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

// The stored flags alone are not enough: without a live main frame there is no renderer to run the
// handlers, so the answer is false.
bool PageContents::NeedToFireBeforeUnloadOrUnload() const {
  FrameHost* main = GetPrimaryMainFrame();
  return main && main->IsRenderFrameLive() && (has_before_unload_handler_ || has_unload_handler_);
}

// Asks the main frame's renderer whether the page may be left. Without a live renderer the answer
// is true, and it is posted rather than run here, so that the caller does not get its callback
// before this returns.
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

// Closing goes through the renderer's beforeunload answer, then AnswerBeforeUnload(), then
// FinishClosing(), the unload handler and last OnCloseRequested(). `closing_` makes a second call
// do nothing while the renderer's answer is awaited.
void PageContents::ClosePage() {
  if (closing_)
    return;
  closing_ = true;
  DispatchBeforeUnload(base::BindOnce(
      [](PageContents* page, bool proceed) { page->AnswerBeforeUnload(proceed); }, GetWeakPtr()));
}

// `proceed` is the renderer's answer. True goes straight on, and false asks the user through the
// delegate's dialog. With no delegate there is nobody to ask, so false stands and the close is
// called off.
void PageContents::AnswerBeforeUnload(bool proceed) {
  if (proceed || !delegate_) {
    FinishClosing(proceed);
    return;
  }
  // Not closing while the dialog is open: a dialog that is never answered must not keep the page
  // from being closed again later.
  closing_ = false;
  delegate_->RunBeforeUnloadDialog(
      this, GetPrimaryMainFrame(), /*is_reload=*/false,
      base::BindOnce([](PageContents* page, bool leave,
                        const std::u16string& unused) { page->FinishClosing(leave); },
                     GetWeakPtr()));
}

void PageContents::FinishClosing(bool proceed) {
  closing_ = false;
  // Starts as the answer itself, so a delegate that leaves it alone agrees with it, while one that
  // writes to it has the last word on whether the close goes on.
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
  // Kept as a callback so that the delegate is asked to close after the renderer has run the
  // unload handler. With no live renderer there is nothing to wait for and it runs at once.
  auto close = base::BindOnce([](PageContents* page) { page->OnCloseRequested(); }, self);
  if (main && main->IsRenderFrameLive() && main->GetProcess()->renderer())
    main->GetProcess()->renderer()->DispatchUnload(main->GetRoutingID(), std::move(close));
  else
    std::move(close).Run();
}

// Called for a process that may hold some, all or none of the page's frames. The navigator hears
// of it in each case; the crash state and the observers are touched just when the live main frame
// was in that process.
void PageContents::OnRenderProcessGone(RenderProcessHost* process,
                                       const ChildProcessTerminationInfo& info) {
  FrameHost* main = GetPrimaryMainFrame();
  // Read before the navigator is told, since its handling may change whether the frame still
  // counts as live.
  const bool main_frame_gone = main && main->GetProcess() == process && main->IsRenderFrameLive();
  base::WeakPtr<PageContents> self = GetWeakPtr();
  navigator_->OnRenderProcessGone(process);
  if (!self || !main_frame_gone)
    return;
  crashed_status_ = info.status;
  crashed_error_code_ = info.exit_code;
  // The renderer that was being probed is gone, so the monitor stops here. A later
  // StartHangMonitor() can then begin again instead of returning early.
  hang_monitor_running_ = false;
  unresponsive_ = false;
  for (PageContentsObserver& observer : observers_)
    observer.PrimaryMainFrameRenderProcessGone(info.status);
  if (!self)
    return;
  for (PageContentsObserver& observer : observers_)
    observer.RenderViewDeleted(process->GetID());
}

// Starts the chain of probes, in which an answer leads to the next probe. Further calls while it
// runs do nothing, so there are not two chains from here.
void PageContents::StartHangMonitor() {
  if (hang_monitor_running_)
    return;
  hang_monitor_running_ = true;
  ProbeRenderer();
}

// Sends one ping and sets one timer for it. When the monitor was stopped or the main frame has no
// live renderer the chain ends here, and StartHangMonitor() has to be called to begin it again.
void PageContents::ProbeRenderer() {
  FrameHost* main = GetPrimaryMainFrame();
  if (!hang_monitor_running_ || !main || !main->IsRenderFrameLive() ||
      !main->GetProcess()->renderer()) {
    hang_monitor_running_ = false;
    return;
  }
  // Both the answer and the timer carry this number. Raising it makes those of earlier probes
  // stale, as they no longer match `probe_` and are ignored.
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

// Clearing `probe_outstanding_` disarms the timer of this probe, which still fires but then finds
// nothing to report. With a timeout of T, a ping answered after 1 has its timer fire at T without
// effect, and the next ping goes out at 1 + T.
void PageContents::OnProbeAnswered(int probe) {
  if (probe != probe_)
    return;
  probe_outstanding_ = false;
  base::WeakPtr<PageContents> self = GetWeakPtr();
  // A late answer still matches, because no new probe is sent while the page counts as
  // unresponsive. The flag is cleared before the delegate and the observers are told, so they see
  // the new state.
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

// Reports a hang once: with `unresponsive_` set, later timers do nothing until an answer clears
// it. No probe is sent from here, so the chain rests until OnProbeAnswered() takes it up.
void PageContents::OnProbeTimedOut(int probe) {
  if (probe != probe_ || !probe_outstanding_ || unresponsive_)
    return;
  FrameHost* main = GetPrimaryMainFrame();
  if (!main || !main->IsRenderFrameLive())
    return;
  // While a dialog is open the renderer may well be waiting for the user, so a missing answer is
  // not taken for a hang. The same probe number is used again, so an answer that comes meanwhile
  // still disarms the check.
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

// Keeps the observer in the list of the page it points to and no other: it leaves the old page
// before joining the new one. Null just stops observing. Asking for the current page does nothing,
// which avoids registering twice.
void PageContentsObserver::Observe(PageContents* page_contents) {
  if (page_contents == page_contents_)
    return;
  if (page_contents_)
    page_contents_->RemoveObserver(this);
  page_contents_ = page_contents;
  if (page_contents_)
    page_contents_->AddObserver(this);
}

PageContents* PageContents::OpenURL(const OpenURLParams& params) {
  return delegate_ ? delegate_->OpenURLFromTab(this, params) : nullptr;
}

// A negative id means that no opener is linked. The id is looked up on each call instead of a
// pointer being kept, so an opener that has gone gives null.
FrameTreeNode* PageContents::GetOpenerNode() const {
  return opener_node_id_ < 0 ? nullptr : FrameTreeNode::GloballyFindByID(opener_node_id_);
}

FrameHost* PageContents::GetOpener() const {
  FrameTreeNode* node = GetOpenerNode();
  return node ? node->current_frame_host() : nullptr;
}

// Pages that have been destroyed stay in `opened_pages_` as null weak pointers and are left out
// here.
std::vector<PageContents*> PageContents::GetOpenedPages() const {
  std::vector<PageContents*> pages;
  for (const base::WeakPtr<PageContents>& page : opened_pages_) {
    if (page)
      pages.push_back(page.get());
  }
  return pages;
}

// The flag is set first because the delegate may destroy the page in CloseContents(), after which
// no member can be touched.
void PageContents::OnCloseRequested() {
  close_requested_ = true;
  if (delegate_)
    delegate_->CloseContents(this);
}

// Returns the node id of the window that the opener's script may use, or -1. A -1 does not mean
// that nothing opened: a window opened with noopener also loads its page and gives -1.
int PageContents::OnCreateNewWindow(FrameHost* opener, const WindowOpenRequest& asked) {
  WindowOpenRequest request = asked;
  const bool no_referrer = FeaturesHaveSwitch(request.features, "noreferrer");
  // The switches in the features text overwrite what the request came with. "noreferrer" implies
  // "noopener" and also empties the referrer; "noopener" alone keeps the referrer.
  request.opener_suppressed = no_referrer || FeaturesHaveSwitch(request.features, "noopener");
  if (no_referrer)
    request.referrer = Referrer();
  request.initial_rect = RectFromFeatures(request.features);
  // A window opened with noopener skips the lookup, so it becomes a new page even when its name is
  // already in use in the group.
  if (!request.opener_suppressed) {
    if (FrameTreeNode* named = FindNamedWindow(opener, request.frame_name))
      return NavigateNamedWindow(opener, named, request);
  }
  ContentClient* client = GetContentClient();
  // The client may refuse the window altogether, or let it open and set this flag. In the second
  // case the page is made and loaded, but the script gets -1 in place of its id.
  bool no_javascript_access = false;
  if (client && client->browser() &&
      !client->browser()->CanCreateWindow(opener, request, &no_javascript_access)) {
    return -1;
  }
  // Without a delegate nobody would show the page: none is made.
  if (!delegate_ || delegate_->IsPageContentsCreationOverridden(this, opener, request))
    return -1;
  // A guest's windows are its owner's to make.
  const CreateParams params(browser_context_);
  GuestDelegate* guest_delegate = GetGuestDelegate();
  std::unique_ptr<PageContents> created =
      guest_delegate ? guest_delegate->CreateNewGuestWindow(params) : Create(params);
  if (!created)
    return -1;
  created->opened_by_script_ = true;
  created->file_access_from_files_for_testing_ = file_access_from_files_for_testing_;
  created->root_->set_frame_name(request.frame_name);
  // The two sides of the link: the new page keeps the opener's node id, and this page keeps a weak
  // pointer to the new one, since the new page's lifetime is the delegate's business.
  if (!request.opener_suppressed) {
    created->opener_node_id_ = opener->GetFrameTreeNodeId();
    opened_pages_.push_back(created->GetWeakPtr());
  }
  // Ownership moves to the delegate in AddNewContents(), so from there on the new page is reached
  // through this weak pointer, which also shows whether the delegate kept it.
  base::WeakPtr<PageContents> new_page = created->GetWeakPtr();
  base::WeakPtr<PageContents> self = GetWeakPtr();
  delegate_->PageContentsCreated(this, opener->GetProcess()->GetID(), opener->GetRoutingID(),
                                 request, created.get());
  if (!self || !delegate_)
    return -1;
  bool was_blocked = false;
  delegate_->AddNewContents(this, std::move(created), request.target_url, request.disposition,
                            request.initial_rect, request.user_gesture, &was_blocked);
  // The load starts after the delegate has taken the page, so a blocked or discarded window
  // fetches nothing.
  if (!new_page || was_blocked)
    return -1;
  LoadURLParams load(request.target_url);
  load.referrer = request.referrer;
  load.post_data = request.post_data;
  load.is_renderer_initiated = true;
  load.initiator_frame_id = opener->GetGlobalId();
  new_page->GetController().LoadURLWithParams(load);
  // Tested again because starting the load may itself end the new page.
  if (!new_page || request.opener_suppressed || no_javascript_access)
    return -1;
  return new_page->root_->frame_tree_node_id();
}

int PageContents::NavigateNamedWindow(FrameHost* opener,
                                      FrameTreeNode* named,
                                      const WindowOpenRequest& request) {
  // Read before the navigation, so that the return does not have to touch the node once the load
  // has been started.
  const int node_id = named->frame_tree_node_id();
  PageContents* page = named->page_contents();
  if (page == this) {
    // A frame of this page: where the page's own frames go, its delegate decides.
    OpenURLParams params;
    params.url = request.target_url;
    params.referrer = request.referrer;
    params.disposition = ui::WindowOpenDisposition::kCurrentTab;
    params.is_renderer_initiated = true;
    params.initiator_frame_id = opener->GetGlobalId();
    // Here -1 stands for the page's main frame; a subframe is named by its own node id.
    params.frame_tree_node_id = named->IsMainFrame() ? -1 : node_id;
    params.post_data = request.post_data;
    params.user_gesture = request.user_gesture;
    OpenURL(params);
    return node_id;
  }
  // A window of another page is loaded through that page's own controller, without asking this
  // page's delegate.
  LoadURLParams load(request.target_url);
  load.referrer = request.referrer;
  load.post_data = request.post_data;
  load.is_renderer_initiated = true;
  load.initiator_frame_id = opener->GetGlobalId();
  load.frame_tree_node_id = named->IsMainFrame() ? -1 : node_id;
  page->GetController().LoadURLWithParams(load);
  return node_id;
}

// Full screen and locks.

bool PageContents::IsFullscreenForCurrentTab() const {
  return delegate_ && delegate_->IsFullscreenForTabOrPending(this);
}

// Gathers the values from the view's size, the primary display and the preferences. Without a view
// or a screen the matching fields keep their defaults. It is not const because reading the
// preferences may build them.
mojom::MediaValues PageContents::GetMediaValues() {
  mojom::MediaValues media;
  if (WidgetHostView* view = GetMainWidgetHostView()) {
    const gfx::Rect bounds = view->GetViewBounds();
    media.viewport_width = bounds.width();
    media.viewport_height = bounds.height();
  }
  if (display::Screen* screen = display::Screen::GetScreen())
    media.device_scale_factor = screen->GetPrimaryDisplay().device_scale_factor();
  const WebPreferences& prefs = GetWebPreferences();
  media.prefers_dark_color_scheme = prefs.preferred_color_scheme == PreferredColorScheme::kDark;
  media.prefers_reduced_motion = prefs.prefers_reduced_motion;
  return media;
}

// The values are computed once and bound to the callback, so the live frames of the page receive
// the same set.
void PageContents::SendMediaValues() {
  ForEachFrameHost(base::BindRepeating(
      [](const mojom::MediaValues& media, FrameHost* frame) {
        if (frame->IsRenderFrameLive() && frame->GetProcess()->renderer())
          frame->GetProcess()->renderer()->UpdateMediaValues(frame->GetRoutingID(), media);
      },
      GetMediaValues()));
}

// Called through the screen observer that the constructor registers; a display change may alter
// the scale factor.
void PageContents::OnDisplaysChanged() {
  SendMediaValues();
}

// Pushes the media values and the full screen state to the live frames, then finishes a pending
// full screen request. It may be called often: a request is reported to observers once, on the
// first call that finds the page in full screen.
void PageContents::SynchronizeVisualProperties() {
  const bool fullscreen = IsFullscreenForCurrentTab();
  SendMediaValues();
  ForEachFrameHost(base::BindRepeating(
      [](bool fullscreen, FrameHost* frame) {
        if (frame->IsRenderFrameLive() && frame->GetProcess()->renderer())
          frame->GetProcess()->renderer()->UpdateVisualProperties(frame->GetRoutingID(),
                                                                  fullscreen);
      },
      fullscreen));
  // While the delegate has not yet put the page in full screen the asking frame stays recorded, so
  // a later call can report it.
  if (!fullscreen || fullscreen_request_frame_ == GlobalFrameId())
    return;
  FrameHost* frame = FrameFromGlobalId(fullscreen_request_frame_);
  // Forgotten before the observers hear, so a call made from one of them does not report the same
  // request twice. A frame that has gone meanwhile is dropped silently.
  fullscreen_request_frame_ = GlobalFrameId();
  if (!frame || frame->GetPageContents() != this)
    return;
  for (PageContentsObserver& observer : observers_)
    observer.DidAcquireFullscreen(frame);
}

void PageContents::OnEnterFullscreen(FrameHost* frame, const FullscreenOptions& options) {
  // Recorded before the delegate is asked, since the delegate may synchronise at once from inside
  // its call. The call below then finds the request already reported.
  fullscreen_request_frame_ = frame->GetGlobalId();
  base::WeakPtr<PageContents> self = GetWeakPtr();
  if (delegate_)
    delegate_->EnterFullscreenModeForTab(frame, options);
  // A delegate that answered at once has the page in full screen now; one that answers later
  // synchronises again when it does.
  if (self)
    SynchronizeVisualProperties();
}

void PageContents::ExitFullscreen() {
  base::WeakPtr<PageContents> self = GetWeakPtr();
  if (delegate_)
    delegate_->ExitFullscreenModeForTab(this);
  if (self)
    SynchronizeVisualProperties();
}

void PageContents::OnExitFullscreen(FrameHost* frame) {
  ExitFullscreen();
}

// Three states come from two fields: no frame recorded is idle, a frame recorded without
// `pointer_locked_` is waiting for the delegate, and both together is locked.
// GotResponseToPointerLockRequest() and LostPointerLock() move between them.
void PageContents::OnRequestPointerLock(FrameHost* frame,
                                        bool user_gesture,
                                        bool last_unlocked_by_target) {
  // The recorded frame is looked up, not just compared with the empty id, so a request whose frame
  // has gone does not block a new one.
  if (pointer_locked_ || FrameFromGlobalId(pointer_lock_frame_)) {
    // Locked already, or a request waits for the delegate.
    if (mojom::Renderer* renderer = frame->GetProcess()->renderer()) {
      renderer->PointerLockResponse(frame->GetRoutingID(),
                                    static_cast<int32_t>(PointerLockResult::kAlreadyLocked));
    }
    return;
  }
  pointer_lock_frame_ = frame->GetGlobalId();
  if (!delegate_) {
    GotResponseToPointerLockRequest(PointerLockResult::kPermissionDenied);
    return;
  }
  delegate_->RequestPointerLock(this, user_gesture, last_unlocked_by_target);
}

// Settles the waiting request. Success keeps the frame recorded as the holder, and another result
// frees the slot for the next request. When the asking frame is no longer live the answer is
// dropped and no lock is recorded, even for success.
void PageContents::GotResponseToPointerLockRequest(PointerLockResult result) {
  if (pointer_locked_)
    return;  // No request waits.
  FrameHost* frame = FrameFromGlobalId(pointer_lock_frame_);
  if (!frame || !frame->IsRenderFrameLive() || !frame->GetProcess()->renderer()) {
    pointer_lock_frame_ = GlobalFrameId();
    return;
  }
  pointer_locked_ = result == PointerLockResult::kSuccess;
  if (!pointer_locked_)
    pointer_lock_frame_ = GlobalFrameId();
  frame->GetProcess()->renderer()->PointerLockResponse(frame->GetRoutingID(),
                                                       static_cast<int32_t>(result));
}

// The state is cleared before the renderer and the delegate are told, so a call back into this
// method returns at the first test.
void PageContents::LostPointerLock() {
  if (!pointer_locked_)
    return;
  pointer_locked_ = false;
  FrameHost* frame = FrameFromGlobalId(pointer_lock_frame_);
  pointer_lock_frame_ = GlobalFrameId();
  if (frame && frame->IsRenderFrameLive() && frame->GetProcess()->renderer())
    frame->GetProcess()->renderer()->PointerLockLost(frame->GetRoutingID());
  if (delegate_)
    delegate_->LostPointerLock();
}

// Just the frame that holds the lock can give it up; a request from another frame is ignored.
void PageContents::OnUnlockPointer(FrameHost* frame) {
  if (pointer_locked_ && frame->GetGlobalId() == pointer_lock_frame_)
    LostPointerLock();
}

// Unlike the pointer lock, a new request takes the place of an earlier one, whether that was
// waiting or granted. The lock counts as off until the delegate answers.
void PageContents::OnRequestKeyboardLock(FrameHost* frame, bool esc_key_locked) {
  keyboard_locked_ = false;
  keyboard_lock_frame_ = frame->GetGlobalId();
  if (!delegate_) {
    GotResponseToKeyboardLockRequest(false);
    return;
  }
  delegate_->RequestKeyboardLock(this, esc_key_locked);
}

// The answer goes to the frame that asked last. A grant leaves the frame recorded, so that
// OnCancelKeyboardLock() can match it later; a refusal, or a frame that is no longer live, clears
// the record.
void PageContents::GotResponseToKeyboardLockRequest(bool allowed) {
  FrameHost* frame = FrameFromGlobalId(keyboard_lock_frame_);
  if (!frame || !frame->IsRenderFrameLive() || !frame->GetProcess()->renderer()) {
    keyboard_lock_frame_ = GlobalFrameId();
    keyboard_locked_ = false;
    return;
  }
  keyboard_locked_ = allowed;
  if (!allowed)
    keyboard_lock_frame_ = GlobalFrameId();
  frame->GetProcess()->renderer()->KeyboardLockResponse(frame->GetRoutingID(), allowed);
}

// Works for a lock that is held and for a request still waiting, since both keep the frame
// recorded. The delegate is told after the state has been cleared.
void PageContents::OnCancelKeyboardLock(FrameHost* frame) {
  if (frame->GetGlobalId() != keyboard_lock_frame_)
    return;
  keyboard_locked_ = false;
  keyboard_lock_frame_ = GlobalFrameId();
  if (delegate_)
    delegate_->CancelKeyboardLockRequest(this);
}

// Input.

namespace {

// The main frame's renderer, when the frame is live there.
mojom::Renderer* LiveRendererOf(FrameHost* frame) {
  return frame && frame->IsRenderFrameLive() ? frame->GetProcess()->renderer() : nullptr;
}

}  // namespace

// A key is offered three times: to the delegate before the page, to the page, and to the delegate
// again when the page did not prevent it. The delegate's first turn may handle the key or destroy
// the page, and either ends the path there.
void PageContents::ForwardKeyboardEvent(const NativeWebKeyboardEvent& event) {
  base::WeakPtr<PageContents> self = GetWeakPtr();
  if (delegate_) {
    const KeyboardEventProcessingResult result = delegate_->PreHandleKeyboardEvent(this, event);
    if (!self || result == KeyboardEventProcessingResult::kHandled ||
        result == KeyboardEventProcessingResult::kHandledDontUpdateEvent) {
      return;
    }
  }
  // Holds its own copy of the event, because the renderer answers after the caller's reference may
  // have ended. Without a live renderer it is run at once with false, so that the delegate's
  // shortcuts still work on a page that has crashed.
  auto after_page = base::BindOnce(
      [](PageContents* page, NativeWebKeyboardEvent event, bool prevented) {
        if (!prevented && page->delegate_)
          page->delegate_->HandleKeyboardEvent(page, event);
      },
      self, event);
  FrameHost* main = GetPrimaryMainFrame();
  mojom::Renderer* renderer = LiveRendererOf(main);
  if (!renderer) {
    std::move(after_page).Run(false);
    return;
  }
  mojom::KeyboardEventParams params;
  params.type = static_cast<int32_t>(event.event.type);
  params.modifiers = event.event.modifiers;
  params.windows_key_code = event.event.windows_key_code;
  // The text is filled up to the first null character: 'a' followed by zeros is sent as "a".
  for (char16_t c : event.event.text) {
    if (c == 0)
      break;
    params.text.push_back(c);
  }
  renderer->DispatchKeyboardEvent(main->GetRoutingID(), params, std::move(after_page));
}

// The page gets the wheel first, and zooming is what remains when it does not prevent the event.
// With Control held, a delta_y of 120 passes true to the delegate and -120 passes false; a purely
// sideways turn has delta_y 0 and does nothing.
void PageContents::ForwardWheelEvent(const WebMouseWheelEvent& event) {
  auto after_page = base::BindOnce(
      [](PageContents* page, int32_t modifiers, float delta_y, bool prevented) {
        if (prevented || !page->delegate_ || delta_y == 0 ||
            !(modifiers & WebInputEvent::kControlKey)) {
          return;
        }
        page->delegate_->ContentsZoomChange(delta_y > 0);
      },
      GetWeakPtr(), event.modifiers, event.delta_y);
  FrameHost* main = GetPrimaryMainFrame();
  mojom::Renderer* renderer = LiveRendererOf(main);
  if (!renderer) {
    std::move(after_page).Run(false);
    return;
  }
  renderer->DispatchWheelEvent(main->GetRoutingID(), event.modifiers, event.delta_x, event.delta_y,
                               std::move(after_page));
}

// Event types other than mouse ones are dropped, as are events for a page without a live renderer.
// The page's answer is ignored, because the delegate has no turn after a mouse event.
void PageContents::ForwardMouseEvent(const WebMouseEvent& event) {
  if (!WebInputEvent::IsMouseEventType(event.type))
    return;
  FrameHost* main = GetPrimaryMainFrame();
  mojom::Renderer* renderer = LiveRendererOf(main);
  if (!renderer)
    return;
  mojom::MouseEventParams params;
  params.type = static_cast<int32_t>(event.type);
  params.button = static_cast<int32_t>(event.button);
  params.x = event.position_in_widget.x();
  params.y = event.position_in_widget.y();
  params.modifiers = event.modifiers;
  params.click_count = event.click_count;
  renderer->DispatchMouseEvent(main->GetRoutingID(), params, base::BindOnce([](bool prevented) {}));
}

// Find in page.

void PageContents::Find(int request_id,
                        const std::u16string& search_text,
                        const FindOptions& options) {
  FrameHost* main = GetPrimaryMainFrame();
  mojom::Renderer* renderer = LiveRendererOf(main);
  if (search_text.empty() || !renderer) {
    // Nothing to search: the one reply says so.
    if (delegate_)
      delegate_->FindReply(this, request_id, 0, gfx::Rect(), 0, true);
    return;
  }
  mojom::FindParams params;
  params.request_id = request_id;
  params.text = search_text;
  params.forward = options.forward;
  params.match_case = options.match_case;
  params.new_session = options.new_session;
  renderer->Find(main->GetRoutingID(), params);
}

void PageContents::StopFinding(StopFindAction action) {
  FrameHost* main = GetPrimaryMainFrame();
  if (mojom::Renderer* renderer = LiveRendererOf(main))
    renderer->StopFinding(main->GetRoutingID(), static_cast<int32_t>(action));
}

namespace {

// Shared path of the edit commands. It does nothing without a live renderer, and the clipboard is
// written just when the renderer says that something was copied, so an empty selection need not
// wipe it.
void SendEditCommand(FrameHost* frame, mojom::EditCommandParams params) {
  mojom::Renderer* renderer = LiveRendererOf(frame);
  if (!renderer)
    return;
  renderer->ExecuteEditCommand(
      frame->GetRoutingID(), params, base::BindOnce([](bool copied, const std::u16string& text) {
        // The renderer answers on this (the UI) thread, whose clipboard the user's copy fills.
        if (copied)
          ui::ScopedClipboardWriter(ui::ClipboardBuffer::kCopyPaste).WriteText(text);
      }));
}

}  // namespace

// For the two paste commands the text is read from the clipboard here and travels with the
// command, and the `text` argument is ignored. Other commands pass `text` through.
void PageContents::ExecuteEditCommand(mojom::EditCommand command, std::u16string text) {
  mojom::EditCommandParams params;
  params.command = command;
  if (command == mojom::EditCommand::kPaste || command == mojom::EditCommand::kPasteAndMatchStyle)
    params.text = ui::Clipboard::GetForCurrentThread()->ReadText(ui::ClipboardBuffer::kCopyPaste);
  else
    params.text = std::move(text);
  SendEditCommand(GetPrimaryMainFrame(), std::move(params));
}

void PageContents::AdjustSelection(int32_t start_adjust, int32_t end_adjust) {
  mojom::EditCommandParams params;
  params.command = mojom::EditCommand::kAdjustSelection;
  params.start_adjust = start_adjust;
  params.end_adjust = end_adjust;
  SendEditCommand(GetPrimaryMainFrame(), std::move(params));
}

// Brings the renderer's results for Find() to the delegate. Replies from subframes are dropped,
// since Find() asks the main frame.
void PageContents::OnFindReply(FrameHost* frame,
                               int request_id,
                               int number_of_matches,
                               const gfx::Rect& selection_rect,
                               int active_match_ordinal,
                               bool final_update) {
  if (frame->IsInPrimaryMainFrame() && delegate_) {
    // The counts come from the renderer and are brought into range: 3 matches with ordinal 7
    // become 3 and 3, and -1 matches with ordinal 2 become 0 and 0. Raising a negative count to 0
    // also keeps the upper bound of std::clamp from falling below the lower one, which it does not
    // allow.
    delegate_->FindReply(this, request_id, std::max(0, number_of_matches), selection_rect,
                         std::clamp(active_match_ordinal, 0, std::max(0, number_of_matches)),
                         final_update);
  }
}

// The page's override comes first, then the client's string, and without a client the result is
// empty.
std::string PageContents::GetUserAgent() const {
  if (!user_agent_override_.ua_string_override.empty())
    return user_agent_override_.ua_string_override;
  ContentClient* client = GetContentClient();
  return client && client->browser() ? client->browser()->GetUserAgent() : std::string();
}

void PageContents::SetAudible(bool audible) {
  if (audible_ == audible)
    return;
  audible_ = audible;
  for (PageContentsObserver& observer : observers_)
    observer.OnAudioStateChanged(audible);
}

// Keeps no state, unlike SetAudible(): repeated calls with the same value reach the observers
// again.
void PageContents::NotifyMediaPlaying(bool playing) {
  for (PageContentsObserver& observer : observers_) {
    if (playing)
      observer.MediaStartedPlaying();
    else
      observer.MediaStoppedPlaying();
  }
}

// No colour differs from every colour, so going from none to 0 is a change and is reported.
void PageContents::SetThemeColor(std::optional<uint32_t> argb) {
  if (theme_color_ == argb)
    return;
  theme_color_ = argb;
  for (PageContentsObserver& observer : observers_)
    observer.DidChangeThemeColor();
}

void PageContents::NotifyPluginCrashed(const base::FilePath& plugin_path, int plugin_pid) {
  for (PageContentsObserver& observer : observers_)
    observer.PluginCrashed(plugin_path, plugin_pid);
}

void PageContents::NotifyFocusChanged(bool focused) {
  for (PageContentsObserver& observer : observers_) {
    if (focused)
      observer.OnPageContentsFocused();
    else
      observer.OnPageContentsLostFocus();
  }
}

// Looks at the metadata override alone. An override of the user agent string without metadata
// still gives the client's metadata.
UserAgentMetadata PageContents::GetUserAgentMetadata() const {
  if (user_agent_override_.ua_metadata_override)
    return *user_agent_override_.ua_metadata_override;
  ContentClient* client = GetContentClient();
  return client && client->browser() ? client->browser()->GetUserAgentMetadata()
                                     : UserAgentMetadata();
}

// Returns false, with nothing started, when no valid URL has committed, when the main file is
// empty or when `type` lies outside the range from kHtmlOnly to kMhtml, which a value cast from a
// number can do. Otherwise the download manager of the page's context decides.
bool PageContents::SavePage(const base::FilePath& main_file,
                            const base::FilePath& resources_dir,
                            SavePageType type) {
  const url::Url& url = GetLastCommittedURL();
  if (!url.is_valid() || main_file.empty() || type < SavePageType::kHtmlOnly ||
      type > SavePageType::kMhtml) {
    return false;
  }
  DownloadManager* manager = DownloadManager::ForContext(browser_context_);
  return manager && manager->StartSavePackage(this, url, main_file, resources_dir, type);
}

// Dropping the cached preferences makes the next GetWebPreferences() build them again with the
// flag applied, so a reference obtained earlier must not be used afterwards. Windows the page
// opens later inherit the flag in OnCreateNewWindow().
void AllowFileAccessFromFilesForTesting(PageContents* page) {
  page->file_access_from_files_for_testing_ = true;
  page->web_prefs_.reset();
}

}  // namespace content
