// WebUiControllerFactory: tells the engine which pages are the runtime's internal web-UI pages
// and makes their page controllers (internal_page_controllers.h). A URL is one of them by its
// host alone (byte-wise, case-sensitive; the scheme and path are not looked at):
//   kDevToolsPageHost       the DevTools front-end pages    -> DevToolsPageController
//   kAccessibilityPageHost  the accessibility inspection page -> AccessibilityPageController
//
// The start-up stages register the factory with the engine before the main loop runs (through
// the embedder browser client's stages delegate).
//
// Ownership: one instance per process, made by the first WebUiFactoryGet() and deleted by the
// process's at-exit list, which also clears the slot (a later WebUiFactoryGet() makes it anew).
// Threading: WebUiFactoryGet() from any thread (one thread makes the instance, others wait for
// it); the engine asks the factory on the UI thread.
#ifndef SRC_BROWSER_WEB_UI_FACTORY_H_
#define SRC_BROWSER_WEB_UI_FACTORY_H_

#include <memory>
#include <string>
#include <string_view>

#include "engine/content/web_ui_controller_factory.h"

namespace brindlex {

inline constexpr std::string_view kDevToolsPageHost = "devtools";
inline constexpr std::string_view kAccessibilityPageHost = "accessibility";

class WebUiControllerFactory : public content::WebUiControllerFactory {
 public:
  WebUiControllerFactory() = default;
  WebUiControllerFactory(const WebUiControllerFactory&) = delete;
  WebUiControllerFactory& operator=(const WebUiControllerFactory&) = delete;
  ~WebUiControllerFactory() override = default;

  // The factory's own identity for the two hosts, content::kNoWebUi for any other.
  content::WebUiTypeId WebUiTypeForUrl(content::BrowserContext* browser_context,
                                       const std::string& url);
  bool UsesWebUiForUrl(content::BrowserContext* browser_context, const std::string& url);
  // Null for a host that is neither of the two.
  std::unique_ptr<content::WebUiController> WebUiControllerForUrl(content::WebUi* web_ui,
                                                                  const std::string& url);

  // content::WebUiControllerFactory:
  content::WebUiTypeId GetWebUiType(content::BrowserContext* browser_context,
                                    const std::string& url) override;
  bool UseWebUiForUrl(content::BrowserContext* browser_context, const std::string& url) override;
  std::unique_ptr<content::WebUiController> CreateWebUiControllerForUrl(
      content::WebUi* web_ui,
      const std::string& url) override;
};

// The process's factory (see the file comment).
WebUiControllerFactory* WebUiFactoryGet();

}  // namespace brindlex

#endif  // SRC_BROWSER_WEB_UI_FACTORY_H_
