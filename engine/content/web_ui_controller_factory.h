// The engine's web UI: pages of internal hosts whose behaviour a page controller supplies.
//
//   WebUi                   the web UI of one page contents (what a controller is given)
//   WebUiController         a page controller; the engine owns it with the page's web UI
//   WebUiControllerFactory  answers which URLs are web-UI pages and makes their controllers;
//                           the embedder registers its factories with
//                           RegisterWebUiControllerFactory()
//
// A URL's web-UI type is an opaque id: kNoWebUi for a URL that is no web-UI page, otherwise any
// value the factory chooses (the engine only compares ids).
//
// Ownership: registered factories are not owned and must live to the end of the process.
// Threading: factories are registered on the UI thread before the main loop runs, and asked on
// the UI thread.
#ifndef ENGINE_CONTENT_WEB_UI_CONTROLLER_FACTORY_H_
#define ENGINE_CONTENT_WEB_UI_CONTROLLER_FACTORY_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace content {

class BrowserContext;
class PageContents;

class WebUi {
 public:
  explicit WebUi(PageContents* page_contents) : page_contents_(page_contents) {}
  WebUi(const WebUi&) = delete;
  WebUi& operator=(const WebUi&) = delete;

  PageContents* GetPageContents() const { return page_contents_; }

 private:
  PageContents* const page_contents_;
};

class WebUiController {
 public:
  virtual ~WebUiController() = default;
};

using WebUiTypeId = const void*;
inline constexpr WebUiTypeId kNoWebUi = nullptr;

class WebUiControllerFactory {
 public:
  virtual ~WebUiControllerFactory() = default;

  virtual WebUiTypeId GetWebUiType(BrowserContext* browser_context, const std::string& url) = 0;
  virtual bool UseWebUiForUrl(BrowserContext* browser_context, const std::string& url) = 0;
  // A new controller for `web_ui`'s page at `url`, or null when the factory has none for it.
  virtual std::unique_ptr<WebUiController> CreateWebUiControllerForUrl(WebUi* web_ui,
                                                                       const std::string& url) = 0;
};

// Registering a factory twice keeps one registration.
void RegisterWebUiControllerFactory(WebUiControllerFactory* factory);
// In registration order.
std::vector<WebUiControllerFactory*> GetWebUiControllerFactories();

// The host component of `url` as the engine's URL parser gives it: what lies between "//" after
// the scheme and the first '/', '?' or '#', without user information and port; host names are
// lower-cased. Empty for a URL without an authority.
std::string UrlHostOf(std::string_view url);

}  // namespace content

#endif  // ENGINE_CONTENT_WEB_UI_CONTROLLER_FACTORY_H_
