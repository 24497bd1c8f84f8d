#include "engine/content/storage_partition.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/content/browser_context.h"

namespace content {
namespace {

class TestBrowserContext : public BrowserContext {
 public:
  TestBrowserContext(base::FilePath path, bool in_memory)
      : path_(std::move(path)), in_memory_(in_memory) {}
  base::FilePath GetPath() override { return path_; }
  bool IsInMemory() override { return in_memory_; }

 private:
  const base::FilePath path_;
  const bool in_memory_;
};

struct FolderCase {
  std::string text;
  std::string folder;
};

TEST(PartitionFolderNameTest, EscapesEverythingButPlainLowerCase) {
  const FolderCase cases[] = {
      {"", ""},
      {"abc-1_2.x", "abc-1_2.x"},
      {"Abc", "%41bc"},
      {"a b/c", "a%20b%2Fc"},
      {".", "%2E"},
      {"..", "%2E."},
      {".hidden", "%2Ehidden"},
      {"100%", "100%25"},
      {std::string("a\0b", 3), "a%00b"},
      {"\xc3\xa9", "%C3%A9"},
  };
  for (const FolderCase& c : cases)
    EXPECT_EQ(PartitionFolderName(c.text), c.folder) << c.text;
}

TEST(PartitionFolderNameTest, DifferentTextsNeverShareAFolderEvenIgnoringCase) {
  const std::string texts[] = {"foo", "Foo", "FOO", "fOo", "%46oo", "f%6Fo", "foo."};
  std::set<std::string> folded;
  for (const std::string& text : texts) {
    std::string folder = PartitionFolderName(text);
    for (char& c : folder)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(folded.insert(folder).second) << text << " collides";
  }
}

TEST(BrowserContextTest, PartitionsByConfig) {
  TestBrowserContext context(base::FilePath("/data/session"), /*in_memory=*/false);
  StoragePartition* default_partition = context.GetDefaultStoragePartition();
  EXPECT_EQ(default_partition->GetPath().value(), "/data/session");
  EXPECT_FALSE(default_partition->IsInMemory());
  EXPECT_EQ(context.GetDefaultStoragePartition(), default_partition);

  const StoragePartitionConfig guest{"Guests", "", false};
  EXPECT_EQ(context.GetStoragePartition(guest, /*can_create=*/false), nullptr);
  StoragePartition* guest_partition = context.GetStoragePartition(guest);
  EXPECT_NE(guest_partition, default_partition);
  EXPECT_EQ(guest_partition->GetPath().value(), "/data/session/Storage/%47uests/.empty");
  EXPECT_EQ(context.GetStoragePartition(guest, /*can_create=*/false), guest_partition);

  const StoragePartitionConfig guest_in_memory{"Guests", "", true};
  EXPECT_NE(context.GetStoragePartition(guest_in_memory), guest_partition);
}

TEST(BrowserContextTest, AnInMemoryContextHasOnlyInMemoryPartitions) {
  TestBrowserContext context(base::FilePath("/data/session"), /*in_memory=*/true);
  EXPECT_TRUE(context.GetDefaultStoragePartition()->IsInMemory());
  StoragePartition* asked_on_disk = context.GetStoragePartition({"d", "n", false});
  EXPECT_TRUE(asked_on_disk->IsInMemory());
  EXPECT_EQ(context.GetStoragePartition({"d", "n", true}), asked_on_disk);
}

TEST(BrowserContextTest, LiveFromConstructionToDestruction) {
  const BrowserContext* seen = nullptr;
  {
    TestBrowserContext context(base::FilePath("/x"), false);
    seen = &context;
    EXPECT_TRUE(BrowserContext::IsLive(seen));
  }
  EXPECT_FALSE(BrowserContext::IsLive(seen));
}

}  // namespace
}  // namespace content
