/*
 * Answers the browser layer's questions about a page by looking up what belongs to that page and
 * forwarding to it: its settings are written into the caller's preference structs, and permission
 * requests go to its helper together with the answer callback. External URLs involve no page and
 * go straight to the platform. The single object has no fields, so calls share no state here and
 * need no order.
 */
#include "src/app/page_services_link.h"

#include <string>
#include <utility>

#include "engine/base/logging.h"
#include "src/platform_win/shell_operations.h"
#include "src/services/contents_permission_helper.h"
#include "src/services/page_web_settings.h"

namespace brindlex {

namespace {

class PageServices : public PageServicesLink {
 public:
  void ApplyWebSettings(content::PageContents* page,
                        content::WebPreferences* prefs,
                        content::RendererPreferences* renderer_prefs) override {
    if (const PageWebSettings* settings = GetPageWebSettings(page))
      ApplyPageWebSettings(*settings, prefs, renderer_prefs);
  }

  bool AskOpenExternalPermission(content::PageContents* page,
                                 content::FrameHost* frame,
                                 const url::Url& url,
                                 bool user_gesture,
                                 PermissionAnswer answer) override {
    ContentsPermissionHelper* helper = ContentsPermissionHelper::FromContents(page);
    // Without a helper `answer` is destroyed unrun, so false is the caller's only sign that no
    // reply will come.
    if (!helper)
      return false;
    helper->AskOpenExternalPermission(frame, std::move(answer), user_gesture, url);
    return true;
  }

  bool AskNotificationPermission(content::PageContents* page,
                                 content::FrameHost* frame,
                                 PermissionAnswer answer) override {
    ContentsPermissionHelper* helper = ContentsPermissionHelper::FromContents(page);
    if (!helper)
      return false;
    helper->AskNotificationPermission(frame, std::move(answer));
    return true;
  }

  void OpenExternal(const url::Url& url) override {
    // The caller gets no result: a failure reaches only the log, and an empty error logs nothing.
    OpenExternalAsync(url.href(), OpenExternalOptions(), base::BindOnce([](std::string error) {
                        if (!error.empty())
                          LOG(WARNING) << "a page's external link was not opened: " << error;
                      }));
  }
};

}  // namespace

PageServicesLink* PageServicesLinkGet() {
  static PageServices* const link = new PageServices;
  return link;
}

}  // namespace brindlex
