// Black-box tests of messaging: the built `brindlex` runs the small applications under
// apps/messaging, which print what their ports and pages heard.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_MESSAGING_APPS_DIR;

// The switch of src/api/testing/world_scripts.h.
constexpr char kWorldScripts[] = "--world-scripts-for-testing";

class MessagingTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", base::FilePath(kAppsDir).Append(app).value()});
  }
  ProcessResult RunWithWorldScripts(std::string_view app) {
    return RunInHome(kExecutable,
                     {"brindlex", kWorldScripts, base::FilePath(kAppsDir).Append(app).value()});
  }
};

TEST_F(MessagingTest, MainProcessPortsQueueTransferAndClose) {
  const ProcessResult result = Run("main_ports");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "refused: Port at index 1 is a duplicate.\n"
            "a2 heard 1 with 0 port(s)\n"
            "a2 heard {\"two\":[2]} with 0 port(s)\n"
            "a2 heard \"take this\" with 1 port(s)\n"
            "b2 heard \"through the moved port\"\n"
            "b2 closed\n");
}

// A page's preload in a real renderer sends, invokes and sends synchronously; the main script
// answers (one invocation twice, the second refused), a call nobody takes is answered at once, an
// uncloneable value throws in the page; then the main script sends to the page, also with a port,
// which the page closes: the end that stayed in the main process hears it.
TEST_F(MessagingTest, PageAndMainScriptTalkBothWays) {
  const ProcessResult result = Run("page_channels");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "message hello {\"n\":1,\"list\":[1,\"two\"]} from frame true\n"
            "invoke double 21\n"
            "sync sync ping\n"
            "message synced \"ping-pong\" from frame true\n"
            "message sync without listener {\"error\":\"No listener took the message\"} from "
            "frame true\n"
            "message page caught \"The value could not be cloned\" from frame true\n"
            "embedder to-embedder up\n"
            "replies true false\n"
            "message invoked 42 from frame true\n"
            "message page heard [\"to-page\",0,[{\"x\":1}]] from frame true\n"
            "message page heard [\"ported\",1,[\"with a port\"]] from frame true\n"
            "kept port closed\n");
}

// A sub-frame gets the page's preload, and through it the main script, only when its page's
// settings allow it; the other one's document loads without it.
TEST_F(MessagingTest, SubFramesMessageOnlyWhenThePageAllowsIt) {
  const ProcessResult result = Run("subframes");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "allowed: from main frame, from sub-frame (sub), sub-frame answer (sub); sub-frame "
            "preload: ran, sub-frame sync: answered \"answered\"\n"
            "refused: from main frame; sub-frame preload: none\n");
}

// Ports across three processes: the main process makes a channel between two pages in two
// renderers; messages arrive in order; the first page hands its end on to the main process (a
// refused transfer list detaches nothing first); the second page's close reaches the main process.
TEST_F(MessagingTest, PortsBetweenTwoRenderersAndTheMainProcess) {
  const ProcessResult result = Run("ports_between_pages");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "renderers differ: true\n"
            "sender: refused: \"Transfer list is not valid\" | moved: the port (MessagePortMain) | "
            "the moved port closed in the main process\n"
            "receiver: heard: \"one\" | heard: {\"two\":2} | heard: [3] | heard: \"last\"\n");
}

// Channels a page makes itself are pipes: one end goes to the main process, another through the
// main process to a page in another renderer with the messages queued before it moved; closes
// reach the other side; the page's refused transfer lists detach nothing.
TEST_F(MessagingTest, APagesOwnChannelsReachTheMainProcessAndAnotherRenderer) {
  const ProcessResult result = Run("page_made_channels");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "renderers differ: true\n"
            "main: for the main process (MessagePortMain) | hello main\n"
            "sender: DataCloneError: Port at index 0 is closed or already transferred. | "
            "DataCloneError: Port at index 0 is the port that posts the message. | "
            "DataCloneError: Port at index 1 is listed twice. | "
            "TypeError: Transfer list is not valid | local round | "
            "main end closed after: hello page | page end closed\n"
            "receiver: \"one\" | {\"two\":2} | [3] | \"last\"\n");
}

// With its isolation setting on, a page's own scripts do not see what its preload leaves on its
// world's global (the preload runs in the runtime's world); the main process's messages reach the
// preload either way.
TEST_F(MessagingTest, AnIsolatedPageKeepsTheMessagingOutOfThePagesWorld) {
  const ProcessResult result = Run("isolated_delivery");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "plain page sees object, isolated page sees undefined\n"
            "plain page heard: to plain, isolated page heard: to isolated\n");
}

// A preload's listeners in the runtime's world (999) of an isolated page hear the main process's
// channel and port messages and answer through the messaging there, and the page's own world hears
// nothing; a plain page's preload hears them in the page's own world and nothing in world 999.
TEST_F(MessagingTest, TheMainProcessReachesTheRuntimesWorldOfAnIsolatedPageOnly) {
  const ProcessResult result = RunWithWorldScripts("runtime_world");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "isolated: world 999 has the messaging, the page's world has no messaging\n"
            "isolated: main process heard heard [\"channel message\",[{\"n\":1}],0] | "
            "heard [\"port message\",[\"body\"],1] | port heard \"back\"; "
            "its port heard \"from the preload\"\n"
            "isolated: world 999 heard [\"channel message\",\"port message\"], "
            "the page's world heard []\n"
            "plain: world 999 has no messaging, the page's world has the messaging\n"
            "plain: main process heard heard [\"channel message\",[{\"n\":1}],0] | "
            "heard [\"port message\",[\"body\"],1] | port heard \"back\"; "
            "its port heard \"from the preload\"\n"
            "plain: world 999 heard [], the page's world heard "
            "[\"channel message\",\"port message\"]\n");
}

// The renderer is killed while its page waits in a synchronous send: the main process goes on.
TEST_F(MessagingTest, ARendererKilledDuringASynchronousSend) {
  const ProcessResult result = Run("killed_renderer");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "sync block\n"
            "gone killed\n"
            "late reply sent true, again false\n");
}

// Whether process `pid` still runs: neither gone nor a zombie that waits for its reaper.
bool ProcessRuns(int pid) {
  std::string stat;
  if (!base::ReadFileToString(base::FilePath("/proc/" + std::to_string(pid) + "/stat"), &stat))
    return false;
  const size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] != 'Z' &&
         stat[name_end + 2] != 'X';
}

// A renderer whose page never yields never hears its channel close: it ends with the main process
// all the same.
TEST_F(MessagingTest, AHungRendererEndsWithTheMainProcess) {
  const ProcessResult result = Run("hung_renderer");
  // The renderer holds the run's output open while it lives: a run that outlives its timeout is
  // a renderer that outlived the main process (and was ended with the run).
  EXPECT_FALSE(result.timed_out) << Describe(result);
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  int pid = 0;
  ASSERT_EQ(std::sscanf(result.out.c_str(), "renderer %d", &pid), 1) << Describe(result);
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 100 && ProcessRuns(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const bool outlived = ProcessRuns(pid);
  if (outlived)
    ::kill(pid, SIGKILL);
  EXPECT_FALSE(outlived) << "renderer " << pid << " outlived its main process";
}

TEST_F(MessagingTest, HeapSnapshotOfAPageIntoAFileOfTheMainProcess) {
  const ProcessResult result = Run("heap_snapshot");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "snapshot has nodes true, the marker true\n"
            "refused: Failed to take heap snapshot: cannot open the file: <path>\n"
            "unanswered: The renderer did not answer the heap snapshot request\n");
}

// The application quits while a script run of a page whose renderer was just killed waits for
// its answer: the failing answer never runs, and the main process still ends normally.
TEST_F(MessagingTest, QuittingWithAScriptRunPendingEndsNormally) {
  const ProcessResult result = Run("quit_with_script_pending");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out, "quitting\n");
}

}  // namespace
}  // namespace brindlex
