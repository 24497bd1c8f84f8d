/*
 * Exercises the wrapper's two promises: one stable object that leads back to its native owner, and
 * survival of that object when script forgets it. Each test uses a local int as the native object,
 * since only its address matters.
 */
#include "src/bindings/pinned_wrapper.h"

#include <gtest/gtest.h>

#include "engine/v8/testing/v8_test_environment.h"
#include "src/bindings/wrapper_helpers.h"

namespace brindlex {
namespace {

class PinnedWrapperTest : public v8_helpers::testing::V8Test {
 protected:
  v8::Local<v8::FunctionTemplate> OneFieldClass() {
    v8::Local<v8::FunctionTemplate> cls = v8::FunctionTemplate::New(isolate());
    // GetOrCreate stores the native pointer in internal field 0, so the template has to reserve
    // that field.
    cls->InstanceTemplate()->SetInternalFieldCount(1);
    return cls;
  }
};

TEST_F(PinnedWrapperTest, OneWrapperPointingAtItsNativeObject) {
  int native = 0;
  PinnedWrapper pinned(&native);
  EXPECT_EQ(pinned.isolate(), nullptr);
  EXPECT_TRUE(pinned.Get().IsEmpty());

  v8::Local<v8::FunctionTemplate> cls = OneFieldClass();
  v8::Local<v8::Object> first = pinned.GetOrCreate(isolate(), cls);
  ASSERT_FALSE(first.IsEmpty());
  EXPECT_EQ(pinned.isolate(), isolate());
  EXPECT_EQ(pinned.GetOrCreate(isolate(), cls), first);
  EXPECT_EQ(pinned.Get(), first);
  EXPECT_EQ(NativePointerFromWrapper(isolate(), first), &native);
}

// The reason it exists: what a script hangs on the object (its listeners) stays after the script
// lets go of every reference and the collector runs.
TEST_F(PinnedWrapperTest, OutlivesTheScriptsReferences) {
  int native = 0;
  PinnedWrapper pinned(&native);
  {
    // The inner scope ends the local handle returned by GetOrCreate. Otherwise that handle would
    // keep the object alive through the collection below, and the test would pass even with a weak
    // wrapper.
    v8::HandleScope scope(isolate());
    SetGlobal("pinned", pinned.GetOrCreate(isolate(), OneFieldClass()));
    RunScript("pinned.listener = 'kept'; pinned = undefined;");
  }
  RunScript("gc()");
  v8::Local<v8::Object> wrapper = pinned.Get();
  ASSERT_FALSE(wrapper.IsEmpty());
  SetGlobal("again", wrapper);
  EXPECT_EQ(RunScriptToString("again.listener"), "kept");
}

}  // namespace
}  // namespace brindlex
