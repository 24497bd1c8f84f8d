/*
 * Checks how partition names become folders, how a browser context hands out its partitions, and
 * that cookies of different partitions stay apart on disk. The context tests use a small
 * BrowserContext with a fixed path and in-memory flag. The cookie test installs a global content
 * client whose browser part gives every partition the same folders, then opens the same session
 * folder with a second context to stand for the next run.
 */
#include "engine/content/storage_partition.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/content/browser_context.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"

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
  // Escaping works on bytes, so the two-byte UTF-8 character becomes two escapes. In ".." only the
  // first dot is escaped, which is enough to stop it naming the parent folder. The text with a NUL
  // needs its explicit length 3, or it would end after "a".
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
  // "%46oo" is exactly the folder of "Foo", so it collides unless its own '%' is escaped, which
  // gives "%2546oo".
  const std::string texts[] = {"foo", "Foo", "FOO", "fOo", "%46oo", "f%6Fo", "foo."};
  std::set<std::string> folded;
  for (const std::string& text : texts) {
    std::string folder = PartitionFolderName(text);
    // Folding the case imitates a file system that ignores it; the hexadecimal digits are folded
    // too, so "%6F" and "%6f" count as one.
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
  // Has to come before the creating call below: it shows that a lookup with `can_create` false
  // makes nothing.
  EXPECT_EQ(context.GetStoragePartition(guest, /*can_create=*/false), nullptr);
  StoragePartition* guest_partition = context.GetStoragePartition(guest);
  EXPECT_NE(guest_partition, default_partition);
  // 'G' is byte 0x47, and the empty partition name gets the folder ".empty".
  EXPECT_EQ(guest_partition->GetPath().value(), "/data/session/Storage/%47uests/.empty");
  EXPECT_EQ(context.GetStoragePartition(guest, /*can_create=*/false), guest_partition);

  // The in-memory flag is part of the config's comparison, so the same domain and name with
  // another flag is a separate partition.
  const StoragePartitionConfig guest_in_memory{"Guests", "", true};
  EXPECT_NE(context.GetStoragePartition(guest_in_memory), guest_partition);
}

TEST(BrowserContextTest, AnInMemoryContextHasOnlyInMemoryPartitions) {
  TestBrowserContext context(base::FilePath("/data/session"), /*in_memory=*/true);
  EXPECT_TRUE(context.GetDefaultStoragePartition()->IsInMemory());
  // The context overrides the flag before it looks the partition up, so asking with false and with
  // true must lead to one partition and not two.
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
  // `seen` now points to a destroyed object, so IsLive() has to answer from the pointer's value
  // without reading through it.
  EXPECT_FALSE(BrowserContext::IsLive(seen));
}

// Gives every partition of a context the context's own folders, as a client that knows only its
// contexts does.
class ContextFoldersBrowserClient : public ContentBrowserClient {
 public:
  void ConfigureNetworkContextParams(
      BrowserContext* browser_context,
      bool in_memory,
      const base::FilePath& relative_partition_path,
      net::NetworkContextParams* params,
      net::CertVerifierCreationParams* cert_verifier_params) override {
    // Both the in-memory flag and the relative path are ignored here, so the partition itself must
    // separate the folders and keep an in-memory one from writing.
    params->data_directory = browser_context->GetPath().Append("Network");
    params->cookie_file_name = base::FilePath("Cookies");
    params->http_cache_directory = browser_context->GetPath().Append("Cache");
  }
};

class StoragePartitionCookieTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    client_.set_browser(&browser_client_);
    SetContentClient(&client_);
  }
  // The global pointer refers to a member of the fixture, so it is cleared before the fixture
  // goes.
  void TearDown() override { SetContentClient(nullptr); }

  static void SetCookie(StoragePartition* partition, std::string name) {
    net::CanonicalCookie cookie;
    cookie.name = std::move(name);
    cookie.value = "1";
    cookie.domain = "example.com";
    cookie.path = "/";
    // The expiry makes this a persistent cookie; a session cookie would reach the next run only if
    // the parameters both keep and restore those.
    cookie.expiry_time = base::Time::Now() + base::Seconds(3600);
    net::CookieManager* cookies = partition->GetCookieManagerForBrowserProcess();
    ASSERT_TRUE(cookies->SetCanonicalCookie(std::move(cookie)));
    // Asks for pending cookies to be written now, as the test goes on to look for the file and
    // read it back.
    cookies->FlushCookieStore();
  }
  static std::vector<std::string> CookieNames(StoragePartition* partition) {
    std::vector<std::string> names;
    for (const net::CanonicalCookie& cookie :
         partition->GetCookieManagerForBrowserProcess()->GetAllCookies()) {
      names.push_back(cookie.name);
    }
    return names;
  }

  base::ScopedTempDir temp_dir_;
  ContextFoldersBrowserClient browser_client_;
  ContentClient client_;
};

// Each partition on disk has a cookie file of its own, under its own folder, and finds its own
// cookies in the next run; an in-memory context writes none.
TEST_F(StoragePartitionCookieTest, EveryPartitionOnDiskKeepsItsOwnCookies) {
  const base::FilePath session = temp_dir_.GetPath().Append("session");
  const StoragePartitionConfig other{"d", "n", false};
  {
    // The block is one run: the context owns its partitions, so leaving the block drops their
    // cookies from memory and the next context has to read them from disk.
    TestBrowserContext context(session, /*in_memory=*/false);
    StoragePartition* partition = context.GetStoragePartition(other);
    const net::NetworkContextParams& params = partition->GetNetworkContextParams();
    // The client named the context's own "Network" folder, so this equality holds only because the
    // partition moved it to session/Storage/d/n/Network.
    EXPECT_EQ(params.data_directory, partition->GetPath().Append("Network"));
    EXPECT_EQ(params.http_cache_directory, partition->GetPath().Append("Cache"));
    SetCookie(context.GetDefaultStoragePartition(), "in-default");
    SetCookie(partition, "in-other");
  }
  EXPECT_TRUE(base::PathExists(session.Append("Network").Append("Cookies")));
  EXPECT_TRUE(base::PathExists(session.Append("Storage/d/n").Append("Network").Append("Cookies")));
  {
    TestBrowserContext context(session, /*in_memory=*/false);
    // Comparing the full list also shows that the other partition's cookie did not leak in.
    EXPECT_EQ(CookieNames(context.GetDefaultStoragePartition()),
              std::vector<std::string>{"in-default"});
    EXPECT_EQ(CookieNames(context.GetStoragePartition(other)),
              std::vector<std::string>{"in-other"});
  }

  const base::FilePath in_memory = temp_dir_.GetPath().Append("in-memory");
  {
    TestBrowserContext context(in_memory, /*in_memory=*/true);
    SetCookie(context.GetDefaultStoragePartition(), "default");
    SetCookie(context.GetStoragePartition(other), "other");
  }
  // The test never creates this folder, and the client did name a cookie file under it, so its
  // absence shows that neither partition wrote there.
  EXPECT_FALSE(base::PathExists(in_memory));
}

}  // namespace
}  // namespace content
