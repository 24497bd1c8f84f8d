// The browser client's answers on how pages behave: the preferences every page starts with, what
// becomes of URLs of protocols the engine cannot load, and the notification permission.
//
// Preferences (PagePreferencesOverride), asked when a page starts and after each document its
// main frame commits:
//   - script, web security, plug-ins, windows closed by script, local storage, databases, WebGL 1
//     and 2 on; insecure content in secure pages off; page scale fixed at 1;
//   - a link or file dropped on the page does not navigate it;
//   - the colour scheme follows the system theme; fonts from the localised defaults;
//   - then the page's web settings, where it has them (PageServicesLink::ApplyWebSettings);
//   - last, whatever the settings say: reading file: URLs from file: documents, script access to
//     the clipboard and pasting through the document stay off unless the document the main frame
//     shows is one of the application's own (application_origin.h). A remote document never gets
//     them, and nothing turns them on by default.
//
// External protocols (ExternalProtocolHandle): the URL is escaped for the platform's handler and
// opened only once the page's permission helper granted the open-external permission (the
// arbiter's rule: the application's handler, else a user gesture and a web scheme), on a task of
// its own so that the navigation that asked has ended first.
//
// Threading: UI thread.
#ifndef SRC_BROWSER_PAGE_POLICY_H_
#define SRC_BROWSER_PAGE_POLICY_H_

#include "engine/base/callback.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/frame_host.h"
#include "engine/content/renderer_preferences.h"
#include "engine/content/web_preferences.h"
#include "engine/url/url.h"

namespace content {
class PageContents;
}

namespace brindlex {

// What the page policy asks of the browser services and the platform, which sit above this layer
// and link themselves (EmbedderBrowserClient::SetPageServicesLink).
class PageServicesLink {
 public:
  using PermissionAnswer = base::OnceCallback<void(bool allowed)>;

  // Copies the switches of the page's web-settings record, when it has one, over `prefs` and
  // `renderer_prefs`.
  virtual void ApplyWebSettings(content::PageContents* page,
                                content::WebPreferences* prefs,
                                content::RendererPreferences* renderer_prefs) = 0;
  // Ask the page's permission helper; false, with `answer` dropped unrun, when the page has none.
  virtual bool AskOpenExternalPermission(content::PageContents* page,
                                         content::FrameHost* frame,
                                         const url::Url& url,
                                         bool user_gesture,
                                         PermissionAnswer answer) = 0;
  virtual bool AskNotificationPermission(content::PageContents* page,
                                         content::FrameHost* frame,
                                         PermissionAnswer answer) = 0;
  // Hands `url` to the platform's handler of its scheme, with the default options; what the
  // platform answers is not reported.
  virtual void OpenExternal(const url::Url& url) = 0;

 protected:
  virtual ~PageServicesLink() = default;
};

// `link` may be null: no web settings apply.
void PagePreferencesOverride(content::PageContents* page,
                             content::WebPreferences* prefs,
                             PageServicesLink* link);

// Posts ExternalProtocolAsk to the current thread; the caller answers "handled". `initiator` is
// looked up again when the task runs (the primary main frame stands in once it is gone).
void ExternalProtocolHandle(const url::Url& url,
                            content::PageContentsGetter page_getter,
                            content::FrameHost* initiator,
                            bool user_gesture,
                            PageServicesLink* link);

// Answers (allowed, whether the page's audio was muted when it asked) through the page's permission
// helper; (false, false) at once for a frame without page or helper, or without `link`.
void NotificationPermissionRequest(
    content::FrameHost* frame,
    content::ContentBrowserClient::NotificationPermissionCallback callback,
    PageServicesLink* link);

}  // namespace brindlex

#endif  // SRC_BROWSER_PAGE_POLICY_H_
