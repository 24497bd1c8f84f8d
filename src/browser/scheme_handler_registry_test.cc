/*
 * Checks the scheme tables, the factory maps built from them and the file factory that reads
 * inside archives. Handlers made by Answering() reply with a fixed body and can count their calls,
 * while PlaceholderFactory marks a map entry whose survival or replacement is under test.
 * ArchiveFixture writes an archive and a plain file side by side into a temporary folder, and the
 * later tests load from both through file URLs. Both fixture names are aliases of that one class,
 * which only changes the suite a test is listed under.
 */
#include "src/browser/scheme_handler_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/content/testing/url_loader_testing.h"
#include "engine/net/net_errors.h"
#include "src/archive/archive_writer.h"
#include "src/browser/archive_file_responder_factory.h"

namespace brindlex {
namespace {

// Answers every request with `body`, and counts the requests it was given.
SchemeHandler Answering(std::string body, int* calls = nullptr) {
  // The body is bound by value and copied on each run, so one handler can answer repeatedly.
  // `calls` is bound as a bare pointer: the counter has to outlive every copy of the handler,
  // including those held by factories in a map.
  return base::BindRepeating(
      [](std::string body, int* calls, const content::ResourceRequest&,
         std::unique_ptr<content::URLLoaderClient> client) {
        if (calls)
          ++*calls;
        // The order a client expects: the head, then the body, then the end.
        client->OnReceiveResponse(content::ResponseHead());
        client->OnReceiveBodyChunk(body);
        client->OnComplete(net::OK);
      },
      std::move(body), calls);
}

// Marks a map's entry, so that a test can see whether it was replaced.
class PlaceholderFactory : public content::URLLoaderFactory {
 public:
  bool CanServe(const content::ResourceRequest&) override { return true; }
  // Drops the callback without an answer, so the placeholder is good only for comparing entries
  // and never for loading through.
  void Load(const content::ResourceRequest&, Callback) override {}
};

// Waits until the factory has answered, which lets tests compare the result directly.
content::URLLoaderResult Load(content::URLLoaderFactory& factory, const std::string& url) {
  content::ResourceRequest request;
  request.url = url::Url(url);
  return content::testing::LoadAndWait(factory, request);
}

TEST(SchemeHandlerRegistryTest, TheTwoTablesKeepOneHandlerPerSchemeEach) {
  SchemeHandlerRegistry registry;
  EXPECT_TRUE(registry.RegisterSchemeHandler("app", SchemeHandlerKind::kString, Answering("a")));
  EXPECT_FALSE(registry.RegisterSchemeHandler("app", SchemeHandlerKind::kBuffer, Answering("b")));
  // The refused second registration changed nothing: the kind is still that of the first handler,
  // not kBuffer.
  EXPECT_EQ(registry.registered().at("app").kind, SchemeHandlerKind::kString);
  // Kept as given: another letter case is another scheme.
  EXPECT_FALSE(registry.FindSchemeHandler("APP"));
  EXPECT_FALSE(registry.FindInterceptHandler("app"));
  EXPECT_TRUE(registry.RegisterInterceptHandler("app", SchemeHandlerKind::kAny, Answering("c")));
  EXPECT_TRUE(registry.FindInterceptHandler("app"));

  // Removing the registered entry leaves the intercepted one of the same name in place, and a
  // second removal reports that nothing was there.
  EXPECT_TRUE(registry.UnregisterSchemeHandler("app"));
  EXPECT_FALSE(registry.UnregisterSchemeHandler("app"));
  EXPECT_FALSE(registry.FindSchemeHandler("app"));
  EXPECT_TRUE(registry.FindInterceptHandler("app"));
  EXPECT_TRUE(registry.UnregisterInterceptHandler("app"));
  EXPECT_FALSE(registry.UnregisterInterceptHandler("app"));
}

// An application archive beside a plain file.
class ArchiveFixture : public testing::Test {
 protected:
  // Three kinds of archive entry are prepared: a file packed into the archive, a file marked
  // unpacked, and an empty directory. The plain file beside the archive shows what happens outside
  // it.
  void SetUp() override {
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("index.html", "<p>packed</p>"));
    ASSERT_TRUE(writer.AddFile("data/notes.txt", "unpacked notes",
                               ArchiveWriterFileOptions{.unpacked = true}));
    ASSERT_TRUE(writer.AddDirectory("empty"));
    std::string error;
    ASSERT_TRUE(writer.WriteToFile(dir_.GetPath().Append("app.vesk"), &error)) << error;
    ASSERT_TRUE(base::WriteFile(dir_.GetPath().Append("plain.txt"), "on disk"));
  }

  std::string Url(const std::string& path) { return "file://" + dir_.GetPath().value() + path; }

  // Declared first and so destroyed last, after the factory and the registry.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir dir_;
  SchemeHandlerRegistry registry_;
  ArchiveFileResponderFactory factory_;
};

using SchemeLoaderFactoriesTest = ArchiveFixture;
using ArchiveFileResponderFactoryTest = ArchiveFixture;

TEST_F(SchemeLoaderFactoriesTest, TheFileFactoryIsReplacedOrAddedOnlyWhenAsked) {
  // The first case shows that `add_file` matters only for a map without a file factory: one that
  // is there is replaced even when the flag is false.
  const struct {
    const char* name;
    bool had_file;
    bool add_file;
    bool expect_file;
  } cases[] = {
      {"had one, not asked", true, false, true},
      {"had none, asked", false, true, true},
      {"had none, not asked", false, false, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    content::URLLoaderFactoryMap map;
    // The placeholder never answers, so reading the packed page through this entry further down
    // proves that it was replaced.
    if (test.had_file)
      map[url::kFileScheme] = std::make_unique<PlaceholderFactory>();
    registry_.AddSchemeLoaderFactories(&map, test.add_file);
    ASSERT_EQ(map.contains(url::kFileScheme), test.expect_file);
    if (test.expect_file) {
      // The archive-aware one, not the placeholder nor the engine's own.
      EXPECT_EQ(Load(*map[url::kFileScheme], Url("/app.vesk/index.html")).body, "<p>packed</p>");
    }
  }
}

TEST_F(SchemeLoaderFactoriesTest, RegisteredSchemesAreServedByTheirHandlersFromASnapshot) {
  int calls = 0;
  ASSERT_TRUE(
      registry_.RegisterSchemeHandler("app", SchemeHandlerKind::kString, Answering("app", &calls)));
  ASSERT_TRUE(registry_.RegisterSchemeHandler("held", SchemeHandlerKind::kString, Answering("x")));
  ASSERT_TRUE(registry_.RegisterInterceptHandler("https", SchemeHandlerKind::kAny, Answering("y")));
  content::URLLoaderFactoryMap map;
  auto held = std::make_unique<PlaceholderFactory>();
  // The bare pointer is taken before ownership moves into the map, to compare identity afterwards.
  content::URLLoaderFactory* held_factory = held.get();
  map["held"] = std::move(held);
  registry_.AddSchemeLoaderFactories(&map, /*add_file=*/false);

  // A factory the map had for a scheme stays; intercepted schemes are never published.
  EXPECT_EQ(map["held"].get(), held_factory);
  EXPECT_FALSE(map.contains("https"));
  ASSERT_TRUE(map.contains("app"));
  content::ResourceRequest other;
  other.url = url::Url("held://x/");
  // A factory serves its own scheme alone, even though "held" is registered in the same registry.
  EXPECT_FALSE(map["app"]->CanServe(other));

  // The map keeps answering through the handler it was given after the scheme is gone.
  EXPECT_TRUE(registry_.UnregisterSchemeHandler("app"));
  EXPECT_EQ(Load(*map["app"], "app://page/index.html").body, "app");
  // One load ran the handler exactly once, and building the map did not run it at all.
  EXPECT_EQ(calls, 1);
  content::URLLoaderFactoryMap later;
  registry_.AddSchemeLoaderFactories(&later, /*add_file=*/false);
  // Only maps built after the removal lack the scheme; the earlier one above still answers.
  EXPECT_FALSE(later.contains("app"));
}

TEST_F(ArchiveFileResponderFactoryTest, FilesInsideTheArchiveAreServedFromIt) {
  // An unpacked entry is requested by its path inside the archive, just like a packed one. A
  // directory entry gives the same error as a missing name, since neither has a body to serve.
  const struct {
    const char* path;
    int net_error;
    const char* body;
    const char* mime_type;
  } cases[] = {
      {"/app.vesk/index.html", net::OK, "<p>packed</p>", "text/html"},
      {"/app.vesk/data/notes.txt", net::OK, "unpacked notes", "text/plain"},
      {"/app.vesk/missing.html", net::ERR_FILE_NOT_FOUND, "", ""},
      {"/app.vesk/empty", net::ERR_FILE_NOT_FOUND, "", ""},
      // Outside the archive the engine's file loader answers.
      {"/plain.txt", net::OK, "on disk", "text/plain"},
      {"/absent.txt", net::ERR_FILE_NOT_FOUND, "", ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    const content::URLLoaderResult result = Load(factory_, Url(test.path));
    EXPECT_EQ(result.net_error, test.net_error);
    EXPECT_EQ(result.body, test.body);
    // A failed load has no type worth comparing, so the empty strings in those rows are not
    // checked against the head.
    if (test.net_error == net::OK) {
      EXPECT_EQ(result.head.mime_type, test.mime_type);
    }
  }
  // The archive itself is a plain file to a page: its bytes, not an entry.
  const content::URLLoaderResult archive = Load(factory_, Url("/app.vesk"));
  EXPECT_EQ(archive.net_error, net::OK);
  std::string on_disk;
  ASSERT_TRUE(base::ReadFileToString(dir_.GetPath().Append("app.vesk"), &on_disk));
  EXPECT_EQ(archive.body, on_disk);
}

// A file asked for a range, inside the archive or not, is answered with that range alone.
TEST_F(ArchiveFileResponderFactoryTest, ARangedRequestGetsItsRangeOrRefusal) {
  // "<p>packed</p>" has 13 bytes, and offsets 3 to 8, both included, hold "packed". "on disk" has
  // 7 bytes, so a suffix of 4 is offsets 3 to 6, "disk". A range starting at 7 lies just past the
  // last byte, offset 6, and is refused with 416 and the total size alone; the malformed range
  // gets the same refusal.
  const struct {
    const char* path;
    const char* range;
    int status;
    const char* body;
    const char* content_range;
  } cases[] = {
      {"/app.vesk/index.html", "bytes=3-8", 206, "packed", "bytes 3-8/13"},
      {"/plain.txt", "bytes=-4", 206, "disk", "bytes 3-6/7"},
      {"/plain.txt", "bytes=7-", 416, "", "bytes */7"},
      {"/plain.txt", "bytes=oops", 416, "", "bytes */7"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.path) + " " + test.range);
    content::ResourceRequest request;
    request.url = url::Url(Url(test.path));
    request.headers["range"] = test.range;
    const content::URLLoaderResult result = content::testing::LoadAndWait(factory_, request);
    EXPECT_EQ(result.head.http_status, test.status);
    EXPECT_EQ(result.body, test.body);
    // at() throws when the header is absent, so a missing Content-Range fails the test in the
    // refused cases too.
    EXPECT_EQ(result.head.headers.at("Content-Range"), test.content_range);
  }
}

}  // namespace
}  // namespace brindlex
