/*
 * Makes a real constructor call from script and checks that the native object was given the
 * current isolate and the very object that `new` returned.
 */
#include "src/bindings/wrapper_binding.h"

#include <gtest/gtest.h>

#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

class RecordingBindable : public WrapperBindable {
 public:
  void BindToWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) override {
    bound_isolate = isolate;
    bound_wrapper.Reset(isolate, wrapper);
  }

  v8::Isolate* bound_isolate = nullptr;
  v8::Global<v8::Object> bound_wrapper;
};

class ArgumentToCallbackTest : public v8_helpers::testing::V8Test {};

TEST_F(ArgumentToCallbackTest, BindsTheConstructorsReceiver) {
  // V8 takes the callback as a plain function pointer, so the lambda cannot capture; a static
  // local can be named inside it without a capture.
  static RecordingBindable* bindable;
  RecordingBindable target;
  bindable = &target;
  v8::Local<v8::FunctionTemplate> constructor =
      v8::FunctionTemplate::New(isolate(), [](const v8::FunctionCallbackInfo<v8::Value>& info) {
        v8_helpers::Arguments args(info);
        ArgumentToCallback(bindable, &args);
      });
  SetGlobal("Thing", constructor->GetFunction(context()).ToLocalChecked());
  v8::Local<v8::Value> made = RunScript("new Thing()");
  EXPECT_EQ(target.bound_isolate, isolate());
  // Fatal on failure, because Get() on an empty Global yields an empty handle that the next check
  // would dereference.
  ASSERT_FALSE(target.bound_wrapper.IsEmpty());
  EXPECT_TRUE(target.bound_wrapper.Get(isolate())->StrictEquals(made));
  target.bound_wrapper.Reset();
}

}  // namespace
}  // namespace brindlex
