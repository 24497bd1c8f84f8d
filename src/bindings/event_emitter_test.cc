/*
 * Checks the path from the module's script setter to a working emitting class. The fixture
 * initialises the module on a plain object and defines a small emitter prototype in script, but
 * stores nothing; each test decides whether to call the setter. That leaves room to test the state
 * before storing, a refused argument, and the inheritance seen by a real wrapped class.
 */
#include "src/bindings/event_emitter.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/v8/arguments.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/bindings/script_function.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/bindings/wrapper_binding.h"

namespace brindlex {
namespace {

// A class whose objects emit events.
class Emitting : public WrappedNativeObject {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {"Emitting"};
  // The emitter template is passed as the parent, and that argument is evaluated on every call, so
  // a prototype must have been stored before the first one.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate) {
    return GetOrCreateClassTemplate(isolate, &kWrapperInfo, &Construct, nullptr,
                                    GetEmitterObjectTemplate(isolate));
  }

 private:
  static void Construct(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8_helpers::Arguments args(info);
    ArgumentToCallback(new Emitting(), &args);
  }
};

class EventEmitterTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeEmitterPrototypeModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("binding", exports);
    // A small stand-in for the script layer's emitter prototype.
    RunScript(
        "var emitterPrototype = {"
        "  on(name, listener) { this.listeners = this.listeners || {}; this.listeners[name] = "
        "listener; return this; },"
        "  emit(name, ...args) { const listener = this.listeners && this.listeners[name]; return "
        "listener ? listener(...args) : false; },"
        "};");
  }

  // The script text that stores the prototype, shared by the tests:
  // "binding.setEventEmitterPrototype(emitterPrototype)".
  const std::string set_prototype_call_ =
      "binding." + std::string(kSetEmitterPrototypeFunctionName) + "(emitterPrototype)";
};

TEST_F(EventEmitterTest, ModuleStoresThePrototypeOnce) {
  EXPECT_FALSE(HasEventEmitterPrototype(isolate()));
  RunScript(set_prototype_call_);
  ASSERT_TRUE(HasEventEmitterPrototype(isolate()));
  // Comparing handles compares object identity, so a copy of the prototype would fail here.
  EXPECT_EQ(GetEventEmitterPrototype(isolate()), RunScript("emitterPrototype"));
  EXPECT_EQ(RunScriptExpectingException(set_prototype_call_),
            "TypeError: " + std::string(kOneTimeFunctionCalledAgainError));
}

// The number 1 cannot be converted to an object, so the setter throws and the slot must stay
// empty.
TEST_F(EventEmitterTest, ModuleRefusesAnArgumentThatIsNoObject) {
  const std::string call = "binding." + std::string(kSetEmitterPrototypeFunctionName);
  EXPECT_NE(RunScriptExpectingException(call + "(1)").find("TypeError: Argument 1"),
            std::string::npos);
  EXPECT_FALSE(HasEventEmitterPrototype(isolate()));
}

TEST_F(EventEmitterTest, EmittingClassesInheritTheStoredPrototype) {
  RunScript(set_prototype_call_);
  v8::Local<v8::FunctionTemplate> emitter_template = GetEmitterObjectTemplate(isolate());
  // The second request must give the cached template, not an equal new one.
  EXPECT_EQ(GetEmitterObjectTemplate(isolate()), emitter_template);

  SetGlobal("Emitting",
            Emitting::GetClassTemplate(isolate())->GetFunction(context()).ToLocalChecked());
  // `on` returns the object itself, which allows the chained `emit`; the listener then doubles 21
  // to 42. Both methods are found only through the stored prototype, as Emitting defines neither.
  EXPECT_EQ(
      RunScriptToString("var e = new Emitting(); e.on('ping', (x) => x * 2).emit('ping', 21)"),
      "42");
  EXPECT_EQ(RunScriptToString("emitterPrototype.isPrototypeOf(e)"), "true");
}

// The setter has not been called here, so building the template reaches the fatal check in the
// prototype's reader, whose message is matched.
TEST_F(EventEmitterTest, EmitterTemplateBeforeThePrototypeIsFatal) {
  EXPECT_DEATH(GetEmitterObjectTemplate(isolate()), "no event-emitter prototype");
}

}  // namespace
}  // namespace brindlex
