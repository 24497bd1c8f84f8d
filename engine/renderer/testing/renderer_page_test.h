// RendererPageTest: a test of one page whose documents run in real renderer children (the test
// binary started again as the renderer), with the IPC support, the epoll loop and a temporary
// folder for the page's files.
//
// The derived fixture owns the page's delegate, so it ends the page (DestroyPage()) in its own
// destructor, before the delegate goes; the base ends the renderer children.
//
// Threading: the test's thread, which runs the loop.
#ifndef ENGINE_RENDERER_TESTING_RENDERER_PAGE_TEST_H_
#define ENGINE_RENDERER_TESTING_RENDERER_PAGE_TEST_H_

#include <functional>
#include <memory>
#include <string>

#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/content/page_contents.h"
#include "engine/ipc/ipc_support.h"
#include "engine/url/url.h"
#include "gtest/gtest.h"

namespace content {

class RendererPageTest : public testing::Test {
 protected:
  RendererPageTest();
  ~RendererPageTest() override;

  // Ends the page and runs what its end posted.
  void DestroyPage();

  // Writes `contents` to the file `name` of the temporary folder and answers its file: URL.
  url::Url Write(const std::string& name, const std::string& contents);
  // Runs tasks until `done` holds or a few seconds have passed; answers `done()`.
  bool RunUntil(const std::function<bool()>& done);
  // Loads `target` and waits until the page has stopped loading.
  bool LoadAndWait(const url::Url& target);
  // Runs `script` in world `world_id` of the main frame of `page` (the test's page by default)
  // and answers its JSON result, or "error: " and the error.
  std::string Evaluate(const std::string& script, PageContents* page, int world_id = 0);
  std::string Evaluate(const std::string& script, int world_id = 0) {
    return Evaluate(script, page_.get(), world_id);
  }
  // The same, run as on the user's input: the main frame is activated first (a page opens a window
  // only then, and once per activation).
  std::string EvaluateAsUser(const std::string& script, PageContents* page);
  std::string EvaluateAsUser(const std::string& script) {
    return EvaluateAsUser(script, page_.get());
  }

 private:
  ipc::ScopedIpcSupport ipc_support_;
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir temp_dir_;

 protected:
  std::unique_ptr<PageContents> page_;
};

}  // namespace content

#endif  // ENGINE_RENDERER_TESTING_RENDERER_PAGE_TEST_H_
