/*
 * Tests events from both sides: native code makes one, script listeners mark it, and native code
 * reads the flag afterwards. The fixture installs a small script emitter, and
 * EmitAndReadPrevented() plays the emitting native code by passing a new event through it. The
 * other tests look at the event class itself: its constructor, the native object behind a wrapper,
 * and how its members answer a wrong receiver.
 */
#include "src/bindings/script_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/v8/argument_errors.h"
#include "engine/v8/converter.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/bindings/call_script_method.h"

namespace brindlex {
namespace {

class ScriptEventTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    // An emitter with at most one listener per event name, as the script layer's would call it.
    RunScript(
        "var emitter = {"
        "  listeners: {},"
        "  emit(name, event, ...args) {"
        "    const listener = this.listeners[name];"
        "    if (!listener) return false;"
        "    listener(event, ...args);"
        "    return true;"
        "  },"
        "};");
  }

  // Emits `name` with a new event, the way emitting native code does, and answers whether a
  // listener prevented the default action.
  bool EmitAndReadPrevented(std::string_view name) {
    // The flag is read before this scope closes: `event.wrapper` is what keeps the native object
    // alive, and the returned bool is a copy that outlives both.
    v8::HandleScope scope(isolate());
    ScriptEvent event = CreateScriptEvent(isolate());
    EXPECT_FALSE(event.IsEmpty());
    std::vector<v8::Local<v8::Value>> args = {v8_helpers::StringToV8(isolate(), name),
                                              event.wrapper};
    CallScriptMethod(isolate(), RunScript("emitter").As<v8::Object>(), "emit", std::move(args));
    return event.native->default_prevented();
  }
};

TEST_F(ScriptEventTest, NewEventsAreNotPrevented) {
  ScriptEvent event = CreateScriptEvent(isolate());
  ASSERT_FALSE(event.IsEmpty());
  EXPECT_FALSE(event.native->default_prevented());
  SetGlobal("event", event.wrapper);
  EXPECT_EQ(RunScriptToString("event.defaultPrevented"), "false");
  EXPECT_EQ(RunScriptToString("event.constructor.name"), kScriptEventTypeName);
}

TEST_F(ScriptEventTest, TheConstructorMakesEventsOfTheClass) {
  v8::Local<v8::Function> constructor = ScriptEventConstructor(context());
  ASSERT_FALSE(constructor.IsEmpty());
  // FunctionTemplate::GetFunction() gives one function per context, so asking twice answers the
  // same object.
  EXPECT_TRUE(constructor->StrictEquals(ScriptEventConstructor(context())));
  SetGlobal("Event", constructor);
  // Each event is read as class, flag before and flag after. The comma expression calls
  // preventDefault() first and then reads the flag, which gives true,false,true for the `new` call
  // and the plain call alike.
  EXPECT_EQ(RunScriptToString("const made = [new Event(), Event()];"
                              "made.map((e) => [e instanceof Event, e.defaultPrevented,"
                              "  (e.preventDefault(), e.defaultPrevented)].join()).join(' ')"),
            "true,false,true true,false,true");
  // An event from native code is of the same class.
  ScriptEvent event = CreateScriptEvent(isolate());
  ASSERT_FALSE(event.IsEmpty());
  SetGlobal("native", event.wrapper);
  EXPECT_EQ(RunScriptToString("native instanceof Event"), "true");
  // A native object is found, so the event made in script is not just the bare receiver of `new`.
  EXPECT_NE(ScriptEventObject::FromV8(isolate(), RunScript("new Event()")), nullptr);
}

TEST_F(ScriptEventTest, ListenersMarkTheEventForTheEmittingCode) {
  struct Case {
    const char* listener;
    bool prevented;
  } cases[] = {
      {"undefined", false},
      {"(event) => {}", false},
      {"(event) => event.preventDefault()", true},
      {"(event) => { event.preventDefault(); event.preventDefault(); }", true},
      // A listener that fails after preventing still prevented.
      {"(event) => { event.preventDefault(); throw new Error('after'); }", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listener);
    // With "undefined" the emitter finds no listener and returns before calling anything, so the
    // flag keeps its initial false.
    RunScript(std::string("emitter.listeners['will-close'] = ") + c.listener);
    // Takes in an exception that the last listener may leave pending.
    v8::TryCatch try_catch(isolate());
    EXPECT_EQ(EmitAndReadPrevented("will-close"), c.prevented);
  }
}

TEST_F(ScriptEventTest, ListenersReadTheFlagBack) {
  RunScript(
      "var seen = [];"
      "emitter.listeners['navigate'] = (event) => {"
      "  seen.push(event.defaultPrevented); event.preventDefault(); "
      "seen.push(event.defaultPrevented);"
      "};");
  EXPECT_TRUE(EmitAndReadPrevented("navigate"));
  // The first read comes before preventDefault() and the second after it, within one listener
  // call.
  EXPECT_EQ(RunScriptToString("seen.join()"), "false,true");
}

TEST_F(ScriptEventTest, MembersRefuseOtherReceivers) {
  ScriptEvent event = CreateScriptEvent(isolate());
  SetGlobal("event", event.wrapper);
  const std::string wrong_receiver =
      "TypeError: " + v8_helpers::WrongReceiverErrorMessage(kScriptEventTypeName);
  EXPECT_EQ(RunScriptExpectingException("event.preventDefault.call({})"), wrong_receiver);
  // defaultPrevented is an accessor on the prototype, so its getter has to be taken from the
  // descriptor to be called on another object.
  EXPECT_EQ(
      RunScriptExpectingException("Object.getOwnPropertyDescriptor(Object.getPrototypeOf(event), "
                                  "'defaultPrevented').get.call({})"),
      wrong_receiver);
  // Only the kind of error is checked here, not its wording.
  EXPECT_NE(RunScriptExpectingException("new event.preventDefault()").find("TypeError"),
            std::string::npos);
  // Read-only: assignment does not change what native code reads.
  RunScript("event.defaultPrevented = true;");
  EXPECT_FALSE(event.native->default_prevented());
}

}  // namespace
}  // namespace brindlex
