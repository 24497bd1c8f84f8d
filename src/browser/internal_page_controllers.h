// The page controllers of the runtime's two internal web-UI pages (web_ui_factory.h): the DevTools
// front-end pages and the accessibility inspection page.
//
// Each holds what the web-UI factory hands it. TODO: what the browser services fill in: the
// DevTools front end's data source, the accessibility page's data source and request handlers
// (registered on construction).
//
// Ownership: the engine owns a controller with its page's web UI; the browser context and the
// web UI outlive it. Threading: UI thread.
#ifndef SRC_BROWSER_INTERNAL_PAGE_CONTROLLERS_H_
#define SRC_BROWSER_INTERNAL_PAGE_CONTROLLERS_H_

#include "engine/content/web_ui_controller_factory.h"

namespace content {
class BrowserContext;
}  // namespace content

namespace brindlex {

// The runtime is built without run-time type information, so the services that fill a
// controller in (and tests) tell the two apart by their page.
enum class InternalPage { kDevTools, kAccessibility };

class InternalPageController : public content::WebUiController {
 public:
  virtual InternalPage page() const = 0;
};

class DevToolsPageController final : public InternalPageController {
 public:
  DevToolsPageController(content::BrowserContext* browser_context, content::WebUi* web_ui)
      : browser_context_(browser_context), web_ui_(web_ui) {}

  InternalPage page() const override { return InternalPage::kDevTools; }

  content::BrowserContext* browser_context() const { return browser_context_; }
  content::WebUi* web_ui() const { return web_ui_; }

 private:
  content::BrowserContext* const browser_context_;
  content::WebUi* const web_ui_;
};

class AccessibilityPageController final : public InternalPageController {
 public:
  explicit AccessibilityPageController(content::WebUi* web_ui) : web_ui_(web_ui) {}

  InternalPage page() const override { return InternalPage::kAccessibility; }

  content::WebUi* web_ui() const { return web_ui_; }

 private:
  content::WebUi* const web_ui_;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_INTERNAL_PAGE_CONTROLLERS_H_
