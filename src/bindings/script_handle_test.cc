/*
 * Tests that a PersistentScriptHandle keeps its value alive for as long as it or a copy holds it.
 * MakeWatchedObject() returns a handle on a new object and points the weak `watched_` at it;
 * WatchedObjectCollected() forces a collection and sees whether the weak handle was cleared. This
 * works only if no local handle to the object is left in an open scope, so the helpers that touch
 * it open their own.
 */
#include "src/bindings/script_handle.h"

#include <gtest/gtest.h>

#include <utility>

#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

class PersistentScriptHandleTest : public v8_helpers::testing::V8Test {
 protected:
  // Whether the object made by the last MakeWatchedObject() was collected.
  bool WatchedObjectCollected() {
    CollectAllGarbage();
    return watched_.IsEmpty();
  }

  // A new object, watched through a weak handle, with no local handle left on it.
  PersistentScriptHandle<v8::Object> MakeWatchedObject() {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Object> object = v8::Object::New(isolate());
    watched_.Reset(isolate(), object);
    // A weak handle does not keep the object alive, and V8 empties it once the object is
    // collected.
    watched_.SetWeak();
    return PersistentScriptHandle<v8::Object>(isolate(), object);
  }

  // In a scope of its own, so that no local handle keeps the object alive afterwards.
  bool HoldsWatchedObject(const PersistentScriptHandle<v8::Object>& handle) {
    v8::HandleScope scope(isolate());
    return handle.Get(isolate())->StrictEquals(watched_.Get(isolate()));
  }

  // There is one slot, so making another watched object drops the watch on the one before.
  v8::Global<v8::Object> watched_;
};

TEST_F(PersistentScriptHandleTest, KeepsTheValueAliveUntilReset) {
  PersistentScriptHandle<v8::Object> handle = MakeWatchedObject();
  EXPECT_FALSE(WatchedObjectCollected());
  EXPECT_EQ(handle.isolate(), isolate());
  EXPECT_TRUE(HoldsWatchedObject(handle));
  handle.Reset();
  EXPECT_EQ(handle.isolate(), nullptr);
  EXPECT_TRUE(WatchedObjectCollected());
}

TEST_F(PersistentScriptHandleTest, CopiesAreIndependent) {
  PersistentScriptHandle<v8::Object> original = MakeWatchedObject();
  PersistentScriptHandle<v8::Object> copy(original);
  PersistentScriptHandle<v8::Object> assigned;
  assigned = original;
  original.Reset();
  copy.Reset();
  EXPECT_FALSE(WatchedObjectCollected());
  EXPECT_TRUE(HoldsWatchedObject(assigned));
  // `assigned` is now the last of the three handles, so this reset is what lets the object go.
  assigned.Reset();
  EXPECT_TRUE(WatchedObjectCollected());
}

TEST_F(PersistentScriptHandleTest, AssignmentReplacesTheOldValue) {
  PersistentScriptHandle<v8::Object> first = MakeWatchedObject();
  // This object is not watched, so the collection checked below can only be that of the object
  // `first` held.
  PersistentScriptHandle<v8::Object> other(isolate(), v8::Object::New(isolate()));
  first = other;
  EXPECT_TRUE(WatchedObjectCollected());
  EXPECT_TRUE(first.Get(isolate())->StrictEquals(other.Get(isolate())));
}

// Assigning a handle to itself must not dispose the value first and then copy nothing.
TEST_F(PersistentScriptHandleTest, SelfAssignmentKeepsTheValue) {
  PersistentScriptHandle<v8::Object> handle = MakeWatchedObject();
  PersistentScriptHandle<v8::Object>& alias = handle;
  handle = alias;
  EXPECT_FALSE(handle.IsEmpty());
  EXPECT_FALSE(WatchedObjectCollected());
  // Move assignment makes no copy; its address check keeps it from resetting the handle it is
  // about to move from.
  handle = std::move(alias);
  EXPECT_FALSE(handle.IsEmpty());
}

TEST_F(PersistentScriptHandleTest, MoveHandsTheHandleOver) {
  PersistentScriptHandle<v8::Object> source = MakeWatchedObject();
  PersistentScriptHandle<v8::Object> target(std::move(source));
  EXPECT_TRUE(source.IsEmpty());  // NOLINT(bugprone-use-after-move): moved-from is empty.
  EXPECT_EQ(source.isolate(), nullptr);
  EXPECT_FALSE(WatchedObjectCollected());
  // Assigning an empty handle releases the value, which `target` held alone.
  target = PersistentScriptHandle<v8::Object>();
  EXPECT_TRUE(WatchedObjectCollected());
}

TEST_F(PersistentScriptHandleTest, EmptyLocalMakesAnEmptyHandleThatKnowsItsIsolate) {
  PersistentScriptHandle<> handle(isolate(), v8::Local<v8::Value>());
  EXPECT_TRUE(handle.IsEmpty());
  EXPECT_EQ(handle.isolate(), isolate());
  // An empty handle answers before it compares isolates.
  EXPECT_TRUE(handle.Get(isolate()).IsEmpty());
  // The copy takes the isolate along even though there is no value to copy.
  PersistentScriptHandle<> copy(handle);
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_EQ(copy.isolate(), isolate());
}

}  // namespace
}  // namespace brindlex
