/*
 * Checks against a real host and page that the observer's two pointers are set and cleared
 * together.
 */
#include "src/services/devtools_target_observer.h"

#include <memory>
#include <utility>

#include "engine/content/page_contents.h"
#include "gtest/gtest.h"
#include "src/services/page_devtools.h"

namespace brindlex {
namespace {

class Observer : public DevToolsTargetObserver {};

TEST(DevToolsTargetObserverTest, FollowsTheInspectedPageUntilDestroyed) {
  auto page = content::PageContents::Create(content::PageContents::CreateParams(nullptr));
  // Kept raw because the next line moves ownership of the page into the host.
  content::PageContents* inspected = page.get();
  PageDevTools devtools(std::move(page), nullptr, /*guest=*/false);
  Observer observer;
  EXPECT_EQ(observer.page_contents(), nullptr);
  observer.WidgetObserverInit(&devtools);
  EXPECT_EQ(observer.devtools(), &devtools);
  EXPECT_EQ(observer.page_contents(), inspected);
  observer.WidgetObserverDestroy();
  EXPECT_EQ(observer.devtools(), nullptr);
  EXPECT_EQ(observer.page_contents(), nullptr);

  // A host that released its page leaves nothing to observe.
  devtools.ReleaseInspectedContents();
  observer.WidgetObserverInit(&devtools);
  EXPECT_EQ(observer.page_contents(), nullptr);
  // Releasing gave up ownership without deleting the page, so the test takes it back here;
  // otherwise it would leak.
  std::unique_ptr<content::PageContents> owned(inspected);
}

}  // namespace
}  // namespace brindlex
