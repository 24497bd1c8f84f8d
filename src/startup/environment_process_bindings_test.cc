/*
 * Checks the process methods as script sees them, mostly by running short scripts in a real Node
 * environment and comparing the strings they return. The fixture starts that environment anew for
 * each test and reaches the bindings through the loop's registry entry. Drain tests turn the loop
 * by hand to look at the pending list before and after; the footprint test also installs a
 * readiness query and a thread pool.
 */
#include "src/startup/environment_process_bindings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/base/files.h"
#include "engine/base/run_loop.h"
#include "engine/base/thread_pool.h"
#include "src/startup/testing/node_environment_test.h"

namespace brindlex {
namespace {

TEST(BytesToKilobytesTest, WholeKilobytes) {
  // The values sit on both sides of multiples of 1024, where rounding down shows. The last input,
  // 2^40, needs more than 32 bits and would expose a narrowed parameter.
  const std::pair<uint64_t, uint64_t> cases[] = {
      {0, 0}, {1023, 0}, {1024, 1}, {2047, 1}, {2048, 2}, {uint64_t{1} << 40, uint64_t{1} << 30}};
  for (const auto& [bytes, kilobytes] : cases)
    EXPECT_EQ(BytesToKilobytes(bytes), kilobytes) << bytes;
}

class EnvironmentProcessBindingsTest : public testing::NodeEnvironmentTest {
 protected:
  void SetUp() override {
    NodeEnvironmentTest::SetUp();
    // Without polling nothing else turns the loop, so a requested drain stays pending until
    // RunLoopOnce().
    StartEnvironment(NodeIntegration::Create(NodeIntegrationKind::kMain), {"brindlex"},
                     /*start_polling=*/false);
  }
  void TearDown() override {
    // The query is shared by the whole process; an empty one restores the not-ready answer for the
    // next test.
    SetApplicationReadyQuery({});
    NodeEnvironmentTest::TearDown();
  }

  EnvironmentProcessBindings* bindings() {
    // Looked up on each call and not kept, since the object disappears with the loop's last
    // environment.
    return EnvironmentProcessBindingsForLoop(integration_->uv_loop());
  }
  node::Environment* env() { return environment_->env(); }

  // Runs `source` outside any callback scope of Node: what it queues stays queued.
  void RunOutsideCallbackScope(std::string_view source) {
    v8::HandleScope scope(isolate_);
    // Source that does not compile ends the process at ToLocalChecked(); a script that throws
    // fails the assertion below.
    v8::Local<v8::Script> script =
        v8::Script::Compile(context(), v8_helpers::StringToV8(isolate_, source)).ToLocalChecked();
    // An exception makes Run() return an empty handle. A failed ASSERT leaves this helper only,
    // and the calling test goes on.
    ASSERT_FALSE(script->Run(context()).IsEmpty());
  }

  // Runs the loop's ready work once, without waiting.
  void RunLoopOnce() { uv_run(integration_->uv_loop(), UV_RUN_NOWAIT); }

  // Runs the test thread's tasks until `condition` (a script) is true, a bounded number of times.
  bool RunTasksUntil(std::string_view condition) {
    // A thousand rounds of 2 ms give the worker threads at least two seconds. The condition is
    // tested first, so one that already holds returns without running tasks.
    for (int i = 0; i < 1000; ++i) {
      if (RunScriptToString(condition) == "true")
        return true;
      base::RunLoop().RunUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
};

TEST_F(EnvironmentProcessBindingsTest, EveryEnvironmentGetsTheMethods) {
  ASSERT_TRUE(bindings());
  // The filter keeps the names that are not functions, so a failure prints exactly the missing
  // ones. The footprint method among them also shows that the test counts as the main process.
  EXPECT_EQ(RunScriptToString(
                "['crash', 'hang', 'getCreationTime', 'getHeapStatistics', 'getAllocatorMemory',"
                " 'fetchMemoryFootprint', 'getSystemMemoryInfo', 'getOsVersionText',"
                " 'getIoCounters', 'getCpuUsage', 'saveHeapSnapshot', 'drainCallbacks']"
                ".filter(name => typeof process[name] !== 'function').join()"),
            "");
  // This process runs from no application package.
  EXPECT_EQ(RunScriptToString("'hasPackageId' in process"), "false");
}

TEST_F(EnvironmentProcessBindingsTest, Diagnostics) {
  // Leaving out the one boolean, eight sizes remain. Rounding each down keeps their order, so used
  // stays at most equal to total even in kilobytes.
  EXPECT_EQ(
      RunScriptToString(
          "const heap = process.getHeapStatistics();"
          "const sizes = Object.entries(heap).filter(([k]) => k !== 'doesZapGarbage');"
          "JSON.stringify([sizes.length, sizes.every(([, v]) => Number.isInteger(v) && v >= 0),"
          " typeof heap.doesZapGarbage, heap.usedHeapSize <= heap.totalHeapSize,"
          " heap.heapSizeLimit > 0])"),
      "[8,true,\"boolean\",true,true]");
  // The bounds also check the unit: a time in seconds would fall far before 2015.
  EXPECT_EQ(RunScriptToString("const t = process.getCreationTime();"
                              "t > Date.UTC(2015, 0) && t <= Date.now()"),
            "true");
  // join() follows the order of insertion, so the expected string fixes the order of the keys as
  // well as their names.
  EXPECT_EQ(RunScriptToString("const m = process.getSystemMemoryInfo();"
                              "Object.keys(m).join() + ' ' + (m.total > 0 && m.free <= m.total && "
                              "Object.values(m).every(Number.isInteger))"),
            "total,free,swapTotal,swapFree true");
  EXPECT_EQ(
      RunScriptToString("const a = process.getAllocatorMemory();"
                        "Object.keys(a).join() + ' ' + Object.values(a).every(Number.isInteger)"),
      "allocated,total true");
  EXPECT_EQ(RunScriptToString("const c = process.getCpuUsage();"
                              "Object.keys(c).join() + ' ' + (c.cpuUsagePercent >= 0) + ' ' + "
                              "c.idleWakeupsPerSecond"),
            "cpuUsagePercent,idleWakeupsPerSecond true 0");
  // typeof binds tighter than +, so the result is "string" followed directly by "true".
  EXPECT_EQ(RunScriptToString("const v = process.getOsVersionText(); typeof v + (v.length > 0)"),
            "stringtrue");
  // Empty when the platform keeps its counters to itself; six counters otherwise.
  EXPECT_EQ(RunScriptToString("const io = Object.keys(process.getIoCounters());"
                              "io.length === 0 || io.join() === 'readOperationCount,"
                              "writeOperationCount,otherOperationCount,readTransferCount,"
                              "writeTransferCount,otherTransferCount'"),
            "true");
}

TEST_F(EnvironmentProcessBindingsTest, DrainingTwiceBeforeTheLoopRunsDrainsOnce) {
  EnvironmentProcessBindings* drain = bindings();
  ASSERT_TRUE(drain);
  // Remembered so that the check below counts only this test's drains, whatever the environment's
  // start caused.
  const size_t drains = drain->drain_count_for_testing();
  // One tick and one promise reaction each add 1 to the counter, and both wait because no callback
  // scope closes after the script.
  RunOutsideCallbackScope(
      "globalThis.ticks = 0;"
      "process.nextTick(() => ticks++);"
      "Promise.resolve().then(() => ticks++);"
      "process.drainCallbacks();"
      "process.drainCallbacks();");
  EXPECT_EQ(drain->pending_count_for_testing(), 1u);
  EXPECT_TRUE(drain->IsPendingForTesting(env()));
  RunLoopOnce();
  EXPECT_EQ(drain->drain_count_for_testing(), drains + 1);
  EXPECT_EQ(drain->pending_count_for_testing(), 0u);
  // Both additions arrived, so the empty callback scope ran the tick queue and the microtasks.
  EXPECT_EQ(RunScriptToString("ticks"), "2");
}

TEST_F(EnvironmentProcessBindingsTest, RemovingAnEnvironmentThatIsNotPendingDoesNothing) {
  EnvironmentProcessBindings* drain = bindings();
  ASSERT_TRUE(drain);
  // Both lists are empty at this point, so the search must cope with finding nothing.
  drain->EnvironmentProcessBindingsRemove(env());
  EXPECT_EQ(drain->pending_count_for_testing(), 0u);
  RunOutsideCallbackScope("process.drainCallbacks();");
  // The made-up pointer is only compared, never dereferenced. It stands for an environment that is
  // not listed, and the real entry must survive its removal.
  drain->EnvironmentProcessBindingsRemove(reinterpret_cast<node::Environment*>(0x10));
  EXPECT_TRUE(drain->IsPendingForTesting(env()));
  drain->EnvironmentProcessBindingsRemove(env());
  EXPECT_EQ(drain->pending_count_for_testing(), 0u);
  // The wake-up still comes, and finds nothing to drain.
  RunLoopOnce();
  EXPECT_EQ(drain->pending_count_for_testing(), 0u);
}

TEST_F(EnvironmentProcessBindingsTest, MemoryFootprintWaitsForTheApplication) {
  RunScript(
      "globalThis.outcome = undefined;"
      "process.fetchMemoryFootprint().then((m) => outcome = m, (e) => outcome = e.message);");
  // The rejection needs no task and no turn of the loop, so the outcome can be read straight away.
  EXPECT_EQ(RunScriptToString("outcome"), kFootprintNotReadyError);

  // The measurement runs on worker threads. The pool is made only now because the rejected call
  // above never sent a request.
  base::ThreadPoolInstance::Create("EnvironmentProcessBindingsTest");
  base::ThreadPoolInstance::Get()->Start();
  SetApplicationReadyQuery(base::BindRepeating([] { return true; }));
  RunScript(
      "globalThis.outcome = undefined;"
      "process.fetchMemoryFootprint().then((m) => outcome = m, (e) => outcome = e.message);");
  const bool settled = RunTasksUntil("outcome !== undefined");
  // Removed before the assertion: ASSERT_TRUE leaves the test at once on failure and would leave
  // the pool installed for later tests.
  base::ThreadPoolInstance::Set(nullptr);
  ASSERT_TRUE(settled);
  // A rejection would also have settled the outcome, but as a string, whose keys do not match the
  // three expected here.
  EXPECT_EQ(RunScriptToString("Object.keys(outcome).join() + ' ' + "
                              "(outcome.residentSet > 0 && Object.values(outcome).every("
                              "Number.isInteger))"),
            "residentSet,private,shared true");
}

TEST_F(EnvironmentProcessBindingsTest, HeapSnapshotsGoToTheNamedFile) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath path = dir.GetPath().Append("heap.heapsnapshot");
  EXPECT_EQ(RunScriptToString("process.saveHeapSnapshot(" + std::string("'") + path.value() + "')"),
            "true");
  std::string snapshot;
  ASSERT_TRUE(base::ReadFileToString(path, &snapshot));
  // rfind() with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(snapshot.rfind("{\"snapshot\":", 0), 0u);
  // A missing parent directory is reported as false and does not throw.
  EXPECT_EQ(RunScriptToString("process.saveHeapSnapshot('" + dir.GetPath().value() +
                              "/missing/x.heapsnapshot')"),
            "false");
  // A number does not convert to a path, so the call throws before the snapshot function runs.
  EXPECT_EQ(RunScriptToString("try { process.saveHeapSnapshot(5); 'no throw' } "
                              "catch (e) { e instanceof TypeError }"),
            "true");
}

TEST_F(EnvironmentProcessBindingsTest, TheLoopsBindingsGoWithItsLastEnvironment) {
  ASSERT_TRUE(bindings());
  DestroyEnvironment();
  // The loop still exists and serves as the key; only its registry entry is gone.
  EXPECT_FALSE(EnvironmentProcessBindingsForLoop(integration_->uv_loop()));
}

}  // namespace
}  // namespace brindlex
