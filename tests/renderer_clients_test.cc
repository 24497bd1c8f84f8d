// Black-box tests of the renderer's clients: the built `brindlex` runs the small applications
// under apps/renderer_clients, which print what their pages showed.
#include <string>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_RENDERER_CLIENTS_APPS_DIR;

class RendererClientsTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", base::FilePath(kAppsDir).Append(app).value()});
  }
};

// A preload runs before the page's scripts, in the page's world or, when the page is isolated, in
// the runtime's world, with a require of its own that answers the `brindlex` module and refuses
// what a page has not. A preload that throws or does not exist leaves the page to load, and the
// main process hears of it with the path.
TEST_F(RendererClientsTest, PreloadRunsBeforeThePageAndItsFailuresReachTheMainProcess) {
  const ProcessResult result = Run("preload");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "plain: preload: brindlex object frozen true same true, fs MODULE_NOT_FOUND, "
            "require(42) TypeError | - | page sees string\n"
            "isolated: preload: brindlex object frozen true same true, fs MODULE_NOT_FOUND, "
            "require(42) TypeError | - | page sees undefined\n"
            "throwing: - | page sees undefined\n"
            "throwing heard level 3: Unable to load preload script: ./throws.js / "
            "Error: the preload gave up\n"
            "missing: - | page sees undefined\n"
            "missing heard level 3: Unable to load preload script: ./no_such_preload.js / "
            "Error: the file could not be read\n");
}

// A preload's `require('brindlex').ipc` sends, invokes, sends synchronously, sends to the embedder
// and posts ports to the main process, and hears the main process's channel and port messages
// through its listeners (once, removed, internal messages unheard); refused calls throw, and the
// page's own world, isolated, has no messaging global.
TEST_F(RendererClientsTest, PreloadMessagingReachesTheMainProcessBothWays) {
  const ProcessResult result = Run("messaging");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "embedder to-embedder up\n"
            "ports with-port take this 1\n"
            "report [\"errors\",\"Error: The value could not be cloned\","
            "\"TypeError: The \\\"listener\\\" argument must be of type function. Received "
            "string\",\"TypeError: Transfer list is not valid\"]\n"
            "report [\"invoked\",42]\n"
            "report [\"keys\",true,0]\n"
            "report [\"on\",[\"a\",2],0,true]\n"
            "report [\"on\",[\"lone\"],0,true]\n"
            "report [\"once\",[\"a\",2]]\n"
            "report [\"page port heard\",\"hello through the page port\"]\n"
            "report [\"port message\",\"through the port\"]\n"
            "report [\"ported\",\"a port for you\",1]\n"
            "report [\"synced\",\"ping-pong\"]\n"
            "title: page sees undefined\n");
}

// A preload in the runtime's isolated world exposes an API to the page through the world bridge:
// the page gets it frozen, with its own prototypes; functions are proxied both ways (a page
// function comes back as itself), promises settle across (a rejection as a plain error), errors
// cross with their message only, other values are cloned; what cannot cross (an uncloneable
// value, nesting too deep, a key the global has) throws in the calling world. Through it the page
// invokes the main process and gets its answer.
TEST_F(RendererClientsTest, BridgeExposesAPreloadApiToThePageByItsRules) {
  const ProcessResult result = Run("bridge");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "[\"conflict\",\"true Error: The global object already has a property of this key; "
            "nothing exposed.\"]\n"
            "[\"uncloneable\",\"true Error: The value could not be cloned\"]\n"
            "[\"main world\",false]\n"
            "[\"page\",\"object\",true,true,false,\"undefined\",true,2,true,\"one\",true]\n"
            "[\"calls\",\"page got from the preload\",\"true Error: thrown in the preload false\","
            "\"true Error: The function called through the bridge threw a value that is no error "
            "and has no message text; it was not sent false\"]\n"
            "[\"functions\",true,\"function\"]\n"
            "[\"refused values\",\"true Error: The value could not be cloned false\",\"none\","
            "\"true TypeError: The value is nested too deeply to be passed between worlds "
            "false\"]\n"
            "[\"rejected\",true,true,\"refused in the preload\"]\n"
            "[\"promise\",true]\n"
            "[\"answer\",42]\n"
            "[\"done\"]\n");
}

// A preload controls its frame through `thisFrame`: script runs in the main world and in another
// isolated world come back as promises (a result of another world copied into the caller's, a
// failure rejected and told to the callback, the asynchronous mode later, a script without code
// running nothing), style sheets go in and out, the frame tree, preferences and zoom answer,
// and refused arguments throw.
TEST_F(RendererClientsTest, WebFrameRunsScriptsInWorldsAndWalksItsFrames) {
  const ProcessResult result = Run("web_frame");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(
      result.out,
      "[\"main world title\",[\"resolved\",\"framed\"]]\n"
      "[\"main world object\",{\"made\":\"the page's\",\"list\":[1,2]},true,true]\n"
      "console Uncaught Error: no\n"
      "[\"main world throws\",[\"rejected\",true,\"The script failed: it threw an exception "
      "(reported as its own world's uncaught error), or it did not compile\"],[null,\"The script "
      "failed: it threw an exception (reported as its own world's uncaught error), or it did not "
      "compile\"]]\n"
      "[\"isolated world\",[\"resolved\",{\"seen\":7,\"page\":\"undefined\"}],\"undefined\"]\n"
      "[\"asynchronous\",[\"resolved\",14]]\n"
      "[\"no code\",[\"rejected\",true,\"Invalid script\"]]\n"
      "[\"bad world list\",\"TypeError: Argument 2 has the wrong type: expected an array, got a "
      "string\"]\n"
      "[\"world info\",\"Error: An isolated world's csp needs a securityOrigin to go with "
      "it\",\"none\"]\n"
      "[\"style sheet\",\"string\",true,\"none\"]\n"
      "[\"tree\",\"number\",null,true,true,true,true,null,null,null,true,true]\n"
      "[\"preferences\",true,false,null]\n"
      "[\"zoom\",1,1.2,\"Error: The zoom factor must be a number larger than 0\"]\n"
      "[\"done\"]\n");
}

// Each document's first layout with content reaches its contents object as ready-to-show, once,
// before the document has loaded; a document with an empty body has none.
TEST_F(RendererClientsTest, FirstLayoutOfEachDocumentIsReadyToShow) {
  const ProcessResult result = Run("ready_to_show");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "one: ready-to-show 1\n"
            "two: ready-to-show 1\n"
            "empty: ready-to-show 0\n");
}

// A preload sets, lists and removes its renderer's crash keys; a key without a value throws.
TEST_F(RendererClientsTest, PreloadSetsAndRemovesCrashKeys) {
  const ProcessResult result = Run("crash_keys");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "{\"page-kind\":\"settings\",\"page-step\":\"2\"}\n"
            "{\"page-kind\":\"settings\"}\n"
            "TypeError\n");
}

// A page whose application gives it Node has `process` (of the renderer type) and a `require`
// of Node's modules, and reads a file beside it with fs, even after a sandboxed page of the same
// site started its renderer; a page without, by its setting, by default or by its sandbox, sees
// neither; a preload's require reaches Node's modules, beside the preload, only where its page has
// Node; a sub-frame has Node only by its page's sub-frames setting. A renderer that dies while its
// page loads ends the application's wait.
TEST_F(RendererClientsTest, OnlyAPageGivenNodeHasRequireAndProcess) {
  const ProcessResult result = Run("node_pages");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "default: undefined | undefined | no process | no type | none\n"
            "with node: function | object | string | renderer | read through fs\n"
            "without: undefined | undefined | no process | no type | none\n"
            "sandboxed with node: undefined | undefined | no process | no type | none\n"
            "unsandboxed without node: undefined | undefined | no process | no type | none\n"
            "preload with node console preload: ipc object, fs function, beside it found\n"
            "preload with node: function | object | string | renderer | read through fs\n"
            "sandboxed preload console preload: ipc object, fs MODULE_NOT_FOUND, beside it "
            "MODULE_NOT_FOUND\n"
            "sandboxed preload: undefined | undefined | no process | no type | none\n"
            "sub-frame with node console sub-frame: function | object | string | renderer | read "
            "through fs\n"
            "sub-frame with node: framed\n"
            "sub-frame without console sub-frame: undefined | undefined | no process | no type | "
            "none\n"
            "sub-frame without: framed\n"
            "crashing: renderer gone (crashed)\n");
}

}  // namespace
}  // namespace brindlex
