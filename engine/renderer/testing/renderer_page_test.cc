/*
 * Sets up one page over a temporary folder and turns the asynchronous calls a test makes on it
 * into blocking ones. Loading and script evaluation both start their work and then spin the loop
 * in RunUntil() until a condition holds.
 */
#include "engine/renderer/testing/renderer_page_test.h"

#include "engine/base/files.h"
#include "engine/base/run_loop.h"
#include "engine/content/frame_host.h"
#include "engine/content/render_process_host.h"
#include "engine/content/testing/content_test_api.h"
#include "engine/content/testing/render_process_host_testing.h"
#include "engine/ipc/message_pump_epoll.h"

namespace content {

RendererPageTest::RendererPageTest() : executor_(ipc::MessagePumpEpoll::Create()) {
  EXPECT_TRUE(temp_dir_.CreateUniqueTempDir());
  page_ = PageContents::Create(PageContents::CreateParams(nullptr));
  // The fixture's files stand for the documents of one site: they reach each other as one.
  AllowFileAccessFromFilesForTesting(page_.get());
}

RendererPageTest::~RendererPageTest() {
  // Does nothing more to a page the derived fixture has already ended. The page goes before the
  // renderer processes that served it.
  DestroyPage();
  DestroyOwnedRenderProcessHostsForTesting();
}

void RendererPageTest::DestroyPage() {
  page_.reset();
  base::RunLoop().RunUntilIdle();
}

url::Url RendererPageTest::Write(const std::string& name, const std::string& contents) {
  EXPECT_TRUE(base::WriteFile(temp_dir_.GetPath().Append(name), contents));
  return url::Url("file://" + temp_dir_.GetPath().Append(name).value());
}

bool RendererPageTest::RunUntil(const std::function<bool()>& done) {
  // The condition is tested before each round, so one that already holds costs no wait. 5000
  // rounds of at least 1 ms make the limit five seconds or more.
  for (int i = 0; i < 5000 && !done(); ++i) {
    base::RunLoop run_loop;
    executor_.task_runner()->PostDelayedTask(FROM_HERE, run_loop.QuitClosure(),
                                             base::Milliseconds(1));
    run_loop.Run();
  }
  return done();
}

bool RendererPageTest::LoadAndWait(const url::Url& target) {
  // A load that is refused answers false at once, without waiting.
  return page_->GetController().LoadURL(target) && RunUntil([&] { return !page_->IsLoading(); });
}

std::string RendererPageTest::Evaluate(const std::string& script,
                                       PageContents* page,
                                       int world_id) {
  std::string result;
  bool done = false;
  page->GetPrimaryMainFrame()->ExecuteScriptInWorld(
      script, world_id,
      base::BindOnce(
          [](std::string* out, bool* done, bool ok, const std::string& json) {
            *out = (ok ? "" : "error: ") + json;
            *done = true;
          },
          &result, &done));
  // A script error comes back as text and does not fail the test by itself; only a missing answer
  // does.
  EXPECT_TRUE(RunUntil([&] { return done; }));
  return result;
}

std::string RendererPageTest::EvaluateAsUser(const std::string& script, PageContents* page) {
  page->GetPrimaryMainFrame()->NotifyUserActivation();
  return Evaluate(script, page);
}

}  // namespace content
