/*
 * Builds the preferences a page runs with and answers its requests to open an external URL or show
 * notifications. Preferences are written in layers, later ones over earlier ones: fixed defaults,
 * theme and fonts, the web settings supplied through PageServicesLink, and finally a step that
 * takes local access back from documents that are not the application's. Both kinds of request are
 * put to the same link, which answers through a once-callback. Without a page or a link, an
 * external URL is dropped, while a notification request still gets a refusal.
 */
#include "src/browser/page_policy.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/navigation_handle.h"
#include "engine/content/page_contents.h"
#include "engine/net/escape.h"
#include "engine/ui/native_theme.h"
#include "src/browser/application_origin.h"
#include "src/browser/font_defaults.h"

namespace brindlex {

namespace {

// Writes each switch without looking at its earlier value, so it has to run before the web
// settings are applied; run after them, it would undo their choices.
void SwitchDefaultsOn(content::WebPreferences* prefs) {
  prefs->javascript_enabled = true;
  prefs->web_security_enabled = true;
  prefs->plugins_enabled = true;
  prefs->allow_scripts_to_close_windows = true;
  prefs->local_storage_enabled = true;
  prefs->databases_enabled = true;
  prefs->webgl1_enabled = true;
  prefs->webgl2_enabled = true;
  prefs->allow_running_insecure_content = false;
  prefs->default_minimum_page_scale_factor = 1.0f;
  prefs->default_maximum_page_scale_factor = 1.0f;
}

// The main frame's document, or the one it is about to commit once its navigation is that far:
// the preferences the page computes then are the new document's.
url::Url MainDocumentURL(content::PageContents* page) {
  content::FrameTreeNode* root = page->GetRootNode();
  if (root && root->navigation_handle() && root->navigation_handle()->IsReadyToCommit())
    return root->navigation_handle()->GetURL();
  content::FrameHost* main_frame = page->GetPrimaryMainFrame();
  return main_frame ? main_frame->GetLastCommittedURL() : url::Url();
}

// Reading other files, the clipboard and pastes are the application's to give, and only to its
// own documents: a remote page that got them could read the user's files or clipboard.
void KeepLocalAccessFromRemoteDocuments(content::PageContents* page,
                                        content::WebPreferences* prefs) {
  // Nothing is granted on this path: an own document keeps just what the earlier steps set.
  if (IsApplicationOwnUrl(MainDocumentURL(page)))
    return;
  prefs->allow_universal_access_from_file_urls = false;
  prefs->allow_file_access_from_file_urls = false;
  prefs->javascript_can_access_clipboard = false;
  prefs->dom_paste_enabled = false;
}

void ExternalUrlOpenIfGranted(const url::Url& escaped_url, PageServicesLink* link, bool granted) {
  if (granted)
    link->OpenExternal(escaped_url);
}

void ExternalProtocolAsk(const url::Url& url,
                         content::GlobalFrameId initiator,
                         bool had_initiator,
                         const content::PageContentsGetter& page_getter,
                         bool user_gesture,
                         PageServicesLink* link) {
  // The page is fetched when the task runs, because it may have closed since the task was posted.
  content::PageContents* page = page_getter.Run();
  if (!page || !link)
    return;
  content::FrameHost* frame = had_initiator ? content::FrameFromGlobalId(initiator) : nullptr;
  // A frame that belongs to another page than the getter's is replaced too, so that the question
  // names a page and a frame of that page.
  if (!frame || frame->GetPageContents() != page)
    frame = page->GetPrimaryMainFrame();
  // The permission question carries the URL as it was given, while the platform's handler receives
  // the escaped form, in which a space has become %20.
  const url::Url escaped_url(net::EscapeExternalHandlerValue(url.href()));
  link->AskOpenExternalPermission(page, frame, url, user_gesture,
                                  base::BindOnce(&ExternalUrlOpenIfGranted, escaped_url, link));
}

}  // namespace

void PagePreferencesOverride(content::PageContents* page,
                             content::WebPreferences* prefs,
                             PageServicesLink* link) {
  SwitchDefaultsOn(prefs);
  page->GetMutableRendererPrefs()->can_accept_load_drops = false;
  prefs->preferred_color_scheme = ui::ShouldUseDarkColors() ? content::PreferredColorScheme::kDark
                                                            : content::PreferredColorScheme::kLight;
  FontDefaultsApply(prefs);
  if (link)
    link->ApplyWebSettings(page, prefs, page->GetMutableRendererPrefs());
  KeepLocalAccessFromRemoteDocuments(page, prefs);
}

void ExternalProtocolHandle(const url::Url& url,
                            content::PageContentsGetter page_getter,
                            content::FrameHost* initiator,
                            bool user_gesture,
                            PageServicesLink* link) {
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&ExternalProtocolAsk, url,
                                initiator ? initiator->GetGlobalId() : content::GlobalFrameId(),
                                initiator != nullptr, std::move(page_getter), user_gesture, link));
}

void NotificationPermissionRequest(
    content::FrameHost* frame,
    content::ContentBrowserClient::NotificationPermissionCallback callback,
    PageServicesLink* link) {
  content::PageContents* page = frame ? frame->GetPageContents() : nullptr;
  if (!page || !link) {
    std::move(callback).Run(false, false);
    return;
  }
  // A muted page's notifications make no sound.
  const bool audio_muted = page->IsAudioMuted();
  // Shared between the helper's answer and the refusal given when there is no helper.
  auto pending = std::make_shared<content::ContentBrowserClient::NotificationPermissionCallback>(
      std::move(callback));
  const bool asked = link->AskNotificationPermission(
      page, frame,
      base::BindOnce(
          [](std::shared_ptr<content::ContentBrowserClient::NotificationPermissionCallback> pending,
             bool audio_muted, bool allowed) {
            // Running the callback empties it, so neither a repeated answer nor the refusal below
            // can run it again.
            if (*pending)
              std::move(*pending).Run(allowed, audio_muted);
          },
          pending, audio_muted));
  // With no helper the bound answer is destroyed unrun, along with its share of the callback. The
  // share held here can still deliver the refusal, without which the requester would get no answer
  // at all.
  if (!asked && *pending)
    std::move(*pending).Run(false, false);
}

}  // namespace brindlex
