#include "src/bindings/isolate_scopes.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/content_switches.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/bindings/testing/process_role_for_testing.h"
#include "src/common/process_role.h"
#include "src/common/process_switches.h"

namespace brindlex {
namespace {

using v8_helpers::testing::ExitWithTestResult;

constexpr auto kRun = v8::MicrotasksScope::kRunMicrotasks;
constexpr auto kDoNotRun = v8::MicrotasksScope::kDoNotRunMicrotasks;

// The test process is the main process; other roles run in death-test children.
class IsolateScopesTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    RunScript("globalThis.ran = 0");
  }

  struct CheckpointRow {
    bool skip_main_checkpoint;
    v8::MicrotasksScope::Type kind;
    // Microtasks run by the time the scope is open, and after it closed.
    int ran_at_open;
    int ran_after_close;
    bool holds_scope;
  };

  void QueueMicrotask() { RunScript("Promise.resolve().then(() => ran++)"); }
  // Empties the queue, then counts from zero.
  void ResetMicrotasks() {
    isolate()->PerformMicrotaskCheckpoint();
    RunScript("ran = 0");
  }
  int MicrotasksRun() { return std::stoi(RunScriptToString("ran")); }
  v8::MicrotaskQueue* queue() { return context()->GetMicrotaskQueue(); }

  // Queues one microtask, then opens and closes a scope as the row says.
  void CheckRow(const CheckpointRow& row) {
    SCOPED_TRACE(::testing::Message()
                 << "skip " << row.skip_main_checkpoint << " kind " << row.kind);
    ResetMicrotasks();
    QueueMicrotask();
    ScopedMicrotaskCheckpoint scope(isolate(), queue(), row.skip_main_checkpoint, row.kind);
    EXPECT_EQ(MicrotasksRun(), row.ran_at_open);
    EXPECT_EQ(scope.holds_scope(), row.holds_scope);
    scope.Close();
    scope.Close();
    EXPECT_EQ(MicrotasksRun(), row.ran_after_close);
  }

  // The behaviour of every role but the main process's, in a child of that role.
  void CheckOtherRole(const char* process_type);
};

TEST_F(IsolateScopesTest, MainProcessChecksPointAtOpenUnlessSkipped) {
  ASSERT_TRUE(IsMainProcess());
  const CheckpointRow rows[] = {
      {false, kRun, 1, 1, false},
      // The kind does not matter here: the main process opens no engine scope.
      {false, kDoNotRun, 1, 1, false},
      {true, kRun, 0, 0, false},
  };
  for (const CheckpointRow& row : rows)
    CheckRow(row);
}

TEST_F(IsolateScopesTest, MainProcessTakesTheLock) {
  ScopedIsolateLock lock(isolate());
  EXPECT_TRUE(lock.holds_lock());
  EXPECT_TRUE(v8::Locker::IsLocked(isolate()));
  lock.Close();
  lock.Close();
  EXPECT_FALSE(lock.holds_lock());
}

void IsolateScopesTest::CheckOtherRole(const char* process_type) {
  BecomeProcessOfType(process_type, isolate());
  const CheckpointRow rows[] = {
      {false, kRun, 0, 1, true},
      {true, kRun, 0, 1, true},
      {false, kDoNotRun, 0, 0, true},
  };
  for (const CheckpointRow& row : rows)
    CheckRow(row);

  // Nested scopes: only the outermost one runs the queue.
  ResetMicrotasks();
  {
    ScopedMicrotaskCheckpoint outer(isolate(), queue(), false);
    {
      ScopedMicrotaskCheckpoint inner(isolate(), queue(), false);
      QueueMicrotask();
    }
    EXPECT_EQ(MicrotasksRun(), 0);
  }
  EXPECT_EQ(MicrotasksRun(), 1);

  ScopedIsolateLock lock(isolate());
  EXPECT_FALSE(lock.holds_lock());
  lock.Close();
  ExitWithTestResult();
}

class OtherRoleScopesTest : public IsolateScopesTest,
                            public ::testing::WithParamInterface<const char*> {};

// Elsewhere the scope is the engine's own: no immediate checkpoint, whatever the flag says; the
// outermost run-microtasks scope runs the queue when it closes. And no lock.
TEST_P(OtherRoleScopesTest, OpenEngineMicrotaskScopesAndNoLock) {
  EXPECT_EXIT(CheckOtherRole(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Roles,
                         OtherRoleScopesTest,
                         ::testing::Values(content::switches::kRendererProcess,
                                           content::switches::kUtilityProcess,
                                           content::switches::kGpuProcess));

}  // namespace
}  // namespace brindlex
