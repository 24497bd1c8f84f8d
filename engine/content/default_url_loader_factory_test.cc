/*
 * Tests the loader factory at two levels. The first two tests call LoadNow() directly and compare
 * results, with no task executor, since nothing is posted. The last two go through Load(), on a
 * chain and on the factory itself, and check when and where the answer is made: not before Load()
 * returns, and for files not on the loading thread. Those two need an executor before the first
 * load, and the last one a started pool as well.
 */
#include "engine/content/default_url_loader_factory.h"

#include <optional>

#include "engine/base/files.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/testing/run_until_idle_with_pool.h"
#include "engine/base/thread_pool.h"
#include "engine/base/waitable_event.h"
#include "engine/net/net_errors.h"
#include "gtest/gtest.h"

namespace content {
namespace {

// Computes the answer on this thread, file reads included, so the result can be checked as soon as
// it returns.
URLLoaderResult Load(const std::string& text) {
  ResourceRequest request;
  request.url = url::Url(text);
  return DefaultURLLoaderFactory::LoadNow(request);
}

TEST(DefaultURLLoaderFactoryTest, ServesAboutBlankAndDataUrls) {
  // "aMOp" decodes to the bytes 68 C3 A9, "h" and a two-byte UTF-8 character. The row with "a?b#c"
  // keeps the query as data and loses the fragment.
  struct Case {
    const char* url;
    int net_error;
    const char* mime_type;
    const char* charset;
    const char* body;
  } cases[] = {
      {"about:blank", net::OK, "text/html", "utf-8", ""},
      {"data:text/html,<p>hi%21</p>", net::OK, "text/html", "", "<p>hi!</p>"},
      {"data:,plain", net::OK, "text/plain", "us-ascii", "plain"},
      {"data:text/plain;charset=UTF-8;base64,aMOp", net::OK, "text/plain", "utf-8", "h\xc3\xa9"},
      {"data:image/png;base64,!!", net::ERR_INVALID_URL, "", "", ""},
      {"data:no-comma", net::ERR_INVALID_URL, "", "", ""},
      {"data:text/plain,a?b#c", net::OK, "text/plain", "", "a?b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const URLLoaderResult result = Load(c.url);
    EXPECT_EQ(result.net_error, c.net_error);
    // A failing row has no body or type to compare; its empty strings are only fillers.
    if (c.net_error != net::OK)
      continue;
    EXPECT_EQ(result.head.mime_type, c.mime_type);
    EXPECT_EQ(result.head.charset, c.charset);
    EXPECT_EQ(result.body, c.body);
  }
}

TEST(DefaultURLLoaderFactoryTest, ServesFilesWithTheirTypes) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  ASSERT_TRUE(base::WriteFile(dir.GetPath().Append("page.HTML"), "<b>x</b>"));
  ASSERT_TRUE(base::WriteFile(dir.GetPath().Append("app.js"), "1"));
  ASSERT_TRUE(base::WriteFile(dir.GetPath().Append("blob.bin"), "\x01"));
  const std::string base = "file://" + dir.GetPath().value() + "/";
  EXPECT_EQ(Load(base + "page.HTML").head.mime_type, "text/html");
  EXPECT_EQ(Load(base + "page.HTML").body, "<b>x</b>");
  EXPECT_EQ(Load(base + "app.js").head.mime_type, "text/javascript");
  EXPECT_EQ(Load(base + "blob.bin").head.mime_type, "application/octet-stream");
  EXPECT_EQ(Load(base + "missing.html").net_error, net::ERR_FILE_NOT_FOUND);
  // `base` ends in a slash and names the folder itself, which is refused as not being a regular
  // file.
  EXPECT_EQ(Load(base).net_error, net::ERR_FILE_NOT_FOUND);
  EXPECT_EQ(Load("https://example.com/").net_error, net::ERR_UNKNOWN_URL_SCHEME);
}

TEST(DefaultURLLoaderFactoryTest, TheChainAnswersLaterAndRefusesUnknownSchemes) {
  base::SingleThreadTaskExecutor executor;
  URLLoaderFactoryChain chain(nullptr);
  std::optional<URLLoaderResult> result;
  ResourceRequest request;
  request.url = url::Url("weird://host/");
  chain.Load(request, base::BindOnce([](std::optional<URLLoaderResult>* out,
                                        URLLoaderResult result) { *out = std::move(result); },
                                     &result));
  // Still empty after Load() has returned: the answer waits as a task on this thread until the run
  // loop below runs it.
  EXPECT_FALSE(result.has_value());
  base::RunLoop().RunUntilIdle();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->net_error, net::ERR_UNKNOWN_URL_SCHEME);
}

// A page chooses the files it loads: a read that blocks (a slow disk, a file of /proc) must stall a
// worker of the pool, never the thread that loads.
TEST(DefaultURLLoaderFactoryTest, FilesAreReadOnTheWorkerPoolWhileTheLoadingThreadRunsOn) {
  base::SingleThreadTaskExecutor executor;
  base::ThreadPoolInstance::Create("FileReads");
  // One worker is the point: a single blocked task then holds back all the pool's work, the file
  // read included.
  base::ThreadPoolInstance::Get()->Start({.max_num_workers = 1});
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  ASSERT_TRUE(base::WriteFile(dir.GetPath().Append("page.html"), "<p>read"));
  // The pool's one worker is held until the test lets it go.
  base::WaitableEvent release;
  // The task keeps a pointer to `release`, a local, so the event must be signalled and the task
  // finished before the test returns.
  ASSERT_TRUE(base::ThreadPool::PostTask(
      FROM_HERE, base::BindOnce([](base::WaitableEvent* release) { release->Wait(); }, &release)));

  DefaultURLLoaderFactory factory;
  std::optional<URLLoaderResult> file_result;
  std::optional<URLLoaderResult> data_result;
  // Makes a fresh callback for each load, as a once-callback can run only once. The optional it
  // points to must outlive the load.
  auto keep = [](std::optional<URLLoaderResult>* out) {
    return base::BindOnce([](std::optional<URLLoaderResult>* out,
                             URLLoaderResult result) { *out = std::move(result); },
                          out);
  };
  ResourceRequest file_request;
  file_request.url = url::Url("file://" + dir.GetPath().value() + "/page.html");
  factory.Load(file_request, keep(&file_result));
  ResourceRequest data_request;
  data_request.url = url::Url("data:,inline");
  factory.Load(data_request, keep(&data_result));
  // Runs what is queued on this thread only. The data: answer is among it, while the file read is
  // stuck behind the held worker, so a file result at this point could only come from a read
  // outside the pool.
  base::RunLoop().RunUntilIdle();
  EXPECT_TRUE(data_result.has_value()) << "a data: URL needs no disk";
  EXPECT_FALSE(file_result.has_value()) << "the file was read on the loading thread";

  release.Signal();
  // Draining this thread alone could return before the worker has read the file; the pool has to
  // finish and its reply has to run here too.
  base::test::RunUntilIdleWithPool();
  ASSERT_TRUE(file_result.has_value());
  EXPECT_EQ(file_result->net_error, net::OK);
  EXPECT_EQ(file_result->body, "<p>read");
  // The pool instance is global to the process, so it is cleared for the tests that run
  // afterwards.
  base::ThreadPoolInstance::Set(nullptr);
}

}  // namespace
}  // namespace content
