/*
 * Checks that badge messages sent by a frame over IPC reach the lifecycle controller as a count
 * and a label. The fixture tests bind remotes to frames through BadgeFrameBinder, send messages,
 * then spin RunUntil on a visible effect, because a message has not been handled yet when the call
 * that sends it returns. Managers are looked up by browser context, which lets the tests count
 * receivers and compare sessions. The label format has a table test of its own that needs no IPC.
 */
#include "src/browser/badge_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "engine/content/browser_context.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "src/browser/lifecycle_controller.h"

namespace brindlex {
namespace {

class InMemoryContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsInMemory() override { return true; }
};

TEST(BadgeLabelFormatTest, CountsBecomeTheTaskbarsText) {
  // The cases sit on both sides of the cap: 99 prints as it is, while 100 already becomes 99+. A
  // negative count keeps its sign, and a missing count gives the same text as a flag badge.
  const struct {
    std::optional<int32_t> count;
    const char* expected;
  } kCases[] = {
      {std::nullopt, "\xE2\x80\xA2"},
      {0, "0"},
      {99, "99"},
      {-5, "-5"},
      {100, "99+"},
      {INT_MAX, "99+"},
  };
  // An empty optional has no number to print, so a failure of that case shows 12345 instead.
  for (const auto& c : kCases)
    EXPECT_EQ(BadgeLabelFormat(c.count), c.expected) << c.count.value_or(12345);
}

class BadgeManagerTest : public ipc::test::IpcTest {
 protected:
  BadgeManagerTest() : controller_({}) {}

  // Binds `remote` to `frame`'s badge service, as the frame's renderer would.
  void Bind(content::FrameHost* frame, ipc::Remote<content::BadgeService>* remote) {
    BadgeFrameBinder(frame, remote->BindNewPipeAndPassReceiver());
  }

  // Declared in order of dependence: the page points at the context and the frame at the page.
  // Members are destroyed in reverse, so neither pointer outlives its target.
  LifecycleController controller_;
  InMemoryContext context_;
  content::PageContents page_{&context_};
  content::FrameHost frame_{&page_, nullptr, content::GlobalFrameId{7, 3}};
};

TEST_F(BadgeManagerTest, PagesSetAndClearTheTaskbarBadge) {
  ipc::Remote<content::BadgeService> badge;
  Bind(&frame_, &badge);
  BadgeManager* manager = BadgeManager::ForContext(&context_);
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->receiver_count(), 1u);

  badge->SetBadge({.kind = content::BadgeValue::Kind::kNumber, .number = 7});
  ASSERT_TRUE(RunUntil([&] { return controller_.badge_count() == 7; }));
  EXPECT_EQ(controller_.badge_label(), "7");

  badge->SetBadge({.kind = content::BadgeValue::Kind::kFlag});
  // Waiting for 0 proves something only because the count was 7 before. A cleared badge has count
  // 0 too, so the label has to tell the two apart.
  ASSERT_TRUE(RunUntil([&] { return controller_.badge_count() == 0; }));
  EXPECT_EQ(controller_.badge_label(), "\xE2\x80\xA2");

  // The count's low 32 bits.
  badge->SetBadge({.kind = content::BadgeValue::Kind::kNumber, .number = (1ull << 32) + 150});
  // 2^32 + 150 loses its upper bits and leaves 150, which is above 99 and so is labelled 99+.
  ASSERT_TRUE(RunUntil([&] { return controller_.badge_count() == 150; }));
  EXPECT_EQ(controller_.badge_label(), "99+");

  badge->ClearBadge();
  // The wait is on the label, since a count of 0 would also fit a flag badge.
  ASSERT_TRUE(RunUntil([&] { return controller_.badge_label().empty(); }));
  EXPECT_EQ(controller_.badge_count(), 0);
}

TEST_F(BadgeManagerTest, ANumberOfZeroClosesItsSenderAndChangesNothing) {
  ipc::Remote<content::BadgeService> badge;
  Bind(&frame_, &badge);
  ipc::Remote<content::BadgeService> other;
  Bind(&frame_, &other);
  bool closed = false;
  badge.set_disconnect_handler(base::BindOnce([](bool* closed) { *closed = true; }, &closed));
  badge->SetBadge({.kind = content::BadgeValue::Kind::kNumber, .number = 4});
  // The 4 must have arrived before the zero is sent, or the checks below could not show that it
  // survived.
  ASSERT_TRUE(RunUntil([&] { return controller_.badge_count() == 4; }));

  badge->SetBadge({.kind = content::BadgeValue::Kind::kNumber, .number = 0});
  ASSERT_TRUE(RunUntil([&] { return closed; }));
  EXPECT_EQ(controller_.badge_count(), 4);
  EXPECT_EQ(controller_.badge_label(), "4");
  // Two receivers were bound, and only the one whose sender sent zero is gone.
  EXPECT_EQ(BadgeManager::ForContext(&context_)->receiver_count(), 1u);

  // The session's other receivers go on.
  other->ClearBadge();
  ASSERT_TRUE(RunUntil([&] { return controller_.badge_label().empty(); }));
}

TEST_F(BadgeManagerTest, EachSessionHasOneManagerAndAPageLessFrameNone) {
  InMemoryContext other_context;
  content::PageContents other_page(&other_context);
  content::FrameHost other_frame(&other_page, nullptr, content::GlobalFrameId{8, 1});
  // Without a page there is no way from this frame to a context, so its receiver is dropped and
  // the remote sees a disconnect.
  content::FrameHost orphan(nullptr, nullptr, content::GlobalFrameId{9, 1});
  ipc::Remote<content::BadgeService> a;
  Bind(&frame_, &a);
  ipc::Remote<content::BadgeService> b;
  Bind(&other_frame, &b);
  ipc::Remote<content::BadgeService> dropped;
  Bind(&orphan, &dropped);
  bool closed = false;
  dropped.set_disconnect_handler(base::BindOnce([](bool* closed) { *closed = true; }, &closed));
  // Two nulls would compare equal, so this also fails if neither session got a manager.
  EXPECT_NE(BadgeManager::ForContext(&context_), BadgeManager::ForContext(&other_context));
  EXPECT_EQ(BadgeManager::ForContext(&context_), BadgeManager::ForContext(&context_));
  EXPECT_EQ(BadgeManager::ForContext(nullptr), nullptr);
  EXPECT_TRUE(RunUntil([&] { return closed; }));
  // Closing the remote end removes the receiver but not the manager, which the lookup below still
  // dereferences.
  a.reset();
  EXPECT_TRUE(RunUntil([&] { return BadgeManager::ForContext(&context_)->receiver_count() == 0; }));
}

}  // namespace
}  // namespace brindlex
