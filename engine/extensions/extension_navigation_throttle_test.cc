/*
 * Runs the throttle directly on hand-built navigation handles and compares its verdicts with what
 * a context's registry holds. The tests fill the registry, create a page in that context and give
 * the page's root node to the handle, which is the path by which the throttle finds the registry
 * again. They call the throttle's hooks themselves, in the order start, then redirect.
 */
#include "engine/extensions/extension_navigation_throttle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/browser_context.h"
#include "engine/content/navigation_handle.h"
#include "engine/content/page_contents.h"
#include "engine/extensions/extension_registry.h"
#include "engine/net/net_errors.h"

namespace extensions {
namespace {

// The throttle has no scheme built in, so this value only has to differ from the https and file
// schemes among the cases.
constexpr char kScheme[] = "add-on-pages";

// A context with an empty path; the registry hangs on it as user data, so each instance has its
// own set of extensions.
class InMemoryContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsInMemory() override { return true; }
};

using Throttle = content::NavigationThrottle;

// Whether each URL may be navigated to, at the start and after a redirect, in a context where
// one extension is enabled and another was enabled and then disabled.
TEST(ExtensionNavigationThrottleTest, OnlyEnabledExtensionsPagesMayBeOpened) {
  InMemoryContext context;
  ExtensionRegistry* registry = ExtensionRegistry::Get(&context);
  registry->AddEnabled("enabled");
  registry->AddEnabled("disabled");
  // Removal leaves no trace in the registry, so "disabled" is refused by the same failed lookup as
  // "unknown"; the assert proves that it had been enabled first.
  ASSERT_TRUE(registry->RemoveEnabled("disabled"));
  std::unique_ptr<content::PageContents> page =
      content::PageContents::Create(content::PageContents::CreateParams(&context));

  const std::string scheme = kScheme;
  const struct {
    std::string url;
    bool allowed;
  } kCases[] = {
      {scheme + "://enabled/popup.html", true},  {scheme + "://disabled/popup.html", false},
      {scheme + "://unknown/popup.html", false}, {"https://enabled/popup.html", true},
      {"file:///tmp/enabled.html", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.url);
    content::NavigationHandle start(page->GetRootNode(), url::Url(c.url), 0, false, true);
    ExtensionNavigationThrottle at_start(&start, kScheme);
    const Throttle::ThrottleCheckResult started = at_start.WillStartRequest();

    // A server that redirects there from a page anyone may open.
    content::NavigationHandle redirected(page->GetRootNode(), url::Url("https://app.example/"), 0,
                                         false, true);
    ExtensionNavigationThrottle on_redirect(&redirected, kScheme);
    // The first URL passes on its scheme alone. AddRedirect() has to come before
    // WillRedirectRequest(), since the throttle reads the URL from the handle and would otherwise
    // judge the https one again.
    ASSERT_EQ(on_redirect.WillStartRequest().action(), Throttle::kProceed);
    redirected.AddRedirect(url::Url(c.url));
    const Throttle::ThrottleCheckResult redirect = on_redirect.WillRedirectRequest();

    for (const Throttle::ThrottleCheckResult& result : {started, redirect}) {
      if (c.allowed) {
        EXPECT_EQ(result.action(), Throttle::kProceed);
      } else {
        EXPECT_EQ(result.action(), Throttle::kBlockRequest);
        EXPECT_EQ(result.net_error_code(), net::ERR_BLOCKED_BY_CLIENT);
      }
    }
  }
}

// One id gets two answers: enabling it in `with` leaves `without` with an empty registry, made at
// the throttle's first lookup, so the same URL is blocked there.
TEST(ExtensionNavigationThrottleTest, AnExtensionIsEnabledPerContext) {
  InMemoryContext with;
  InMemoryContext without;
  ExtensionRegistry::Get(&with)->AddEnabled("enabled");
  const std::string url = std::string(kScheme) + "://enabled/";
  for (InMemoryContext* context : {&with, &without}) {
    std::unique_ptr<content::PageContents> page =
        content::PageContents::Create(content::PageContents::CreateParams(context));
    content::NavigationHandle navigation(page->GetRootNode(), url::Url(url), 0, false, true);
    ExtensionNavigationThrottle throttle(&navigation, kScheme);
    EXPECT_EQ(throttle.WillStartRequest().action(),
              context == &with ? Throttle::kProceed : Throttle::kBlockRequest);
  }
}

}  // namespace
}  // namespace extensions
