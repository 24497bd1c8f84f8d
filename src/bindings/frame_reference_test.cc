/*
 * Checks the two promises of frame references: one converts back only while its frame exists, and
 * nothing else converts at all. The frames are built directly with fixed ids, so the tests control
 * both their lifetime and the ids an imitation has to carry.
 */
#include "src/bindings/frame_reference.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/content/frame_host.h"
#include "src/bindings/testing/script_engine_test.h"

namespace brindlex {
namespace {

class FrameReferenceTest : public testing::ScriptEngineTest {};

TEST_F(FrameReferenceTest, ConvertsBackOnlyWhileTheFrameLives) {
  v8::HandleScope scope(isolate());
  EXPECT_TRUE(FrameReferenceToScript(isolate(), nullptr)->IsNull());

  // Held by pointer so that the test can end the frame's life midway while the script object lives
  // on.
  auto frame = std::make_unique<content::FrameHost>(nullptr, nullptr, content::GlobalFrameId{7, 3});
  v8::Local<v8::Value> reference = FrameReferenceToScript(isolate(), frame.get());
  ASSERT_TRUE(reference->IsObject());
  // Nothing of the frame shows to script.
  SetGlobal("reference", reference);
  // Internal fields are not properties, so the ids 7 and 3 do not appear in the JSON.
  EXPECT_EQ(RunScriptToString("JSON.stringify(reference)"), "{}");

  content::FrameHost* found = nullptr;
  ASSERT_TRUE(ScriptToFrameReference(isolate(), reference, &found));
  EXPECT_EQ(found, frame.get());

  // The same reference is used again: its ids are unchanged, but the lookup now finds no frame.
  frame.reset();
  content::FrameHost* untouched = nullptr;
  EXPECT_FALSE(ScriptToFrameReference(isolate(), reference, &untouched));
  EXPECT_EQ(untouched, nullptr);
}

TEST_F(FrameReferenceTest, RefusesWhatItDidNotMake) {
  v8::HandleScope scope(isolate());
  // A live frame with the ids that the imitations carry. Without it, they would be refused merely
  // because the lookup found nothing, and the test would prove little.
  content::FrameHost frame(nullptr, nullptr, content::GlobalFrameId{8, 1});
  // An object of another class with two internal fields holding the very same ids.
  v8::Local<v8::ObjectTemplate> look_alike = v8::ObjectTemplate::New(isolate());
  look_alike->SetInternalFieldCount(2);
  // Passes the field count and holds valid integers, so only the template test can turn it away.
  v8::Local<v8::Object> forged = look_alike->NewInstance(context()).ToLocalChecked();
  forged->SetInternalField(0, v8::Integer::New(isolate(), 8));
  forged->SetInternalField(1, v8::Integer::New(isolate(), 1));
  // Covers the other mismatch: an object with native fields, but too few of them.
  v8::Local<v8::ObjectTemplate> one_field = v8::ObjectTemplate::New(isolate());
  one_field->SetInternalFieldCount(1);

  v8::Local<v8::Value> values[] = {
      v8::Undefined(isolate()),
      v8::Null(isolate()),
      RunScript("({processId: 8, routingId: 1})"),
      RunScript("[8, 1]"),
      one_field->NewInstance(context()).ToLocalChecked(),
      forged,
  };
  for (v8::Local<v8::Value> value : values) {
    content::FrameHost* out = nullptr;
    EXPECT_FALSE(ScriptToFrameReference(isolate(), value, &out));
    EXPECT_EQ(out, nullptr);
  }
}

}  // namespace
}  // namespace brindlex
