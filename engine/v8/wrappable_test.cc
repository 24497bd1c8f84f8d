/*
 * Checks the bond between native objects and their script wrappers, and the helpers it rests on:
 * internal fields, the per-isolate template cache and callback holders. Lifetimes are observed
 * through global counters that constructors raise and destructors lower, read before and after a
 * forced collection. Inner handle scopes matter in these tests, since a local handle still in
 * scope would keep its object alive.
 */
#include "engine/v8/wrappable.h"

#include <gtest/gtest.h>

#include "engine/v8/callback_holder_base.h"
#include "engine/v8/internal_field.h"
#include "engine/v8/per_isolate_data.h"
#include "engine/v8/testing/v8_test_environment.h"

namespace v8_helpers {
namespace {

int g_live_things = 0;

class Thing : public Wrappable<Thing> {
 public:
  static constexpr WrapperInfo kWrapperInfo = {"Thing"};
  Thing() { ++g_live_things; }
  ~Thing() override { --g_live_things; }

 private:
  void BuildClassTemplate(v8::Isolate* isolate,
                          v8::Local<v8::FunctionTemplate> class_template) override {
    ++templates_built;
    class_template->PrototypeTemplate()->Set(StringToSymbol(isolate, "kind"),
                                             StringToV8(isolate, "thing"));
  }

 public:
  // Counts BuildClassTemplate calls, which shows whether the cached template was reused.
  static inline int templates_built = 0;
};

class OtherThing : public Wrappable<OtherThing> {
 public:
  static constexpr WrapperInfo kWrapperInfo = {"OtherThing"};
};

class WrappableTest : public testing::V8Test {
 protected:
  // The counters outlive a single test, so they restart at zero here; a test that leaves objects
  // behind would otherwise shift the next one's numbers.
  void SetUp() override {
    testing::V8Test::SetUp();
    g_live_things = 0;
    Thing::templates_built = 0;
  }
};

TEST_F(WrappableTest, OneWrapperPerObjectWithOneFieldAndOneTemplatePerIsolate) {
  auto* thing = new Thing;
  v8::Local<v8::Object> wrapper = thing->GetWrapper(isolate()).ToLocalChecked();
  EXPECT_TRUE(wrapper->StrictEquals(thing->GetWrapper(isolate()).ToLocalChecked()));
  EXPECT_EQ(wrapper->InternalFieldCount(), 1);
  EXPECT_EQ(GetNativePointerFromInternalField(wrapper, 0), thing);
  EXPECT_EQ(Thing::FromV8(isolate(), wrapper), thing);

  (new Thing)->GetWrapper(isolate()).ToLocalChecked();
  // The second Thing found the template cached by the first, so the count stays at 1.
  EXPECT_EQ(Thing::templates_built, 1);
  SetGlobal("thing", wrapper);
  // "kind" comes from the prototype template that BuildClassTemplate filled, and the constructor's
  // name from SetClassName in GetWrapperImpl.
  EXPECT_EQ(RunScriptToString("thing.kind + ' ' + thing.constructor.name"), "thing Thing");
}

TEST_F(WrappableTest, FromV8AcceptsOnlyLiveWrappersOfTheClass) {
  auto* thing = new Thing;
  SetGlobal("thing", thing->GetWrapper(isolate()).ToLocalChecked());
  SetGlobal("other", (new OtherThing)->GetWrapper(isolate()).ToLocalChecked());
  // The values fail at different checks in FromV8Impl: "1" is not an object, a plain object has no
  // internal field, and "other" has the one field but another class's template. An object made by
  // the constructor passes them all and yields null because its field was never set.
  // Object.create(thing) inherits from the wrapper but has no field of its own.
  const char* not_things[] = {
      "other",
      "({})",
      "1",
      "Promise.resolve()",
      // Made by the class's own constructor: the right template, but no native object.
      "new thing.constructor()",
      "Object.create(thing)",
  };
  for (const char* script : not_things)
    EXPECT_EQ(Thing::FromV8(isolate(), RunScript(script)), nullptr) << script;
  EXPECT_EQ(Thing::FromV8(isolate(), RunScript("thing")), thing);
  Thing* converted = nullptr;
  EXPECT_FALSE(ConvertFromV8(isolate(), RunScript("other"), &converted));
  // The failed conversion above left the output untouched; this one writes it.
  EXPECT_TRUE(ConvertFromV8(isolate(), RunScript("thing"), &converted));
  EXPECT_EQ(converted, thing);
}

TEST_F(WrappableTest, NativeObjectDiesWithItsWrapper) {
  {
    // Closes before the collection, so that only the weak handle still refers to the wrapper.
    v8::HandleScope scope(isolate());
    (new Thing)->GetWrapper(isolate()).ToLocalChecked();
  }
  EXPECT_EQ(g_live_things, 1);
  CollectAllGarbage();
  // Zero here means that both weak passes ran, since the delete happens in the second.
  EXPECT_EQ(g_live_things, 0);
}

TEST_F(WrappableTest, DeletingTheNativeObjectLeavesAnEmptyWrapper) {
  auto* thing = new Thing;
  v8::Local<v8::Object> wrapper = thing->GetWrapper(isolate()).ToLocalChecked();
  delete thing;
  EXPECT_EQ(g_live_things, 0);
  // The local handle keeps the wrapper alive past the delete, so its cleared field can be
  // inspected.
  EXPECT_EQ(GetNativePointerFromInternalField(wrapper, 0), nullptr);
  EXPECT_EQ(Thing::FromV8(isolate(), wrapper), nullptr);
  // The wrapper is still collectable and nothing is deleted twice.
  CollectAllGarbage();
  EXPECT_EQ(g_live_things, 0);
}

// Fields that hold script values (or nothing) are never read as pointers.
TEST_F(WrappableTest, InternalFieldsThatHoldNoPointerReadAsNull) {
  v8::Local<v8::ObjectTemplate> object_template = v8::ObjectTemplate::New(isolate());
  object_template->SetInternalFieldCount(2);
  v8::Local<v8::Object> object = object_template->NewInstance(context()).ToLocalChecked();
  EXPECT_EQ(GetNativePointerFromInternalField(object, 0), nullptr) << "never set";
  object->SetInternalField(0, v8::Object::New(isolate()));
  EXPECT_EQ(GetNativePointerFromInternalField(object, 0), nullptr) << "an object";
  // 0.5 does not fit V8's small integer form, so the field holds a reference to a heap object,
  // which must not be mistaken for a native pointer.
  object->SetInternalField(0, v8::Number::New(isolate(), 0.5));
  EXPECT_EQ(GetNativePointerFromInternalField(object, 0), nullptr) << "a heap number";
  int native = 0;
  object->SetAlignedPointerInInternalField(1, &native);
  EXPECT_EQ(GetNativePointerFromInternalField(object, 1), &native);
  EXPECT_EQ(GetNativePointerFromInternalField(object, 2), nullptr) << "no such field";
  EXPECT_EQ(GetNativePointerFromInternalField(RunScript("Promise.resolve(1)").As<v8::Object>(), 0),
            nullptr);
}

TEST_F(WrappableTest, PerIsolateDataCachesTemplatesByClass) {
  EXPECT_EQ(PerIsolateData::From(isolate()), per_isolate_data());
  static constexpr WrapperInfo kKey = {"Key"};
  // Same name as kKey but a different address, and the address is what the cache looks up.
  static constexpr WrapperInfo kOtherKey = {"Key"};
  EXPECT_TRUE(per_isolate_data()->GetFunctionTemplate(&kKey).IsEmpty());
  v8::Local<v8::FunctionTemplate> function_template = v8::FunctionTemplate::New(isolate());
  per_isolate_data()->SetFunctionTemplate(&kKey, function_template);
  EXPECT_EQ(per_isolate_data()->GetFunctionTemplate(&kKey), function_template);
  // Keys are identities, not names.
  EXPECT_TRUE(per_isolate_data()->GetFunctionTemplate(&kOtherKey).IsEmpty());
  // Function templates and object templates are cached apart, so one key can be filled in one and
  // empty in the other.
  EXPECT_TRUE(per_isolate_data()->GetObjectTemplate(&kKey).IsEmpty());
  EXPECT_EQ(per_isolate_data()->task_runner(), task_runner());
}

TEST_F(WrappableTest, SecondPerIsolateDataIsFatal) {
  // The fixture's isolate already carries its data, so a second one must abort. The death test
  // runs the statement in a child process, which leaves this one intact.
  EXPECT_DEATH(PerIsolateData(isolate(), nullptr), "data slot is already taken");
}

int g_live_holders = 0;

class CountedHolder : public CallbackHolderBase {
 public:
  explicit CountedHolder(v8::Isolate* isolate) : CallbackHolderBase(isolate) { ++g_live_holders; }

 private:
  // Private, so a holder can't be made on the stack or deleted directly by a test; it goes through
  // the base class's virtual destructor.
  ~CountedHolder() override { --g_live_holders; }
};

TEST_F(WrappableTest, CallbackHoldersLiveAsLongAsTheirExternal) {
  g_live_holders = 0;
  v8::Global<v8::External> kept;
  {
    v8::HandleScope scope(isolate());
    new CountedHolder(isolate());
    // Two holders are made, but only the second one's External is held by a Global, so one
    // survives the first collection.
    kept.Reset(isolate(), (new CountedHolder(isolate()))->GetHandle(isolate()));
  }
  CollectAllGarbage();
  EXPECT_EQ(g_live_holders, 1);
  kept.Reset();
  CollectAllGarbage();
  EXPECT_EQ(g_live_holders, 0);
}

// Holders on a cached template are never collected; the isolate's data frees them.
TEST_F(WrappableTest, CallbackHoldersOnTemplatesAreFreedWithTheIsolateData) {
  g_live_holders = 0;
  static constexpr WrapperInfo kKey = {"HolderTemplate"};
  auto* holder = new CountedHolder(isolate());
  // The holder's External is the template's callback data and the cache holds the template, which
  // keeps the holder alive through the collection.
  per_isolate_data()->SetFunctionTemplate(
      &kKey, v8::FunctionTemplate::New(isolate(), nullptr, holder->GetHandle(isolate())));
  CollectAllGarbage();
  EXPECT_EQ(g_live_holders, 1);
  // What TearDown does, early, to watch the holder go.
  TearDown();
  // The counter is a plain global, so it can be read after the teardown. The framework calls
  // TearDown again when the test body ends.
  EXPECT_EQ(g_live_holders, 0);
}

}  // namespace
}  // namespace v8_helpers
