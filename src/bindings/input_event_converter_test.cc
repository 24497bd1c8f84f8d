/*
 * Exercises the conversions between script values and the engine's input events in both
 * directions, and the one that reads device emulation parameters. A test evaluates an object
 * literal in V8, hands it to a converter and compares the fields of the C++ struct; for the way
 * back it puts the converted object in a global and reads it from script. Refused input shows as a
 * false result. Several tests fill the output beforehand, to tell a field that was written from
 * one that was left alone.
 */
#include "src/bindings/input_event_converter.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

using content::WebInputEvent;
using content::WebKeyboardEvent;
using content::WebMouseEvent;
using content::WebMouseWheelEvent;

class InputEventConverterTest : public v8_helpers::testing::V8Test {
 protected:
  // Goes through the global `value`, so each call replaces the one before. JSON.stringify lists
  // such properties in the order they were created, so the expected strings pin the converter's
  // order as well as its values.
  std::string Json(v8::Local<v8::Value> value) {
    SetGlobal("value", value);
    return RunScriptToString("JSON.stringify(value)");
  }
  // Reads up to the first zero unit, so the array must hold a terminator within its kTextLengthCap
  // units.
  static std::u16string Text(const char16_t (&units)[WebKeyboardEvent::kTextLengthCap]) {
    return std::u16string(units);
  }
};

TEST_F(InputEventConverterTest, TypeNamesInAnyCase) {
  InputEventType type = InputEventType::kUndefined;
  ASSERT_TRUE(ScriptToInputEventType(isolate(), RunScript("'MOUSEDOWN'"), &type));
  EXPECT_EQ(type, InputEventType::kMouseDown);
  ASSERT_TRUE(ScriptToInputEventType(isolate(), RunScript("'pointerCausedUaAction'"), &type));
  EXPECT_EQ(type, InputEventType::kPointerCausedUaAction);
  // An unknown name and a value that is no string are both refused, and neither may touch `type`:
  // it still holds the result of the last success.
  EXPECT_FALSE(ScriptToInputEventType(isolate(), RunScript("'mouseDance'"), &type));
  EXPECT_FALSE(ScriptToInputEventType(isolate(), RunScript("3"), &type));
  EXPECT_EQ(type, InputEventType::kPointerCausedUaAction);

  // Every type has a name, and the names read back as their types.
  for (int32_t number = -1; number <= static_cast<int32_t>(InputEventType::kLastType); ++number) {
    v8::Local<v8::Value> name = InputEventTypeToScript(isolate(), InputEventType(number));
    InputEventType read_back = InputEventType::kUndefined;
    // The range starts at -1, so that value needs a name too. One number without a readable name
    // ends the test, with the number in the message.
    ASSERT_TRUE(ScriptToInputEventType(isolate(), name, &read_back)) << number;
    EXPECT_EQ(static_cast<int32_t>(read_back), number);
  }
  // This variant has no failure result: an unknown type name and a value that is no object both
  // come back as kUndefined.
  EXPECT_EQ(InputEventTypeFromScript(isolate(), RunScript("({type: 'keyUp'})")),
            InputEventType::kKeyUp);
  EXPECT_EQ(InputEventTypeFromScript(isolate(), RunScript("({type: 'nope'})")),
            InputEventType::kUndefined);
  EXPECT_EQ(InputEventTypeFromScript(isolate(), RunScript("'keyUp'")), InputEventType::kUndefined);
}

TEST_F(InputEventConverterTest, ModifierLists) {
  struct Case {
    const char* modifiers;
    int32_t expected;  // The event starts with kNumLockOn.
  };
  const Case kCases[] = {
      {"['shift', 'Control']", WebInputEvent::kShiftKey | WebInputEvent::kControlKey},
      {"['CMD', 'ctrl', 'command']", WebInputEvent::kMetaKey | WebInputEvent::kControlKey},
      {"['isKeypad', 'isAutoRepeat', 'left']",
       WebInputEvent::kIsKeyPad | WebInputEvent::kIsAutoRepeat | WebInputEvent::kIsLeft},
      {"[]", 0},
      // Not a list of known names: the event keeps its modifiers.
      {"['shift', 'hyper']", WebInputEvent::kNumLockOn},
      {"['shift', 1]", WebInputEvent::kNumLockOn},
      {"'shift'", WebInputEvent::kNumLockOn},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.modifiers);
    WebMouseEvent event;
    // No list below names this flag, so it tells replacing from keeping. An accepted list, even
    // the empty one, drops it; a list with one bad entry changes nothing, not even for the good
    // 'shift' in front.
    event.modifiers = WebInputEvent::kNumLockOn;
    // The call must succeed in every row, those with a bad list included: unusable modifiers do
    // not refuse an event.
    ASSERT_TRUE(ScriptToInputEventBase(
        isolate(),
        RunScript(std::string("({type: 'mouseMove', modifiers: ") + test_case.modifiers + "})"),
        &event));
    EXPECT_EQ(event.modifiers, test_case.expected);
    // No script here gives a time, yet the event must carry one after the conversion.
    EXPECT_FALSE(event.time_stamp.is_null());
  }
  WebMouseEvent event;
  // The type, in contrast, is required: an unknown name and a missing one both refuse the event.
  EXPECT_FALSE(ScriptToInputEventBase(isolate(), RunScript("({type: 'jump'})"), &event));
  EXPECT_FALSE(ScriptToInputEventBase(isolate(), RunScript("({})"), &event));
}

TEST_F(InputEventConverterTest, MouseEvents) {
  WebMouseEvent event;
  ASSERT_TRUE(ScriptToMouseEvent(isolate(), RunScript(R"(({
      type: 'mouseDown', x: 10.5, y: 20, button: 'Right', globalX: 110, globalY: 220,
      movementX: 3, movementY: -4, clickCount: 2}))"),
                                 &event));
  EXPECT_EQ(event.type, InputEventType::kMouseDown);
  // x and y give the position in the widget, globalX and globalY the one on the screen. The
  // fraction of 10.5 must survive.
  EXPECT_EQ(event.position_in_widget, gfx::PointF(10.5f, 20));
  EXPECT_EQ(event.position_in_screen, gfx::PointF(110, 220));
  EXPECT_EQ(event.button, WebMouseEvent::Button::kRight);
  EXPECT_EQ(event.movement_x, 3);
  EXPECT_EQ(event.movement_y, -4);
  EXPECT_EQ(event.click_count, 2);

  WebMouseEvent defaults;
  ASSERT_TRUE(ScriptToMouseEvent(isolate(),
                                 RunScript("({type: 'mouseUp', x: 1, y: 2, button: 'side', "
                                           "globalX: 'far'})"),
                                 &defaults));
  // 'side' is no button and 'far' is no number, but neither refuses the event: the button reads as
  // left and the screen position as the origin.
  EXPECT_EQ(defaults.button, WebMouseEvent::Button::kLeft);
  EXPECT_EQ(defaults.position_in_screen, gfx::PointF(0, 0));
  // Each source lacks one thing the converter insists on: y, x, a numeric x ('1' is a string), and
  // the type.
  for (const char* source : {"({type: 'mouseUp', x: 1})", "({type: 'mouseUp', y: 1})",
                             "({type: 'mouseUp', x: '1', y: 1})", "({x: 1, y: 1})"}) {
    SCOPED_TRACE(source);
    WebMouseEvent refused;
    EXPECT_FALSE(ScriptToMouseEvent(isolate(), RunScript(source), &refused));
  }
  // Only the type and the modifiers travel back.
  event.modifiers = WebInputEvent::kShiftKey | WebInputEvent::kLeftButtonDown;
  // _modifiers holds the raw bits, 64 for the left button plus 1 for Shift, which makes 65. The
  // list names the same flags in lower case.
  EXPECT_EQ(Json(InputEventToScript(isolate(), event)),
            R"({"type":"mouseDown","modifiers":["leftbuttondown","shift"],"_modifiers":65})");
}

TEST_F(InputEventConverterTest, WheelEvents) {
  WebMouseWheelEvent event;
  ASSERT_TRUE(ScriptToMouseWheelEvent(isolate(), RunScript(R"(({
      type: 'mouseWheel', x: 1, y: 2, deltaX: -3, deltaY: 120, wheelTicksX: 0.5, wheelTicksY: 1,
      accelerationRatioX: 2, accelerationRatioY: 3, hasPreciseScrollingDeltas: true}))"),
                                      &event));
  EXPECT_EQ(event.delta_x, -3);
  EXPECT_EQ(event.delta_y, 120);
  EXPECT_EQ(event.wheel_ticks_x, 0.5f);
  EXPECT_EQ(event.acceleration_ratio_y, 3);
  // hasPreciseScrollingDeltas leads to this unit; the plain wheel event at the end of the test
  // gets kPixel.
  EXPECT_EQ(event.delta_units, WebMouseWheelEvent::DeltaUnits::kPrecisePixel);

  WebMouseWheelEvent pages;
  ASSERT_TRUE(ScriptToMouseWheelEvent(
      isolate(),
      RunScript("({type: 'mouseWheel', x: 1, y: 2, modifiers: ['control', 'shift'], "
                "canScroll: false})"),
      &pages));
  // With canScroll false the event ends up in page units and has lost Control, so only Shift is
  // left of the two modifiers given.
  EXPECT_EQ(pages.delta_units, WebMouseWheelEvent::DeltaUnits::kPage);
  EXPECT_EQ(pages.modifiers, WebInputEvent::kShiftKey);

  WebMouseWheelEvent pixels;
  ASSERT_TRUE(
      ScriptToMouseWheelEvent(isolate(), RunScript("({type: 'mouseWheel', x: 1, y: 2})"), &pixels));
  EXPECT_EQ(pixels.delta_units, WebMouseWheelEvent::DeltaUnits::kPixel);
  // A wheel event needs its position just as other mouse events do.
  EXPECT_FALSE(ScriptToMouseWheelEvent(isolate(), RunScript("({type: 'mouseWheel'})"), &pixels));
}

TEST_F(InputEventConverterTest, KeyboardEvents) {
  struct Case {
    const char* event;
    int32_t key_code;
    int32_t modifiers;
    const char16_t* text;  // Of both texts; null when the type carries none.
    const char* key;
    const char* code;
  };
  // The key code names the key and not the character, so 'a' and 'A' both give 0x41 and only the
  // text keeps the case. The key read back follows the modifiers instead: 'A' without Shift reads
  // "a", while 'a' with Shift reads "A" although its text stays "a".
  const Case kCases[] = {
      {"({type: 'char', keyCode: 'a'})", 0x41, 0, u"a", "a", "KeyA"},
      {"({type: 'char', keyCode: 'A'})", 0x41, 0, u"A", "a", "KeyA"},
      {"({type: 'rawKeyDown', keyCode: 'a', modifiers: ['shift']})", 0x41, WebInputEvent::kShiftKey,
       u"a", "A", "KeyA"},
      // A shifted character adds Shift by itself.
      {"({type: 'keyDown', keyCode: '?'})", 0xBF, WebInputEvent::kShiftKey, nullptr, "?", "Slash"},
      {"({type: 'char', keyCode: '?'})", 0xBF, WebInputEvent::kShiftKey, u"?", "?", "Slash"},
      {"({type: 'rawKeyDown', keyCode: 'Space'})", 0x20, 0, u" ", " ", "Space"},
      {"({type: 'char', keyCode: 'Enter'})", 0x0D, 0, u"\r", "Enter", "Enter"},
      {"({type: 'char', keyCode: 'Tab'})", 0x09, 0, u"\t", "Tab", "Tab"},
      {"({type: 'rawKeyDown', keyCode: 'PageDown'})", 0x22, 0, u"", "PageDown", "PageDown"},
      {"({type: 'keyUp', keyCode: 'F5', modifiers: ['control']})", 0x74, WebInputEvent::kControlKey,
       nullptr, "F5", "F5"},
      {"({type: 'char', keyCode: 'num5'})", 0x65, 0, u"5", "5", "Numpad5"},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.event);
    WebKeyboardEvent event;
    // A marker: a type that carries text must overwrite it, PageDown even with the empty text, and
    // a type that carries none must leave it.
    event.text[0] = u'z';
    ASSERT_TRUE(ScriptToKeyboardEvent(isolate(), RunScript(test_case.event), &event));
    EXPECT_EQ(event.windows_key_code, test_case.key_code);
    EXPECT_EQ(event.modifiers, test_case.modifiers);
    // In these rows 'char' and 'rawKeyDown' fill both texts, 'keyDown' and 'keyUp' neither.
    if (test_case.text) {
      EXPECT_EQ(Text(event.text), test_case.text);
      EXPECT_EQ(Text(event.unmodified_text), test_case.text);
    } else {
      EXPECT_EQ(Text(event.text), u"z");  // Untouched.
    }
    // The way back starts from the event just filled, so key and code show what the first
    // conversion stored: 'num5' must return as key "5" with code "Numpad5", not as the digit key
    // of the main block.
    SetGlobal("event", KeyboardEventToScript(isolate(), event));
    EXPECT_EQ(RunScriptToString("event.key"), test_case.key);
    EXPECT_EQ(RunScriptToString("event.code"), test_case.code);
  }
  WebKeyboardEvent refused;
  // keyCode has to be a text that names a key. A missing one is refused, and so is the number 9,
  // although 0x09 is the code that 'Tab' gives.
  EXPECT_FALSE(ScriptToKeyboardEvent(isolate(), RunScript("({type: 'keyDown'})"), &refused));
  EXPECT_FALSE(
      ScriptToKeyboardEvent(isolate(), RunScript("({type: 'keyDown', keyCode: 9})"), &refused));
}

TEST_F(InputEventConverterTest, KeyboardEventsToScript) {
  WebKeyboardEvent event;
  ASSERT_TRUE(ScriptToKeyboardEvent(
      isolate(),
      RunScript("({type: 'keyDown', keyCode: 'Shift', modifiers: ['shift', 'isAutoRepeat', "
                "'right']})"),
      &event));
  // 4129 is 4096 + 32 + 1, one bit for each of the three modifiers given. Shift appears both as a
  // boolean and in the list, and 'right' gives location 2.
  EXPECT_EQ(Json(KeyboardEventToScript(isolate(), event)),
            R"({"type":"keyDown","key":"Shift","code":"ShiftLeft","isAutoRepeat":true,)"
            R"("isComposing":false,"shift":true,"control":false,"alt":false,"meta":false,)"
            R"("location":2,"_modifiers":4129,"modifiers":["isautorepeat","right","shift"]})");
  // With the keypad and the left flag both set, the keypad decides the location: 3, the DOM's
  // value for the numeric keypad.
  event.modifiers = WebInputEvent::kIsKeyPad | WebInputEvent::kIsLeft;
  // The general converter is called here, and a keyboard event must still come out with its
  // keyboard properties.
  SetGlobal("event", InputEventToScript(isolate(), event));
  EXPECT_EQ(RunScriptToString("event.location"), "3");

  content::NativeWebKeyboardEvent native;
  ASSERT_TRUE(ScriptToNativeKeyboardEvent(
      isolate(), RunScript("({type: 'keyUp', keyCode: 'x', skipIfUnhandled: true})"), &native));
  EXPECT_TRUE(native.skip_if_unhandled);
  SetGlobal("event", NativeKeyboardEventToScript(isolate(), native));
  EXPECT_EQ(RunScriptToString("[event.type, event.key, event.code].join()"), "keyUp,x,KeyX");
}

TEST_F(InputEventConverterTest, DeviceEmulation) {
  content::DeviceEmulationParams params;
  ASSERT_TRUE(ScriptToDeviceEmulationParams(isolate(), RunScript(R"(({
      screenPosition: 'MOBILE', screenSize: {width: 360, height: 640},
      viewPosition: {x: 1.6, y: 2}, deviceScaleFactor: 2.5, viewSize: {width: 300, height: 500},
      scale: 0.5}))"),
                                            &params));
  EXPECT_EQ(params.screen_position, content::DeviceEmulationParams::ScreenPosition::kMobile);
  EXPECT_EQ(params.screen_size, gfx::Size(360, 640));
  // The view position is in whole pixels: 1.6 is rounded to 2, not cut to 1.
  EXPECT_EQ(params.view_position, gfx::Point(2, 2));
  EXPECT_EQ(params.device_scale_factor, 2.5f);
  EXPECT_EQ(params.view_size, gfx::Size(300, 500));
  EXPECT_EQ(params.scale, 0.5f);

  content::DeviceEmulationParams kept;
  // A value other than the one a script might give, to show that 'big', which is no number, leaves
  // the field as it was.
  kept.scale = 3;
  ASSERT_TRUE(ScriptToDeviceEmulationParams(
      isolate(), RunScript("({screenPosition: 'desktop', viewPosition: 'here', scale: 'big'})"),
      &kept));
  EXPECT_FALSE(kept.view_position);
  EXPECT_EQ(kept.scale, 3);
  // Unlike the other bad fields above, an unknown screen position refuses the whole object, and
  // the valid scale of 2 beside it must not be stored.
  EXPECT_FALSE(ScriptToDeviceEmulationParams(
      isolate(), RunScript("({screenPosition: 'tablet', scale: 2})"), &kept));
  EXPECT_EQ(kept.scale, 3);
}

}  // namespace
}  // namespace brindlex
