/*
 * Checks both wrapper readers against one table of script values, from a plain number to a
 * promise. Each row states the pointer expected and, for objects, whether the wrapper counts as
 * empty, so the rows where the two readers differ stand side by side.
 */
#include "src/bindings/wrapper_helpers.h"

#include <gtest/gtest.h>

#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

class WrapperHelpersTest : public v8_helpers::testing::V8Test {
 protected:
  v8::Local<v8::Object> WithFields(int count) {
    v8::Local<v8::ObjectTemplate> object_template = v8::ObjectTemplate::New(isolate());
    object_template->SetInternalFieldCount(count);
    return object_template->NewInstance(context()).ToLocalChecked();
  }

  // Only its address matters: it is the native object the wrappers point to, and an int's
  // alignment meets V8's rule that the lowest bit of an aligned pointer be zero.
  int native_ = 0;
};

TEST_F(WrapperHelpersTest, ReadsOnlyOneFieldWrappersThatHoldAPointer) {
  v8::Local<v8::Object> one_field = WithFields(1);
  one_field->SetAlignedPointerInInternalField(0, &native_);
  v8::Local<v8::Object> cleared = WithFields(1);
  cleared->SetAlignedPointerInInternalField(0, nullptr);
  // The row that separates the two readers: the field count makes NativePointerFromWrapper()
  // return null, while IsEmptyWrapper() finds the pointer and returns false.
  v8::Local<v8::Object> two_fields = WithFields(2);
  two_fields->SetAlignedPointerInInternalField(0, &native_);
  v8::Local<v8::Object> value_field = WithFields(1);
  value_field->SetInternalField(0, v8::Object::New(isolate()));

  struct Case {
    const char* what;
    v8::Local<v8::Value> value;
    void* native_pointer;
    bool empty_wrapper;  // for objects only
  } cases[] = {
      {"number", v8::Number::New(isolate(), 1), nullptr, false},
      {"plain object", v8::Object::New(isolate()), nullptr, true},
      {"one field", one_field, &native_, false},
      {"one field, cleared", cleared, nullptr, true},
      {"one field, never set", WithFields(1), nullptr, true},
      {"one field holding a script value", value_field, nullptr, true},
      {"two fields", two_fields, nullptr, false},
      // The engine gives promises an internal field of their own.
      {"promise", RunScript("Promise.resolve()"), nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NativePointerFromWrapper(isolate(), c.value), c.native_pointer);
    // IsEmptyWrapper() takes an object handle, so the number row must not reach the cast.
    if (c.value->IsObject()) {
      EXPECT_EQ(IsEmptyWrapper(c.value.As<v8::Object>()), c.empty_wrapper);
    }
  }
}

}  // namespace
}  // namespace brindlex
