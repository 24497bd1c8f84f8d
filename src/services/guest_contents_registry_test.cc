/*
 * Runs the registry against real pages: walk order and early stop, replaced, removed and expired
 * entries, and lookup by browser context. The first two tests use a registry on the stack, while
 * the last goes through a context's user data.
 */
#include "src/services/guest_contents_registry.h"

#include <memory>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/content/browser_context.h"
#include "engine/content/page_contents.h"
#include "gtest/gtest.h"

namespace brindlex {
namespace {

// These pages have no browser context, which the last test relies on to get a null registry.
std::unique_ptr<content::PageContents> MakePage() {
  return content::PageContents::Create(content::PageContents::CreateParams(nullptr));
}

TEST(GuestContentsRegistryTest, GuestsOfAnEmbedderInIdOrderUntilOneAnswersTrue) {
  GuestContentsRegistry registry;
  auto embedder = MakePage();
  auto other_embedder = MakePage();
  std::vector<std::unique_ptr<content::PageContents>> guests;
  for (int i = 0; i < 4; ++i)
    guests.push_back(MakePage());
  // Added out of order; id 3 belongs to another embedder.
  registry.AddGuestContents(7, embedder.get(), guests[2].get());
  // Ids 2, 5 and 7 hold guests 0, 1 and 2, so a walk by id gives the vector's own order, unlike
  // the insertion order 7, 2, 3, 5.
  registry.AddGuestContents(2, embedder.get(), guests[0].get());
  registry.AddGuestContents(3, other_embedder.get(), guests[3].get());
  registry.AddGuestContents(5, embedder.get(), guests[1].get());

  std::vector<content::PageContents*> visited;
  auto visit_all = [&visited](content::PageContents* guest) {
    visited.push_back(guest);
    // False keeps the walk going, so the walk as a whole answers false too.
    return false;
  };
  EXPECT_FALSE(registry.ForEachGuestOfEmbedder(embedder.get(), visit_all));
  EXPECT_EQ(visited, (std::vector<content::PageContents*>{guests[0].get(), guests[1].get(),
                                                          guests[2].get()}));

  visited.clear();
  // Guest 0 answers false and guest 1, under id 5, answers true, so the guest under id 7 is not
  // reached.
  EXPECT_TRUE(registry.ForEachGuestOfEmbedder(embedder.get(), [&](content::PageContents* guest) {
    visited.push_back(guest);
    return guest == guests[1].get();
  }));
  EXPECT_EQ(visited, (std::vector<content::PageContents*>{guests[0].get(), guests[1].get()}));

  visited.clear();
  auto lonely = MakePage();
  EXPECT_FALSE(registry.ForEachGuestOfEmbedder(lonely.get(), visit_all));
  EXPECT_TRUE(visited.empty());
}

TEST(GuestContentsRegistryTest, EntriesAreReplacedRemovedAndOutlivedByTheirPages) {
  GuestContentsRegistry registry;
  auto first_embedder = MakePage();
  auto second_embedder = MakePage();
  auto first_guest = MakePage();
  auto second_guest = MakePage();
  registry.AddGuestContents(1, first_embedder.get(), first_guest.get());
  // The same id again replaces both pages of the entry.
  registry.AddGuestContents(1, second_embedder.get(), second_guest.get());
  // Id 42 has no entry; removing it must leave entry 1 in place for the walks below.
  registry.RemoveGuestContents(42);

  std::vector<content::PageContents*> visited;
  auto visit_all = [&visited](content::PageContents* guest) {
    visited.push_back(guest);
    return false;
  };
  registry.ForEachGuestOfEmbedder(first_embedder.get(), visit_all);
  // The first guest and embedder are both still alive, so only the replacement explains the empty
  // result.
  EXPECT_TRUE(visited.empty());
  registry.ForEachGuestOfEmbedder(second_embedder.get(), visit_all);
  EXPECT_EQ(visited, std::vector<content::PageContents*>{second_guest.get()});

  // A guest page that went is skipped, not visited through a dangling pointer.
  visited.clear();
  // Entry 1 stays in the map; just its weak guest pointer becomes null.
  second_guest.reset();
  registry.ForEachGuestOfEmbedder(second_embedder.get(), visit_all);
  EXPECT_TRUE(visited.empty());

  // Uses a guest that is still alive, so the empty walk below is due to the removal and not to
  // expiry.
  registry.AddGuestContents(2, second_embedder.get(), first_guest.get());
  registry.RemoveGuestContents(2);
  registry.ForEachGuestOfEmbedder(second_embedder.get(), visit_all);
  EXPECT_TRUE(visited.empty());
}

class TestContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsInMemory() override { return true; }
};

TEST(GuestContentsRegistryTest, OneRegistryPerSessionAndNoneWithoutOne) {
  // Declared before the pages so that it is destroyed after them, since they are created with a
  // pointer to it.
  TestContext context;
  auto first = content::PageContents::Create(content::PageContents::CreateParams(&context));
  auto second = content::PageContents::Create(content::PageContents::CreateParams(&context));
  GuestContentsRegistry* registry = GetGuestContentsRegistry(first.get());
  // Stops the test on null; otherwise two null lookups would compare equal below and pass.
  ASSERT_TRUE(registry);
  EXPECT_EQ(GetGuestContentsRegistry(second.get()), registry);
  EXPECT_EQ(GetGuestContentsRegistry(MakePage().get()), nullptr);
  EXPECT_EQ(GetGuestContentsRegistry(nullptr), nullptr);
}

}  // namespace
}  // namespace brindlex
