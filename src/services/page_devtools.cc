/*
 * Ties an inspected page to its DevTools front end and to the view that shows it. Showing creates
 * a front-end page unless one exists or an external one is set; closing deletes the host's own.
 * The view delegate hears of opening, focus and closing, while a reload request from the front end
 * goes to the host delegate. Calls the other way are sent as script text to the front end's main
 * frame.
 */
#include "src/services/page_devtools.h"

#include <utility>

#include "engine/base/json_writer.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/content/widget_host_view.h"

namespace brindlex {

namespace {

// The toolkit view that shows the page: the page's own view takes its size, as a view bound to
// a window does, so that what the page lays out and what capturers read is what shows.
class InspectedPageView : public views::View {
 public:
  explicit InspectedPageView(base::WeakPtr<content::PageContents> page) : page_(page) {}

  void OnBoundsChanged(const gfx::Rect& previous_bounds) override {
    content::PageContents* page = page_.get();
    // An offscreen page follows its window through a view of its own.
    if (!page || page->create_params().offscreen)
      return;
    if (content::WidgetHostView* view = page->GetMainWidgetHostView())
      view->SetSize(size());
  }

 private:
  const base::WeakPtr<content::PageContents> page_;
};

}  // namespace

PageDevTools::PageDevTools(std::unique_ptr<content::PageContents> inspected,
                           prefs::PrefService* prefs,
                           bool guest)
    : PageDevTools(inspected.get(), prefs, guest) {
  // The delegated constructor has already used the page to make its weak pointer, so the page must
  // not be null, and ownership moves only now.
  owned_ = std::move(inspected);
}

// The page must not be null, as it is dereferenced here. The view copies inspected_, so that
// member has to stay declared before view_.
PageDevTools::PageDevTools(content::PageContents* inspected, prefs::PrefService* prefs, bool guest)
    : inspected_(inspected->GetWeakPtr()),
      prefs_(prefs),
      guest_(guest),
      view_(std::make_unique<InspectedPageView>(inspected_)) {
  view_->set_owned_by_client();
}

PageDevTools::~PageDevTools() {
  // Both delegates are dropped first, so the teardown below cannot report to them.
  view_delegate_ = nullptr;
  host_delegate_ = nullptr;
  front_end_.reset();
  // Cleared before the page is deleted, so GetInspectedContents() already answers null to code
  // that runs during its destruction.
  inspected_.reset();
  owned_.reset();
  // The view leaves the window that still shows it.
  if (views::View* parent = view_->parent())
    parent->RemoveChildView(view_.get());
  view_.reset();
}

void PageDevTools::ReleaseInspectedContents() {
  // Comes first so that the delegate's DevToolsClosed() can still reach the inspected page.
  CloseDevTools();
  // The page's owner deletes it.
  (void)owned_.release();
  inspected_.reset();
}

std::unique_ptr<content::PageContents> PageDevTools::PassInspectedContents() {
  return std::move(owned_);
}

void PageDevTools::ShowDevTools(bool activate) {
  if (!inspected_)
    return;
  if (!front_end_ && !external_front_end_) {
    front_end_ = content::PageContents::Create(
        content::PageContents::CreateParams(GetInspectedContents()->GetBrowserContext()));
  }
  // Set before the delegate is told, so IsDevToolsShowing() is already true inside its callbacks.
  showing_ = true;
  if (view_delegate_)
    view_delegate_->DevToolsOpened();
  // The delegate is tested again because DevToolsOpened() may have replaced or cleared it.
  if (activate && view_delegate_)
    view_delegate_->DevToolsFocused();
}

void PageDevTools::CloseDevTools() {
  if (!showing_)
    return;
  // Cleared before the callback, so a CloseDevTools() made from DevToolsClosed() returns at once.
  showing_ = false;
  front_end_.reset();
  if (view_delegate_)
    view_delegate_->DevToolsClosed();
}

void PageDevTools::HandleMessageFromFrontEnd(std::string_view message) {
  // Compares the exact text: the same JSON with other spacing is ignored.
  if (message == kReloadInspectedPageRequest && host_delegate_)
    host_delegate_->DevToolsReloadPageRequested();
}

content::PageContents* PageDevTools::GetFrontEndContents() const {
  return external_front_end_ ? external_front_end_ : front_end_.get();
}

void PageDevTools::CallFrontEndMethod(std::string_view object_name,
                                      std::string_view method_name,
                                      const base::Value& argument) {
  content::PageContents* front_end = GetFrontEndContents();
  content::FrameHost* frame = front_end ? front_end->GetPrimaryMainFrame() : nullptr;
  if (!frame || !frame->IsRenderFrameLive())
    return;
  std::string json;
  if (!base::JSONWriter::Write(argument, &json))
    return;
  // Object "Panel", method "show" and argument 5 become "Panel.show(5)". Only the argument is
  // JSON-encoded; both names go in as given, so they have to be valid script names. The script's
  // result is dropped.
  frame->ExecuteScriptInWorld(
      std::string(object_name) + "." + std::string(method_name) + "(" + json + ")",
      /*world_id=*/0, base::BindOnce([](bool ok, const std::string& json) {}));
}

}  // namespace brindlex
