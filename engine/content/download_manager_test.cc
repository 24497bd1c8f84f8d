/*
 * Runs a real DownloadManager on a temporary directory, mostly with file: URLs and, where ranges,
 * redirects or streaming matter, with a local HTTP server. The fixture owns the context, the
 * context owns the manager, and a test plugs in a delegate that answers ids and targets at once
 * and a recorder that logs what the observers hear. Starting a fetch does not finish it: a test
 * runs the message loop first, then compares the item's state and the bytes on disk. Delegates and
 * clients are locals of a test, while the manager lives as long as the fixture, so a test unhooks
 * them before it ends.
 */
#include "engine/content/download_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/location.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/content/browser_context.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/content/testing/render_process_host_testing.h"
#include "engine/content/testing/test_renderer.h"
#include "engine/net/testing/test_http_server.h"

namespace content {
namespace {

class TestBrowserContext : public BrowserContext {
 public:
  explicit TestBrowserContext(base::FilePath path) : path_(std::move(path)) {}
  base::FilePath GetPath() override { return path_; }
  bool IsInMemory() override { return true; }

 private:
  const base::FilePath path_;
};

// Answers ids from 100 on, and every target with `target` (or nothing when unset).
class AnsweringDelegate : public DownloadManagerDelegate {
 public:
  // Runs the callback before returning, because the manager does not wait for a later id.
  // `next_id` is thus the id the next download will be offered, which a test can read beforehand.
  void GetNextId(IdCallback callback) override { std::move(callback).Run(next_id++); }
  // Answers inside the call, so the target is known before this returns. A delegate that answers
  // later is not covered by this class.
  bool DetermineDownloadTarget(DownloadItem* item, TargetCallback* callback) override {
    // Noted before the target is looked at, so a question left to the engine is counted too.
    asked.push_back(item->GetId());
    // Returning false promises that the callback will not run, so it is left untouched here.
    if (!target)
      return false;
    std::move(*callback).Run(*target);
    return true;
  }

  uint32_t next_id = 100;
  std::optional<DownloadTargetInfo> target;
  std::vector<uint32_t> asked;
};

// Follows a manager and every item it makes.
class Recorder : public DownloadManager::Observer, public DownloadItem::Observer {
 public:
  explicit Recorder(DownloadManager* manager) : manager_(manager) { manager->AddObserver(this); }
  // Tests make a recorder per case while the manager and its items live on, so it must leave both.
  // `manager_` is null after a shutdown, and `observed_` holds living items only, so no dead
  // object is called.
  ~Recorder() override {
    if (manager_)
      manager_->RemoveObserver(this);
    for (DownloadItem* item : observed_)
      item->RemoveObserver(this);
  }

  // Joins the item during the announcement, so that no later update of it is missed.
  void OnDownloadCreated(DownloadManager* manager, DownloadItem* item) override {
    log.push_back("created " + std::to_string(item->GetId()));
    item->AddObserver(this);
    observed_.push_back(item);
    last = item;
  }
  // Leaves the manager but not the items: they are destroyed after this call, and their
  // destruction is to be logged as well.
  void ManagerGoingDown(DownloadManager* manager) override {
    log.push_back("going down");
    manager_->RemoveObserver(this);
    manager_ = nullptr;
  }
  void OnDownloadUpdated(DownloadItem* item) override {
    log.push_back("updated " + std::to_string(static_cast<int>(item->GetState())));
  }
  // The item's pointer is dropped from both places here, since the destructor would otherwise call
  // into a destroyed item.
  void OnDownloadDestroyed(DownloadItem* item) override {
    log.push_back("destroyed " + std::to_string(item->GetId()));
    item->RemoveObserver(this);
    std::erase(observed_, item);
    if (last == item)
      last = nullptr;
  }

  std::vector<std::string> log;
  // Null before the first item and again once the newest is destroyed; it does not fall back to an
  // older item that still lives.
  DownloadItem* last = nullptr;

 private:
  DownloadManager* manager_;
  std::vector<DownloadItem*> observed_;
};

class DownloadManagerTest : public ::testing::Test {
 protected:
  DownloadManagerTest() {
    EXPECT_TRUE(dir_.CreateUniqueTempDir());
    context_ = std::make_unique<TestBrowserContext>(dir_.GetPath());
    manager_ = DownloadManager::ForContext(context_.get());
  }
  // The page goes first, then the tasks it left behind run, then the render process hosts go. All
  // this happens in the body, while the context and the executor, being members, still exist.
  ~DownloadManagerTest() override {
    page_.reset();
    RunUntilIdle();
    DestroyOwnedRenderProcessHostsForTesting();
  }

  base::FilePath Path(const std::string& name) const { return dir_.GetPath().Append(name); }
  url::Url FileUrl(const std::string& name) const {
    return url::Url("file://" + Path(name).value());
  }
  void RunUntilIdle() { base::RunLoop().RunUntilIdle(); }
  // A marker instead of an empty string, so that a file that was never written is told apart from
  // an empty one.
  std::string Read(const base::FilePath& path) {
    std::string contents;
    return base::ReadFileToString(path, &contents) ? contents : "<missing>";
  }
  // Both paths are the same, so bytes appear under the final name while the transfer still runs;
  // the streaming test reads them there.
  DownloadTargetInfo TargetAt(const base::FilePath& path) {
    DownloadTargetInfo target;
    target.target_path = path;
    target.intermediate_path = path;
    return target;
  }
  // Runs the loop until the navigation has settled, so the page has a document to save. A failed
  // ASSERT here returns from this helper only, not from the calling test.
  void LoadPage(const std::string& name) {
    page_ = PageContents::Create(PageContents::CreateParams(context_.get()));
    ASSERT_TRUE(page_->GetController().LoadURL(FileUrl(name)));
    RunUntilIdle();
  }

  // Members are destroyed from the bottom up: the page before its context, the context before the
  // directory its path names, and the executor last, after everything that may post tasks to it.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir dir_;
  TestRendererFactory renderers_;
  std::unique_ptr<TestBrowserContext> context_;
  // Borrowed: the context's user data owns it, so it is valid as long as `context_` is.
  DownloadManager* manager_;
  std::unique_ptr<PageContents> page_;
};

TEST_F(DownloadManagerTest, OneManagerPerContextAndNoneForNoContext) {
  EXPECT_EQ(DownloadManager::ForContext(context_.get()), manager_);
  EXPECT_EQ(DownloadManager::ForContext(nullptr), nullptr);
}

TEST_F(DownloadManagerTest, DownloadsGoWhereTheDelegateSays) {
  ASSERT_TRUE(base::WriteFile(Path("source.bin"), "payload"));
  // The path stays empty and the reason alone stops the download, which ends as cancelled rather
  // than interrupted.
  DownloadTargetInfo cancelled;
  cancelled.interrupt_reason = DownloadInterruptReason::kUserCanceled;
  struct Case {
    const char* name;
    bool with_delegate;
    std::optional<DownloadTargetInfo> target;
    std::string source;
    DownloadItem::State state;
    DownloadInterruptReason reason;
    std::string written;
  } const cases[] = {
      {"a target", true, TargetAt(Path("out.bin")), "source.bin", DownloadItem::State::kComplete,
       DownloadInterruptReason::kNone, "payload"},
      {"the user cancelled", true, cancelled, "source.bin", DownloadItem::State::kCancelled,
       DownloadInterruptReason::kUserCanceled, "<missing>"},
      {"the delegate leaves it to the engine", true, std::nullopt, "source.bin",
       DownloadItem::State::kCancelled, DownloadInterruptReason::kUserCanceled, "<missing>"},
      {"no delegate", false, std::nullopt, "source.bin", DownloadItem::State::kCancelled,
       DownloadInterruptReason::kUserCanceled, "<missing>"},
      {"a target that cannot be written", true, TargetAt(Path("no/such/folder/out.bin")),
       "source.bin", DownloadItem::State::kInterrupted, DownloadInterruptReason::kFileFailed,
       "<missing>"},
      {"a fetch that fails", true, TargetAt(Path("out.bin")), "missing.bin",
       DownloadItem::State::kInterrupted, DownloadInterruptReason::kNetworkFailed, "<missing>"},
  };
  AnsweringDelegate delegate;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes what an earlier case wrote; otherwise the "payload" of the first case would show up
    // where "<missing>" is expected.
    base::DeleteFile(Path("out.bin"));
    delegate.target = c.target;
    delegate.asked.clear();
    // Read before the download starts, because handing out the id raises `next_id`.
    const uint32_t delegate_id = delegate.next_id;
    manager_->SetDelegate(c.with_delegate ? &delegate : nullptr);
    Recorder recorder(manager_);
    manager_->DownloadUrl({FileUrl(c.source), nullptr, ""});
    EXPECT_EQ(recorder.last, nullptr) << "the item is made when the response arrives";
    RunUntilIdle();
    ASSERT_NE(recorder.last, nullptr);
    EXPECT_EQ(recorder.last->GetState(), c.state);
    EXPECT_EQ(recorder.last->GetLastReason(), c.reason);
    // Reads out.bin in every case, also where the target is another path or there is none, so a
    // stray write there would show.
    EXPECT_EQ(Read(Path("out.bin")), c.written);
    if (c.with_delegate) {
      EXPECT_EQ(recorder.last->GetId(), delegate_id);
      // A failed fetch still takes an id from the delegate, as its interrupted item needs one, but
      // there is nothing to write and so no question about a target.
      EXPECT_EQ(delegate.asked, c.reason == DownloadInterruptReason::kNetworkFailed
                                    ? std::vector<uint32_t>{}
                                    : std::vector<uint32_t>{delegate_id});
    }
    manager_->SetDelegate(nullptr);
  }
}

// Takes over every download factory with one that answers for itself, and says for whom each
// was asked.
class TakingOverBrowserClient : public ContentBrowserClient {
 public:
  class EmbedderFactory : public URLLoaderFactory {
   public:
    bool CanServe(const ResourceRequest& request) override { return true; }
    // Puts the requested path into the body, so the file on disk shows both who answered and for
    // which URL. The callback runs before Load() returns, so the caller has to cope with an
    // immediate answer.
    void Load(const ResourceRequest& request, Callback callback) override {
      URLLoaderResult result;
      result.head.mime_type = "text/html";
      result.body = "the embedder's answer for " + request.url.path();
      std::move(callback).Run(std::move(result));
    }
  };

  // Replaces the factory passed in for downloads only; returning false leaves the other types with
  // their own loader.
  bool WillCreateURLLoaderFactory(BrowserContext* browser_context,
                                  FrameHost* frame,
                                  int render_process_id,
                                  URLLoaderFactoryType type,
                                  const url::Origin& request_initiator,
                                  std::optional<int64_t> navigation_id,
                                  int64_t source_id,
                                  std::unique_ptr<URLLoaderFactory>* factory,
                                  bool* bypass_redirect_checks,
                                  bool* disable_secure_dns) override {
    if (type != URLLoaderFactoryType::kDownload)
      return false;
    // Comes after the type check, so the list holds download requests alone, in the order they
    // were made.
    asked_for_frames.push_back(frame);
    *factory = std::make_unique<EmbedderFactory>();
    return true;
  }

  std::vector<FrameHost*> asked_for_frames;
};

// A download and a page save load through the factory the browser client makes for downloads,
// for the page's main frame when a page asked.
TEST_F(DownloadManagerTest, DownloadsAndPageSavesLoadThroughTheEmbeddersFactory) {
  // The text differs from the embedder's answer, so a load that went past the embedder's factory
  // and read the disk would fail the comparisons below.
  ASSERT_TRUE(base::WriteFile(Path("page.html"), "<p>on disk"));
  LoadPage("page.html");
  TakingOverBrowserClient browser_client;
  ContentClient content_client;
  content_client.set_browser(&browser_client);
  SetContentClient(&content_client);
  AnsweringDelegate delegate;
  delegate.target = TargetAt(Path("downloaded.html"));
  manager_->SetDelegate(&delegate);

  Recorder recorder(manager_);
  manager_->DownloadUrl({FileUrl("page.html"), nullptr, ""});
  RunUntilIdle();
  ASSERT_NE(recorder.last, nullptr);
  EXPECT_EQ(recorder.last->GetState(), DownloadItem::State::kComplete);
  EXPECT_EQ(Read(Path("downloaded.html")),
            "the embedder's answer for " + Path("page.html").value());

  // The delegate's target still names downloaded.html, yet the save must go to the file given
  // here.
  ASSERT_TRUE(page_->SavePage(Path("saved.html"), Path("saved_files"), SavePageType::kHtmlOnly));
  RunUntilIdle();
  EXPECT_EQ(recorder.last->GetState(), DownloadItem::State::kComplete);
  EXPECT_EQ(Read(Path("saved.html")), "the embedder's answer for " + Path("page.html").value());
  // The plain download named no page and so has no frame; the save passes the page's main frame.
  EXPECT_EQ(browser_client.asked_for_frames,
            (std::vector<FrameHost*>{nullptr, page_->GetPrimaryMainFrame()}));
  manager_->SetDelegate(nullptr);
  // The content client is global and points at locals of this test, so it is cleared before they
  // go.
  SetContentClient(nullptr);
}

TEST_F(DownloadManagerTest, ABodyGoesToItsFileAsItArrivesAndRedirectsAreFollowed) {
  const base::FilePath out = Path("streamed.bin");
  // The server sends the second part only once the first is in the file.
  std::atomic<bool> first_part_on_disk{false};
  // The handler uses `out` and the flag by reference while the test waits in its own loop. Both
  // are declared before the server, so they outlive it.
  net::testing::TestHttpServer server(net::testing::StreamingResponseFunction(
      [&](const net::testing::ReceivedRequest& request, const net::testing::ResponseWriter& write) {
        if (request.target == "/moved") {
          write(net::testing::HttpResponse(302, "Found", {{"Location", "/file"}}, ""));
          return;
        }
        // The declared length of 10 is "first" plus "after", five bytes each, so the transfer is
        // incomplete until the second write. A false result ends the handler without sending more.
        if (!write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\nfirst"))
          return;
        // Waits at most 2000 times 5 ms, about ten seconds, then sends the rest anyway. A manager
        // that held the body back until its end would thus fail the check of the flag instead of
        // blocking the server forever.
        for (int i = 0; i < 2000 && !first_part_on_disk; ++i) {
          std::string contents;
          first_part_on_disk = base::ReadFileToString(out, &contents) && contents == "first";
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        write("after");
      }));
  AnsweringDelegate delegate;
  delegate.target = TargetAt(out);
  manager_->SetDelegate(&delegate);
  Recorder recorder(manager_);
  manager_->DownloadUrl({url::Url(server.Url("/moved")), nullptr, ""});
  // Running until idle is not enough here, as the loop can be idle while the server has yet to
  // answer. Each turn runs it for about 1 ms, and the limit of 5000 turns keeps a stuck download
  // from hanging the test. `last` is null until the response arrives.
  for (int i = 0; i < 5000 && !(recorder.last && recorder.last->IsDone()); ++i) {
    base::RunLoop run_loop;
    // The quit task must be posted before Run(), which blocks until it is executed.
    executor_.task_runner()->PostDelayedTask(FROM_HERE, run_loop.QuitClosure(),
                                             base::Milliseconds(1));
    run_loop.Run();
  }
  ASSERT_NE(recorder.last, nullptr);
  EXPECT_EQ(recorder.last->GetState(), DownloadItem::State::kComplete);
  EXPECT_TRUE(first_part_on_disk) << "the body was written only once it was all there";
  EXPECT_EQ(Read(out), "firstafter");
  EXPECT_EQ(delegate.asked.size(), 1u) << "the redirect makes no item of its own";
  manager_->SetDelegate(nullptr);
}

TEST_F(DownloadManagerTest, IdsAreCountedWithoutADelegateAndNeverRepeat) {
  AnsweringDelegate delegate;
  // Starts at 1 so that the delegate's ids collide with the one the manager has already counted.
  delegate.next_id = 1;
  Recorder recorder(manager_);
  ASSERT_TRUE(base::WriteFile(Path("a"), "a"));
  manager_->DownloadUrl({FileUrl("a"), nullptr, ""});
  RunUntilIdle();
  manager_->SetDelegate(&delegate);
  // The delegate's ids 1 and 2 are taken by then (the manager counted 1 itself, and took 2 for the
  // delegate's colliding 1): the manager counts on instead of repeating one.
  manager_->DownloadUrl({FileUrl("a"), nullptr, ""});
  // Both downloads are requested before the loop runs: the delegate offers 1, which becomes 2,
  // then offers 2, which becomes 3.
  manager_->DownloadUrl({FileUrl("a"), nullptr, ""});
  RunUntilIdle();
  EXPECT_EQ(recorder.log[0], "created 1");
  std::vector<std::string> created;
  // The log has update lines between the creations, so only lines that begin with "created" are
  // kept; searching back from position 0 can match nowhere but at the start.
  for (const std::string& line : recorder.log) {
    if (line.rfind("created", 0) == 0)
      created.push_back(line);
  }
  EXPECT_EQ(created, (std::vector<std::string>{"created 1", "created 2", "created 3"}));
  manager_->SetDelegate(nullptr);
}

TEST_F(DownloadManagerTest, SavingAPageWritesItsDocumentAsOneItem) {
  const std::string document = "<title>Saved</title><p>body";
  ASSERT_TRUE(base::WriteFile(Path("page.html"), document));
  LoadPage("page.html");
  struct Case {
    SavePageType type;
    bool makes_resources_dir;
    bool wrapped;
  } const cases[] = {
      {SavePageType::kHtmlOnly, false, false},
      {SavePageType::kCompleteHtml, true, false},
      {SavePageType::kMhtml, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // Clears the folder between cases: the resources folder made by the complete save would
    // otherwise still be there when the MHTML case expects none.
    base::DeletePathRecursively(Path("saved"));
    ASSERT_TRUE(base::CreateDirectory(Path("saved")));
    Recorder recorder(manager_);
    const base::FilePath main_file = Path("saved").Append("copy.html");
    const base::FilePath resources = Path("saved").Append("copy_files");
    ASSERT_TRUE(page_->SavePage(main_file, resources, c.type));
    ASSERT_NE(recorder.last, nullptr) << "announced before SavePage returns";
    EXPECT_TRUE(recorder.last->IsSavePackageDownload());
    EXPECT_EQ(recorder.last->GetTargetFilePath(), main_file);
    RunUntilIdle();
    EXPECT_EQ(recorder.last->GetState(), DownloadItem::State::kComplete);
    const std::string saved = Read(main_file);
    if (c.wrapped) {
      EXPECT_NE(saved.find("Content-Type: multipart/related"), std::string::npos);
      // The document must stand unchanged in the archive, between the blank line that ends its
      // part's headers and the line break and dashes that open the next boundary.
      EXPECT_NE(saved.find("\r\n\r\n" + document + "\r\n--"), std::string::npos);
    } else {
      EXPECT_EQ(saved, document);
    }
    // Each case passes a resources path, but only the complete save may create it.
    EXPECT_EQ(base::DirectoryExists(resources), c.makes_resources_dir);
  }
}

TEST_F(DownloadManagerTest, APageWithNothingToSaveIsRefused) {
  // A fresh page has loaded nothing, so this refusal is about the page. The two further down use a
  // loaded page, so that only the empty path or the unknown type can be the cause.
  page_ = PageContents::Create(PageContents::CreateParams(context_.get()));
  Recorder recorder(manager_);
  EXPECT_FALSE(page_->SavePage(Path("x.html"), Path("x_files"), SavePageType::kHtmlOnly));
  ASSERT_TRUE(base::WriteFile(Path("page.html"), "<p>x"));
  LoadPage("page.html");
  EXPECT_FALSE(page_->SavePage(base::FilePath(), Path("x_files"), SavePageType::kHtmlOnly));
  EXPECT_FALSE(page_->SavePage(Path("x.html"), Path("x_files"), static_cast<SavePageType>(7)));
  // A refused save leaves no trace with the observers: it is turned down before an item is
  // announced.
  EXPECT_TRUE(recorder.log.empty());
}

TEST_F(DownloadManagerTest, ShutdownDestroysEveryItemAfterTellingTheObservers) {
  ASSERT_TRUE(base::WriteFile(Path("page.html"), "<p>x"));
  LoadPage("page.html");
  Recorder recorder(manager_);
  ASSERT_TRUE(page_->SavePage(Path("one.html"), Path("one_files"), SavePageType::kHtmlOnly));
  ASSERT_TRUE(page_->SavePage(Path("two.html"), Path("two_files"), SavePageType::kHtmlOnly));
  // Called without running the loop after the saves, so both fetches are still under way. The
  // expected log has no update lines: the items are destroyed without first changing state.
  manager_->Shutdown();
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"created 1", "created 2", "going down",
                                                    "destroyed 1", "destroyed 2"}));
  // The manager itself survives its shutdown, since the context owns it, and can still be asked.
  EXPECT_TRUE(manager_->GetAllDownloads().empty());
  // The fetches that were under way answer nobody, and nothing is made afterwards.
  RunUntilIdle();
  EXPECT_EQ(Read(Path("one.html")), "<missing>");
  EXPECT_FALSE(page_->SavePage(Path("three.html"), Path("t"), SavePageType::kHtmlOnly));
}

// An interrupted item resumes from the bytes its file holds: the server's answer to the range
// request decides whether the rest is appended, the file starts again, or the item stays
// interrupted, and no answer leaves bytes twice or a gap in the file.
TEST_F(DownloadManagerTest, AResumedItemAppendsOnlyTheRestItWasPromised) {
  const struct {
    const char* name;
    // What the file holds when the item is made; the item says it has 4 bytes.
    const char* on_disk;
    int status;
    // Null for an answer without the header, as with the whole body sent under 200.
    const char* content_range;
    const char* body;
    const char* expected_range;
    DownloadItem::State state;
    const char* file;
  } cases[] = {
      {"the rest", "0123", 206, "bytes 4-9/10", "456789", "bytes=4-",
       DownloadItem::State::kComplete, "0123456789"},
      {"a shorter file asks from its end", "01", 206, "bytes 2-9/10", "23456789", "bytes=2-",
       DownloadItem::State::kComplete, "0123456789"},
      {"a longer file is cut to what the item has", "0123xx", 206, "bytes 4-9/10", "456789",
       "bytes=4-", DownloadItem::State::kComplete, "0123456789"},
      {"a range from elsewhere", "0123", 206, "bytes 2-9/10", "23456789", "bytes=4-",
       DownloadItem::State::kInterrupted, "0123"},
      {"the whole body again", "0123", 200, nullptr, "0123456789", "bytes=4-",
       DownloadItem::State::kComplete, "0123456789"},
      {"a refusal", "0123", 416, "bytes */10", "", "bytes=4-", DownloadItem::State::kInterrupted,
       "0123"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    std::string range;
    std::string if_range;
    // The server is made anew for each case and answers with that case's row, storing the two
    // request headers for the checks below.
    net::testing::TestHttpServer server([&](const net::testing::ReceivedRequest& request) {
      range = request.Header("Range");
      if_range = request.Header("If-Range");
      // The same tag as the item's own, so the resource counts as unchanged.
      std::vector<std::pair<std::string, std::string>> headers = {{"ETag", "\"e\""}};
      if (test_case.content_range)
        headers.emplace_back("Content-Range", test_case.content_range);
      return net::testing::HttpResponse(test_case.status, "Answer", headers, test_case.body);
    });
    const base::FilePath file = Path("resumed.bin");
    ASSERT_TRUE(base::WriteFile(file, test_case.on_disk));
    DownloadManager::InterruptedDownloadParams params;
    params.path = file;
    params.url_chain = {url::Url(server.Url("/file"))};
    // The range starts at the smaller of this count and the file's size: with 4 here, a file of 2
    // bytes asks from 2, and one of 6 bytes asks from 4 and loses its last two.
    params.received_bytes = 4;
    params.total_bytes = 10;
    params.etag = "\"e\"";
    DownloadItem* item = manager_->CreateInterruptedDownload(std::move(params));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->CanResume());
    item->Resume();
    // Bounded, so an item that never counts as done still reaches the checks below.
    for (int i = 0; i < 5000 && !item->IsDone(); ++i) {
      base::RunLoop run_loop;
      executor_.task_runner()->PostDelayedTask(FROM_HERE, run_loop.QuitClosure(),
                                               base::Milliseconds(1));
      run_loop.Run();
    }
    EXPECT_EQ(range, test_case.expected_range);
    EXPECT_EQ(if_range, "\"e\"");
    EXPECT_EQ(item->GetState(), test_case.state);
    // Shows that nothing was appended at the wrong place. Adding the range from 2 to "0123" would
    // give "012323456789", and adding the whole body would give "01230123456789".
    EXPECT_EQ(Read(file), test_case.file);
  }
}

}  // namespace
}  // namespace content
