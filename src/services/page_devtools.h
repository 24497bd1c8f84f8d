// PageDevTools: the DevTools host of one page: it owns the inspected page, opens and closes the
// DevTools front end (a page of its own, or an external one set by the embedder) and tells its
// view delegate when the front end opens, closes or takes the focus.
//
//   auto devtools = std::make_unique<PageDevTools>(std::move(page), prefs, /*guest=*/false);
//   devtools->SetViewDelegate(this);
//   devtools->ShowDevTools(/*activate=*/true);     // DevToolsOpened()
//
// It also owns the toolkit view that shows the page in a window: the content view of a page window
// and the view a page view places. The view is owned by its client (this host), so a window that
// shows it never deletes it.
//
// TODO: docking and its persisted bounds and zoom, the front end's host protocol and file
// requests, attaching to the engine's DevTools agent of the page.
//
// Ownership: owns the inspected page (until ReleaseInspectedContents or PassInspectedContents)
// unless it was made for a page that another owns, and its own front-end page; the view delegate
// and an external front end are not owned. The inspected page is held weakly besides: a page that
// another owns may go first. Threading: UI thread.
#ifndef SRC_SERVICES_PAGE_DEVTOOLS_H_
#define SRC_SERVICES_PAGE_DEVTOOLS_H_

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/values.h"
#include "engine/base/weak_ptr.h"
#include "engine/ui/view.h"

namespace content {
class PageContents;
}

namespace prefs {
class PrefService;
}

namespace brindlex {

// What happens to the DevTools view.
class PageDevToolsViewDelegate {
 public:
  virtual void DevToolsOpened() = 0;
  virtual void DevToolsClosed() = 0;
  virtual void DevToolsFocused() = 0;

 protected:
  virtual ~PageDevToolsViewDelegate() = default;
};

// What the front end asks of the embedder that the host does not handle itself.
class PageDevToolsHostDelegate {
 public:
  // The front end asked for the inspected page to be reloaded (kReloadInspectedPageRequest).
  virtual void DevToolsReloadPageRequested() = 0;

 protected:
  virtual ~PageDevToolsHostDelegate() = default;
};

// The front end's message that asks for the inspected page to be reloaded (42 characters).
inline constexpr std::string_view kReloadInspectedPageRequest =
    R"({"method":"reloadInspectedPage","args":[]})";
static_assert(kReloadInspectedPageRequest.size() == 42);

class PageDevTools {
 public:
  PageDevTools(std::unique_ptr<content::PageContents> inspected,
               prefs::PrefService* prefs,
               bool guest);
  // For a page that another owns (one the engine made by itself).
  PageDevTools(content::PageContents* inspected, prefs::PrefService* prefs, bool guest);
  PageDevTools(const PageDevTools&) = delete;
  PageDevTools& operator=(const PageDevTools&) = delete;
  // The front end goes first, then the inspected page (when still owned).
  ~PageDevTools();

  void SetViewDelegate(PageDevToolsViewDelegate* delegate) { view_delegate_ = delegate; }
  void SetHostDelegate(PageDevToolsHostDelegate* delegate) { host_delegate_ = delegate; }

  // A message of the front end to its host.
  // TODO: the host protocol's other requests.
  void HandleMessageFromFrontEnd(std::string_view message);

  // Null once released, and once the page went.
  content::PageContents* GetInspectedContents() const { return inspected_.get(); }
  // Forgets the inspected page without deleting it (its owner deletes it), and closes DevTools.
  void ReleaseInspectedContents();
  // Hands the inspected page to a new owner (the page that embeds a guest); it is still
  // inspected. Null when the host does not own it.
  std::unique_ptr<content::PageContents> PassInspectedContents();

  // Opens the front end (once; a second call only reports it again) and tells the delegate.
  void ShowDevTools(bool activate);
  void CloseDevTools();
  bool IsDevToolsShowing() const { return showing_; }
  // Where the front end shows ("right", "bottom", "undocked", "detach"; empty: as last time).
  void SetDockState(std::string dock_state) { dock_state_ = std::move(dock_state); }
  const std::string& dock_state() const { return dock_state_; }
  // The title of the front end's window, as the application set it.
  void SetDevToolsTitle(std::u16string title) { title_ = std::move(title); }
  const std::u16string& devtools_title() const { return title_; }
  // The external front end when one was set, else the own one; null while none exists.
  content::PageContents* GetFrontEndContents() const;
  // The embedder's own front-end page; null goes back to the host's own.
  void SetExternalFrontEnd(content::PageContents* front_end) { external_front_end_ = front_end; }

  // Calls `object_name`.`method_name`(`argument`) in the front end's main frame; nothing when no
  // front end exists or its frame is not live.
  void CallFrontEndMethod(std::string_view object_name,
                          std::string_view method_name,
                          const base::Value& argument);

  bool guest() const { return guest_; }

  // The toolkit view that shows the page; it lives as long as this host.
  views::View* GetDevToolsView() const { return view_.get(); }

 private:
  std::unique_ptr<content::PageContents> owned_;
  base::WeakPtr<content::PageContents> inspected_;
  prefs::PrefService* const prefs_;
  const bool guest_;
  std::unique_ptr<content::PageContents> front_end_;
  content::PageContents* external_front_end_ = nullptr;
  PageDevToolsViewDelegate* view_delegate_ = nullptr;
  PageDevToolsHostDelegate* host_delegate_ = nullptr;
  bool showing_ = false;
  std::string dock_state_;
  std::u16string title_;
  std::unique_ptr<views::View> view_;
};

}  // namespace brindlex

#endif  // SRC_SERVICES_PAGE_DEVTOOLS_H_
