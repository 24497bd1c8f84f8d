/*
 * Decides by a URL's host whether a page is an internal web-UI page and builds its controller. The
 * type lookup and the controller creation each compare the host themselves, so a new host must be
 * added to both; otherwise a page is claimed but gets no controller. The engine's overrides
 * forward to these methods. The instance is made lazily under a mutex that its deletion at exit
 * also takes.
 */
#include "src/browser/web_ui_factory.h"

#include <mutex>

#include "engine/base/at_exit.h"
#include "engine/content/page_contents.h"
#include "src/browser/internal_page_controllers.h"

namespace brindlex {

namespace {

std::mutex g_factory_mutex;
WebUiControllerFactory* g_factory = nullptr;

void DeleteFactory(void*) {
  std::lock_guard<std::mutex> hold(g_factory_mutex);
  delete g_factory;
  g_factory = nullptr;
}

}  // namespace

WebUiControllerFactory* WebUiFactoryGet() {
  std::lock_guard<std::mutex> hold(g_factory_mutex);
  if (!g_factory) {
    g_factory = new WebUiControllerFactory;
    // Registered once for each instance made, so one made after a deletion is deleted in its turn.
    base::AtExitManager::RegisterCallback(&DeleteFactory, nullptr);
  }
  return g_factory;
}

content::WebUiTypeId WebUiControllerFactory::WebUiTypeForUrl(
    content::BrowserContext* /*browser_context*/,
    const std::string& url) {
  const std::string host = content::UrlHostOf(url);
  if (host == kDevToolsPageHost || host == kAccessibilityPageHost)
    return this;
  return content::kNoWebUi;
}

bool WebUiControllerFactory::UsesWebUiForUrl(content::BrowserContext* browser_context,
                                             const std::string& url) {
  return WebUiTypeForUrl(browser_context, url) != content::kNoWebUi;
}

std::unique_ptr<content::WebUiController> WebUiControllerFactory::WebUiControllerForUrl(
    content::WebUi* web_ui,
    const std::string& url) {
  const std::string host = content::UrlHostOf(url);
  if (host == kDevToolsPageHost) {
    content::PageContents* page = web_ui->GetPageContents();
    // A web UI without page contents still gets a controller, with a null browser context.
    return std::make_unique<DevToolsPageController>(page ? page->GetBrowserContext() : nullptr,
                                                    web_ui);
  }
  if (host == kAccessibilityPageHost)
    return std::make_unique<AccessibilityPageController>(web_ui);
  return nullptr;
}

// content::WebUiControllerFactory:

content::WebUiTypeId WebUiControllerFactory::GetWebUiType(content::BrowserContext* browser_context,
                                                          const std::string& url) {
  return WebUiTypeForUrl(browser_context, url);
}

bool WebUiControllerFactory::UseWebUiForUrl(content::BrowserContext* browser_context,
                                            const std::string& url) {
  return UsesWebUiForUrl(browser_context, url);
}

std::unique_ptr<content::WebUiController> WebUiControllerFactory::CreateWebUiControllerForUrl(
    content::WebUi* web_ui,
    const std::string& url) {
  return WebUiControllerForUrl(web_ui, url);
}

}  // namespace brindlex
