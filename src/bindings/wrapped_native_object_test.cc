/*
 * Runs scripts against two small wrapped classes to pin down how a native object and its script
 * wrapper are bound, looked up and separated. The fixture publishes both classes as globals;
 * scripts construct and call objects, and the native side finds them again by evaluating an
 * expression and unwrapping the result. Deletion is observed through a counter that one class's
 * destructor raises, whether script, native code, the collector or the isolate data's teardown
 * caused it. The last test builds an isolate of its own, because it has to destroy the isolate
 * data halfway through.
 */
#include "src/bindings/wrapped_native_object.h"

#include <gtest/gtest.h>
#include <node.h>
#include <uv.h>

#include <memory>
#include <string>

#include "engine/v8/argument_errors.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/per_isolate_data.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/wrapper_binding.h"
#include "src/bindings/wrapper_helpers.h"

namespace brindlex {
namespace {

int g_template_builds = 0;
// Raised by Counter's destructor alone; deleting an Other leaves it unchanged.
int g_deleted_counters = 0;

// A script class with a constructor, a receiver-typed method, a receiver-untyped method and the
// destroyable methods.
class Counter : public WrappedNativeObject {
 public:
  // The address of this object is the key of the template cache, so two classes must not share
  // one. The name becomes the class name that scripts read as Counter.name.
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {"Counter"};

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate) {
    return GetOrCreateClassTemplate(isolate, &kWrapperInfo, &Construct, &Build);
  }

  ~Counter() override { ++g_deleted_counters; }

  int32_t Increment() { return ++count_; }

  // Made by native code rather than by a script constructor.
  static Counter* CreateWithWrapper(v8::Isolate* isolate) {
    // CreateWrapper() binds the object, so from then on the wrapper owns it and the returned
    // pointer is borrowed. The caller needs an open handle scope and an entered context; the
    // wrapper's local handle lands in that scope and keeps the collector off until it closes.
    auto* counter = new Counter();
    v8::Local<v8::Object> wrapper;
    EXPECT_TRUE(counter->CreateWrapper(isolate, GetClassTemplate(isolate)).ToLocal(&wrapper));
    return counter;
  }

 private:
  static void Construct(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8_helpers::Arguments args(info);
    // Binding happens inside this call, so an _init hook has already run before `new` returns to
    // the script.
    ArgumentToCallback(new Counter(), &args);
  }

  static void Build(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
    ++g_template_builds;
    // increment has its receiver converted to a Counter*, while ping names no receiver type at
    // all. The pair lets the tests check that a destroyed object is refused in both cases.
    ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(),
                                kWrapperInfo.type_name)
        .SetMethod("increment", &Counter::Increment)
        .SetMethod("ping", [](v8::Isolate*) { return std::string("pong"); });
    InstallDestroyableMethods(isolate, class_template);
  }

  int32_t count_ = 0;
};

// Another class, to check that receivers of one class do not pass for the other.
class Other : public WrappedNativeObject {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {"Other"};
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate) {
    return GetOrCreateClassTemplate(isolate, &kWrapperInfo, &Construct, &Build);
  }

 private:
  static void Construct(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8_helpers::Arguments args(info);
    ArgumentToCallback(new Other(), &args);
  }
  static void Build(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
    InstallDestroyableMethods(isolate, class_template);
  }
};

class WrappedNativeObjectTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    // Must precede the GetClassTemplate() calls below: they trigger the one build that the
    // template test expects to count.
    g_template_builds = 0;
    g_deleted_counters = 0;
    SetGlobal("Counter",
              Counter::GetClassTemplate(isolate())->GetFunction(context()).ToLocalChecked());
    SetGlobal("Other", Other::GetClassTemplate(isolate())->GetFunction(context()).ToLocalChecked());
  }

  // Evaluates its argument as script, so an expression such as ({}) works as well as a variable
  // name. Null means no live Counter: another class, a plain object or an emptied wrapper.
  Counter* CounterOf(std::string_view global) {
    return WrappedNativeObjectFromWrapper<Counter>(isolate(), RunScript(global));
  }
};

TEST_F(WrappedNativeObjectTest, ClassTemplateIsBuiltOncePerIsolate) {
  v8::Local<v8::FunctionTemplate> first = Counter::GetClassTemplate(isolate());
  v8::Local<v8::FunctionTemplate> second = Counter::GetClassTemplate(isolate());
  EXPECT_EQ(first, second);
  EXPECT_EQ(g_template_builds, 1);
  // Two separate objects return 1 each, giving 2; a count shared between them would give 1 + 2 =
  // 3.
  EXPECT_EQ(RunScriptToString("new Counter().increment() + new Counter().increment()"), "2");
  EXPECT_EQ(g_template_builds, 1);
  EXPECT_EQ(RunScriptToString("Counter.name"), "Counter");
}

TEST_F(WrappedNativeObjectTest, ConstructorBindsTheReceiver) {
  RunScript("var c = new Counter(); c.increment(); c.increment();");
  Counter* counter = CounterOf("c");
  ASSERT_TRUE(counter);
  EXPECT_EQ(counter->GetWrapper(), RunScript("c"));
  EXPECT_EQ(counter->isolate(), isolate());
  // The script's two calls left the count at 2, so 3 shows that this is the same native object.
  EXPECT_EQ(counter->Increment(), 3);
  EXPECT_FALSE(IsEmptyWrapper(RunScript("c").As<v8::Object>()));
}

TEST_F(WrappedNativeObjectTest, ConstructorWithoutNewBindsNothing) {
  EXPECT_EQ(RunScriptExpectingException("Counter()"),
            "TypeError: " + std::string(kConstructorWithoutNewError));
  EXPECT_EQ(RunScriptExpectingException("Counter.call({})"),
            "TypeError: " + std::string(kConstructorWithoutNewError));
  EXPECT_EQ(RunScriptToString("typeof globalThis.increment"), "undefined");
}

TEST_F(WrappedNativeObjectTest, ScriptSubclassesAreBound) {
  // super() reaches Counter as a construct call, so the receiver still comes from Counter's
  // template and has its internal field.
  RunScript("class Sub extends Counter {}; var s = new Sub(); s.increment();");
  Counter* counter = CounterOf("s");
  ASSERT_TRUE(counter);
  EXPECT_EQ(counter->Increment(), 2);
}

TEST_F(WrappedNativeObjectTest, AfterBindHookRunsOnceWithTheWrapper) {
  RunScript(
      "var seen = [];"
      "Counter.prototype._init = function() { seen.push(this.increment()); };"
      "var c = new Counter();");
  // The pointer is stored before the hook runs, so increment() already works inside it. A second
  // run would make this "1,2".
  EXPECT_EQ(RunScriptToString("seen.join()"), "1");
  EXPECT_EQ(RunScriptToString("c.increment()"), "2");
}

TEST_F(WrappedNativeObjectTest, AfterBindHookThatIsNoFunctionOrThrowsLeavesTheBinding) {
  RunScript("Counter.prototype._init = 42; var a = new Counter();");
  EXPECT_TRUE(CounterOf("a"));
  // The exception is caught during binding, so `new` completes and b is assigned.
  RunScript(
      "Counter.prototype._init = function() { throw new Error('hook'); };"
      "var b = new Counter();");
  EXPECT_TRUE(CounterOf("b"));
  EXPECT_EQ(RunScriptToString("b.increment()"), "1");
}

TEST_F(WrappedNativeObjectTest, NativeObjectsMadeByNativeCodeGetAWrapperOfTheirClass) {
  // Construct does not run here; the wrapper comes straight from the class's instance template,
  // which is enough for instanceof to hold.
  Counter* counter = Counter::CreateWithWrapper(isolate());
  SetGlobal("made", counter->GetWrapper());
  EXPECT_EQ(RunScriptToString("made instanceof Counter"), "true");
  EXPECT_EQ(RunScriptToString("made.increment()"), "1");
}

TEST_F(WrappedNativeObjectTest, DestroyLeavesAnEmptyWrapperBehind) {
  RunScript("var c = new Counter();");
  v8::Local<v8::Object> wrapper = RunScript("c").As<v8::Object>();
  EXPECT_EQ(RunScriptToString("c.isDestroyed()"), "false");

  RunScript("c.destroy()");
  EXPECT_EQ(g_deleted_counters, 1);
  EXPECT_TRUE(IsEmptyWrapper(wrapper));
  EXPECT_EQ(RunScriptToString("c.isDestroyed()"), "true");
  // The wrapper still matches the class template, but its field is null, so the lookup yields
  // null.
  EXPECT_FALSE(CounterOf("c"));

  // Receiver-first methods refuse the empty wrapper instead of running, whatever their receiver
  // parameter is.
  EXPECT_EQ(RunScriptExpectingException("c.increment()"),
            "TypeError: " + std::string(kDestroyedObjectError));
  EXPECT_EQ(RunScriptExpectingException("c.ping()"),
            "TypeError: " + std::string(kDestroyedObjectError));

  // The second call finds a null field and returns without deleting or throwing.
  RunScript("c.destroy()");
  EXPECT_EQ(g_deleted_counters, 1);
}

TEST_F(WrappedNativeObjectTest, DeletingTheNativeObjectEmptiesItsWrapper) {
  RunScript("var c = new Counter();");
  // The base destructor clears the field and drops the weak handle, so a later collection cannot
  // delete the object again.
  delete CounterOf("c");
  EXPECT_EQ(RunScriptToString("c.isDestroyed()"), "true");
  EXPECT_EQ(RunScriptExpectingException("c.ping()"),
            "TypeError: " + std::string(kDestroyedObjectError));
}

TEST_F(WrappedNativeObjectTest, DestroyRefusesReceiversOfOtherClasses) {
  RunScript("var c = new Counter(); var o = new Other();");
  // Each of these would otherwise delete something that is no Counter, or read a bogus field.
  for (const char* script : {"c.destroy.call(o)", "c.destroy.call({})", "c.destroy.call(1)",
                             "c.destroy.call(Object.create(Counter.prototype))"}) {
    SCOPED_TRACE(script);
    // The engine rejects the receiver before the callback runs, so just the error type is
    // compared, not its wording.
    EXPECT_NE(RunScriptExpectingException(script).find("TypeError"), std::string::npos);
  }
  EXPECT_EQ(g_deleted_counters, 0);
  EXPECT_EQ(RunScriptToString("o.isDestroyed() || c.isDestroyed()"), "false");
}

TEST_F(WrappedNativeObjectTest, IsDestroyedForObjectsWithoutANativeObject) {
  // isDestroyed carries no receiver signature, unlike destroy, so foreign receivers get an answer
  // instead of a TypeError.
  EXPECT_EQ(RunScriptToString("Counter.prototype.isDestroyed.call({})"), "true");
  EXPECT_EQ(RunScriptToString("Counter.prototype.isDestroyed.call(Counter.prototype)"), "true");
  EXPECT_EQ(RunScriptToString("Counter.prototype.isDestroyed.call(7)"), "true");
}

TEST_F(WrappedNativeObjectTest, WrapperLookupChecksTheClass) {
  RunScript("var c = new Counter(); var o = new Other();");
  EXPECT_TRUE(CounterOf("c"));
  // An Other has the same single internal field as a Counter; the template check is what tells
  // them apart.
  EXPECT_FALSE(CounterOf("o"));
  EXPECT_FALSE(CounterOf("({})"));
  EXPECT_FALSE(CounterOf("Object.create(Counter.prototype)"));
  EXPECT_FALSE(CounterOf("undefined"));
  EXPECT_EQ(RunScriptExpectingException("Counter.prototype.increment.call(o)"),
            "TypeError: " + v8_helpers::WrongReceiverErrorMessage("Counter"));
}

TEST_F(WrappedNativeObjectTest, CollectedWrapperDeletesItsNativeObject) {
  {
    // Closing this scope drops the local handles made while running the script, which could
    // otherwise keep the wrappers alive.
    v8::HandleScope scope(isolate());
    RunScript("(function() { new Counter(); new Counter(); })()");
  }
  CollectAllGarbage();
  // The deletes happen in the second weak pass, so that pass must have finished by now.
  EXPECT_EQ(g_deleted_counters, 2);
}

// The engine runs no weak callbacks when an isolate goes away: objects whose wrappers are still
// reachable then are deleted with the isolate's PerIsolateData, before the isolate is disposed.
TEST_F(WrappedNativeObjectTest, StillBoundObjectsAreDeletedWithTheIsolateData) {
  uv_loop_t loop;
  ASSERT_EQ(uv_loop_init(&loop), 0);
  std::unique_ptr<node::ArrayBufferAllocator> allocator = node::ArrayBufferAllocator::Create();
  node::MultiIsolatePlatform* platform = v8_helpers::testing::V8TestEnvironment::platform();
  v8::Isolate* other = node::NewIsolate(allocator.get(), &loop, platform);
  ASSERT_TRUE(other);
  {
    v8::Locker locker(other);
    v8::Isolate::Scope isolate_scope(other);
    // Has to exist before the Counter is made: both the template cache and binding need it.
    // Holding it by pointer lets the test destroy it at a chosen moment.
    auto data = std::make_unique<v8_helpers::PerIsolateData>(other, nullptr);
    {
      v8::HandleScope handle_scope(other);
      v8::Local<v8::Context> other_context = v8::Context::New(other);
      v8::Context::Scope context_scope(other_context);
      Counter* counter = Counter::CreateWithWrapper(other);
      ASSERT_TRUE(
          other_context->Global()
              ->Set(other_context, v8_helpers::StringToV8(other, "kept"), counter->GetWrapper())
              .FromMaybe(false));
    }
    EXPECT_EQ(g_deleted_counters, 0);
    // Notifies the still bound object, which deletes itself. Its destructor opens a handle scope
    // and writes to the wrapper, so the isolate must still be alive and entered.
    data.reset();
    EXPECT_EQ(g_deleted_counters, 1);
  }
  bool finished = false;
  platform->AddIsolateFinishedCallback(
      other, [](void* finished) { *static_cast<bool*>(finished) = true; }, &finished);
  platform->UnregisterIsolate(other);
  other->Dispose();
  // The loop has to keep turning until the platform reports that it is done with the isolate;
  // closing a loop that still has open handles fails with UV_EBUSY.
  while (!finished)
    uv_run(&loop, UV_RUN_ONCE);
  EXPECT_EQ(uv_loop_close(&loop), 0);
}

}  // namespace
}  // namespace brindlex
