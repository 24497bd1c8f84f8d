/*
 * Runs real page saves into a temporary folder and checks how the script's promise settles, along
 * with the naming of the resources folder. The fixture loads a small file page, starts a handler
 * on it and keeps its own handle to the promise, because the handler deletes itself. Outcome()
 * turns the promise's state into text, so that a test can compare it before and after the pending
 * tasks have run.
 */
#include "src/browser/save_page_handler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/content/browser_context.h"
#include "engine/content/page_contents.h"
#include "engine/content/testing/render_process_host_testing.h"
#include "engine/content/testing/test_renderer.h"
#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

class TestBrowserContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsInMemory() override { return true; }
};

TEST(SavePageResourcesDirectoryTest, IsTheBaseNameWithoutItsExtensionAndTheSuffix) {
  const struct {
    const char* page_file;
    const char* resources;
  } cases[] = {
      {"/saved/page.html", "/saved/page_files"},
      {"/saved/page", "/saved/page_files"},
      {"/saved/archive.tar.gz", "/saved/archive.tar_files"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SavePageResourcesDirectory(base::FilePath(c.page_file)).value(), c.resources)
        << c.page_file;
  }
}

class SavePageHandlerTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    ASSERT_TRUE(base::WriteFile(dir_.GetPath().Append("page.html"), "<title>T</title>body"));
    renderers_ = std::make_unique<content::TestRendererFactory>();
    page_ = content::PageContents::Create(content::PageContents::CreateParams(&context_));
  }
  // The order matters: the global handle has to be released while its isolate still exists, and
  // the page goes before the render process hosts and the renderer factory it was created under.
  // V8Test::TearDown() comes last, as its SetUp() came first.
  void TearDown() override {
    promise_.Reset();
    page_.reset();
    RunUntilIdle();
    content::DestroyOwnedRenderProcessHostsForTesting();
    renderers_.reset();
    V8Test::TearDown();
  }

  void LoadPage() {
    ASSERT_TRUE(page_->GetController().LoadURL(
        url::Url("file://" + dir_.GetPath().Append("page.html").value())));
    RunUntilIdle();
  }

  // Starts a save to `file`; answers Start's result and leaves the promise in `promise_`.
  bool Save(const base::FilePath& file, content::SavePageType type) {
    ScriptPromise promise(isolate());
    // A second handle to the same promise, taken before the move below: the handler owns the
    // ScriptPromise from then on and may be gone when Start() returns.
    promise_.Reset(isolate(), promise.GetHandle());
    return (new SavePageHandler(page_.get(), std::move(promise)))->Start(file, type);
  }

  // "pending", "resolved <value>" or "rejected <message>".
  std::string Outcome() {
    v8::Local<v8::Promise> promise = promise_.Get(isolate());
    switch (promise->State()) {
      case v8::Promise::kPending:
        return "pending";
      case v8::Promise::kFulfilled:
        // The result is handed to the script as a global, so that script code does the conversion:
        // a promise resolved with no value reads "undefined".
        SetGlobal("settled", promise->Result());
        return "resolved " + RunScriptToString("String(settled)");
      case v8::Promise::kRejected:
        SetGlobal("settled", promise->Result());
        return "rejected " + RunScriptToString("settled.message");
    }
    return "";
  }

  base::ScopedTempDir dir_;
  TestBrowserContext context_;
  std::unique_ptr<content::TestRendererFactory> renderers_;
  std::unique_ptr<content::PageContents> page_;
  v8::Global<v8::Promise> promise_;
};

TEST_F(SavePageHandlerTest, ACompletedSaveResolvesWithNoValue) {
  LoadPage();
  v8::HandleScope scope(isolate());
  const base::FilePath file = dir_.GetPath().Append("copy.html");
  ASSERT_TRUE(Save(file, content::SavePageType::kCompleteHtml));
  // Still pending right after Start(): the save ends in later tasks, which RunUntilIdle() runs.
  EXPECT_EQ(Outcome(), "pending");
  RunUntilIdle();
  EXPECT_EQ(Outcome(), "resolved undefined");
  std::string saved;
  ASSERT_TRUE(base::ReadFileToString(file, &saved));
  EXPECT_EQ(saved, "<title>T</title>body");
  EXPECT_TRUE(base::DirectoryExists(dir_.GetPath().Append("copy_files")));
}

// The cases share one page and one browser context, so their order counts. The first needs a page
// that has loaded nothing yet, and the last relies on the download manager that the case before it
// shut down.
TEST_F(SavePageHandlerTest, EveryOtherEndRejects) {
  struct Case {
    const char* name;
    bool load_page;
    const char* file;
    // Shut the session's download manager down right after the save started.
    bool shut_down;
    // What Start() is expected to return. True with a rejected outcome means the save began and
    // its item failed later, as with the missing folder.
    bool started;
    std::string outcome;
  } const cases[] = {
      {"the page has nothing to save", false, "copy.html", false, false,
       "rejected Failed to save the page"},
      {"the file cannot be written", true, "missing-folder/copy.html", false, true,
       "rejected Download was interrupted"},
      {"the item is destroyed before it ends", true, "copy.html", true, true,
       "rejected Download was interrupted"},
      {"the session's downloads have shut down", true, "copy.html", false, false,
       "rejected Failed to save the page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    v8::HandleScope scope(isolate());
    if (c.load_page)
      LoadPage();
    EXPECT_EQ(Save(dir_.GetPath().Append(c.file), content::SavePageType::kHtmlOnly), c.started);
    if (c.shut_down)
      content::DownloadManager::ForContext(&context_)->Shutdown();
    RunUntilIdle();
    EXPECT_EQ(Outcome(), c.outcome);
  }
}

}  // namespace
}  // namespace brindlex
