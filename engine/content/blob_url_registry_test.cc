/*
 * Checks who may register, read and revoke a blob URL, first on the registry alone and then
 * through the loader factory. The first test uses a local registry, so its entries stay apart from
 * the shared one. The second must fill the process-wide registry, because that is where the
 * factory looks, and it needs a task executor for the posted answers.
 */
#include "engine/content/blob_url_registry.h"

#include <optional>

#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/net/net_errors.h"
#include "gtest/gtest.h"

namespace content {
namespace {

constexpr char kBlob[] = "blob:https://a.test/5f0c8e4e-3f2a-4b8e-9d51-0c1b7f0e2a11";

url::Origin OriginOf(const char* text) {
  return url::Url(text).GetOrigin();
}

// The origin a blob belongs to is the registering frame's: a URL that claims another is refused,
// and only a requester of that origin reads it.
TEST(BlobUrlRegistryTest, BlobsBelongToTheOriginThatMadeThem) {
  BlobUrlRegistry registry;
  struct Case {
    const char* url;
    const char* origin;
    bool registered;
  } registrations[] = {
      {"blob:https://b.test/0b1e", "https://a.test/", false},
      {"https://a.test/0b1e", "https://a.test/", false},
      {"blob:https://a.test/0b1e#f", "https://a.test/", false},
      {kBlob, "https://a.test/", true},
      {kBlob, "https://a.test/", false},
  };
  // The rows share one registry, so order matters. The first three each break one rule: another
  // origin, no blob: scheme, a fragment. The fourth takes kBlob, which makes the identical fifth a
  // duplicate.
  for (const Case& c : registrations) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(registry.Register(url::Url(c.url), OriginOf(c.origin), 7, "text/plain", "bytes"),
              c.registered);
  }
  // Both spellings reduce to the same key, so this ASSERT also guards the dereference in the next
  // check.
  ASSERT_NE(registry.Find(url::Url(std::string(kBlob) + "#fragment"), OriginOf("https://a.test")),
            nullptr);
  EXPECT_EQ(registry.Find(url::Url(kBlob), OriginOf("https://a.test"))->bytes, "bytes");
  // The port is part of an origin: 8443 differs from the https default of 443.
  EXPECT_EQ(registry.Find(url::Url(kBlob), OriginOf("https://a.test:8443")), nullptr);
  registry.Revoke(url::Url(kBlob), OriginOf("https://b.test"));
  EXPECT_NE(registry.Find(url::Url(kBlob), OriginOf("https://a.test")), nullptr);
  registry.RevokeAllOfProcess(7);
  EXPECT_EQ(registry.Find(url::Url(kBlob), OriginOf("https://a.test")), nullptr);

  // An opaque origin's blob reaches no requester: every opaque origin reads "null".
  ASSERT_TRUE(registry.Register(url::Url("blob:null/0b1e"), url::Origin(), 7, "", "x"));
  // Register() accepted this one because it compares serialised origins; Find() asks
  // IsSameOriginWith(), which fails here.
  EXPECT_EQ(registry.Find(url::Url("blob:null/0b1e"), url::Origin()), nullptr);
}

TEST(BlobUrlRegistryTest, TheFactoryAnswersTheBlobsOwnOriginOnly) {
  base::SingleThreadTaskExecutor executor;
  ASSERT_TRUE(BlobUrlRegistry::Get().Register(url::Url(kBlob), OriginOf("https://a.test"), 9,
                                              "text/plain", "hello"));
  auto load = [](std::optional<url::Origin> initiator) {
    BlobURLLoaderFactory factory;
    ResourceRequest request;
    request.url = url::Url(kBlob);
    request.request_initiator = initiator;
    std::optional<URLLoaderResult> result;
    EXPECT_TRUE(factory.CanServe(request));
    factory.Load(request, base::BindOnce([](std::optional<URLLoaderResult>* out,
                                            URLLoaderResult answer) { *out = std::move(answer); },
                                         &result));
    // Runs the posted callback, which fills `result` through the bound pointer; before that the
    // optional is empty and must not be dereferenced.
    base::RunLoop().RunUntilIdle();
    return *result;
  };
  // The path "/page" is not part of the origin, so this requester matches the one that registered.
  const URLLoaderResult own = load(OriginOf("https://a.test/page"));
  EXPECT_EQ(own.net_error, net::OK);
  EXPECT_EQ(own.head.mime_type, "text/plain");
  EXPECT_EQ(own.body, "hello");
  EXPECT_EQ(load(OriginOf("https://b.test/")).net_error, net::ERR_FILE_NOT_FOUND);
  EXPECT_EQ(load(std::nullopt).net_error, net::ERR_FILE_NOT_FOUND);
  // The shared registry outlives the test, so the entry is removed under the process id it was
  // registered with.
  BlobUrlRegistry::Get().RevokeAllOfProcess(9);
}

}  // namespace
}  // namespace content
