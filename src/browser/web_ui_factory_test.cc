/*
 * Checks that the factory claims URLs by host alone and makes the fitting controller, and that the
 * page view helper serves as its own drag delegate. The factory test runs one table of URLs
 * through the type lookup, the yes-or-no question and the controller creation, so that the three
 * cannot drift apart.
 */
#include "src/browser/web_ui_factory.h"

#include <memory>
#include <string>

#include "engine/base/at_exit.h"
#include "engine/content/page_contents.h"
#include "gtest/gtest.h"
#include "src/browser/internal_page_controllers.h"
#include "src/browser/page_view_helper.h"

namespace brindlex {
namespace {

enum class Controller { kNone, kDevTools, kAccessibility };

TEST(WebUiFactoryTest, ClaimsTheTwoHostsWhateverTheSchemeAndPath) {
  // The cases cover foreign schemes, a user name and port around the host, a longer host that
  // begins with "devtools", the word in the path only, and URLs with no host.
  const struct {
    const char* url;
    Controller controller;
  } kCases[] = {
      {"devtools://devtools/bundled/inspector.html", Controller::kDevTools},
      {"https://devtools/", Controller::kDevTools},
      {"brindlex://accessibility", Controller::kAccessibility},
      {"brindlex://user@accessibility:8080/x?y#z", Controller::kAccessibility},
      {"brindlex://devtools.example/", Controller::kNone},
      {"https://example.com/devtools", Controller::kNone},
      {"about:blank", Controller::kNone},
      {"", Controller::kNone},
  };
  // Must exist before the first WebUiFactoryGet(): the factory's deletion is then registered with
  // this manager and runs when the test ends, leaving no instance to later tests.
  base::ShadowingAtExitManager at_exit;
  WebUiControllerFactory* factory = WebUiFactoryGet();
  ASSERT_EQ(factory, WebUiFactoryGet());
  // The test needs just a distinct address here, to compare with what the DevTools controller
  // reports.
  int browser_context_stand_in = 0;
  auto* browser_context = reinterpret_cast<content::BrowserContext*>(&browser_context_stand_in);
  content::PageContents page(browser_context);
  content::WebUi web_ui(&page);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.url);
    const bool claimed = c.controller != Controller::kNone;
    EXPECT_EQ(factory->UsesWebUiForUrl(browser_context, c.url), claimed);
    EXPECT_EQ(factory->WebUiTypeForUrl(browser_context, c.url),
              claimed ? static_cast<content::WebUiTypeId>(factory) : content::kNoWebUi);
    std::unique_ptr<content::WebUiController> controller =
        factory->WebUiControllerForUrl(&web_ui, c.url);
    // Every controller of this factory is one of the runtime's internal pages.
    auto* internal = static_cast<InternalPageController*>(controller.get());
    // static_cast does not check the type, so page() is asked first. A null controller leaves both
    // pointers null.
    auto* devtools = internal && internal->page() == InternalPage::kDevTools
                         ? static_cast<DevToolsPageController*>(internal)
                         : nullptr;
    auto* accessibility = internal && internal->page() == InternalPage::kAccessibility
                              ? static_cast<AccessibilityPageController*>(internal)
                              : nullptr;
    // Together the two checks also cover kNone, where both pointers must be null.
    EXPECT_EQ(devtools != nullptr, c.controller == Controller::kDevTools);
    EXPECT_EQ(accessibility != nullptr, c.controller == Controller::kAccessibility);
    if (devtools) {
      EXPECT_EQ(devtools->browser_context(), browser_context);
      EXPECT_EQ(devtools->web_ui(), &web_ui);
    }
    if (accessibility) {
      EXPECT_EQ(accessibility->web_ui(), &web_ui);
    }
  }
}

TEST(PageViewHelperTest, IsItsOwnDragDelegateAndLetsEveryDropThrough) {
  std::unique_ptr<content::PageViewDelegate> helper = PageViewHelperCreate();
  content::PageDragDelegate* drag = helper->GetDragDelegate();
  ASSERT_NE(drag, nullptr);
  // Both pointers are cast down to the helper before comparing, since two base interfaces of one
  // object can have different addresses.
  EXPECT_EQ(static_cast<PageViewHelper*>(drag), static_cast<PageViewHelper*>(helper.get()));
  int answers = 0;
  drag->OnPerformDrop(base::BindOnce(
      [](int* answers, bool allow_drop, bool allow_file_contents) {
        EXPECT_TRUE(allow_drop);
        EXPECT_TRUE(allow_file_contents);
        ++*answers;
      },
      &answers));
  // Checked with no task loop run in between, so the answer must come exactly once and before
  // OnPerformDrop() returns.
  EXPECT_EQ(answers, 1);
  // Freed whole through the drag interface (the ASan build sees a wrong free).
  helper.release();
  // The unique_ptr has released the object, so this is its only delete; it needs a virtual
  // destructor in the drag interface.
  delete drag;
}

}  // namespace
}  // namespace brindlex
