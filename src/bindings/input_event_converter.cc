/*
 * Translates input events between script dictionaries and the engine's event records, and reads
 * device emulation parameters. Incoming conversion is layered: the base step reads type, modifiers
 * and time stamp, the keyboard and mouse converters add their fields on top, and the native
 * keyboard and wheel converters build on those. Each layer reads the same script value again and
 * stops at the first required key that fails, so earlier fields may already be written. Outgoing
 * events are dispatched on their type, with keyboard events getting a richer dictionary. The
 * constant name tables serve both directions, and no state is kept between calls.
 */
#include "src/bindings/input_event_converter.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/string_util.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/ui/events.h"
#include "src/bindings/geometry_converter.h"
#include "src/bindings/keyboard_code_text.h"
#include "src/bindings/named_value_table.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_list_converter.h"

namespace brindlex {

namespace {

using content::WebInputEvent;
using content::WebKeyboardEvent;
using content::WebMouseEvent;
using content::WebMouseWheelEvent;

constexpr std::string_view kTypeKey = "type";
constexpr std::string_view kModifiersKey = "modifiers";
constexpr std::string_view kRawModifiersKey = "_modifiers";

// By type number, from kUndefined (-1) up.
constexpr auto kTypeNames = std::to_array<std::string_view>({
    "undefined",
    "mouseDown",
    "mouseUp",
    "mouseMove",
    "mouseEnter",
    "mouseLeave",
    "contextMenu",
    "mouseWheel",
    "rawKeyDown",
    "keyDown",
    "keyUp",
    "char",
    "gestureScrollBegin",
    "gestureScrollEnd",
    "gestureScrollUpdate",
    "gestureFlingStart",
    "gestureFlingCancel",
    "gesturePinchBegin",
    "gesturePinchEnd",
    "gesturePinchUpdate",
    "gestureTapDown",
    "gestureShowPress",
    "gestureTap",
    "gestureTapCancel",
    "gestureShortPress",
    "gestureLongPress",
    "gestureLongTap",
    "gestureTwoFingerTap",
    "gestureTapUnconfirmed",
    "gestureDoubleTap",
    "touchStart",
    "touchMove",
    "touchEnd",
    "touchCancel",
    "touchScrollStarted",
    "pointerDown",
    "pointerUp",
    "pointerMove",
    "pointerRawUpdate",
    "pointerCancel",
    "pointerCausedUaAction",
});
// Types run from -1 to kLastType inclusive, which makes kLastType + 2 names. Adding a type without
// its name fails to compile here instead of shifting the later names.
static_assert(kTypeNames.size() == static_cast<size_t>(InputEventType::kLastType) + 2);

// Names are in lower case because the script's text is lowered before the lookup. Their sorted
// order is also the order in which ModifierNamesOf reports them.
constexpr auto kModifierNames = std::to_array<NamedValue<int32_t>>({
    {"alt", WebInputEvent::kAltKey},
    {"capslock", WebInputEvent::kCapsLockOn},
    {"control", WebInputEvent::kControlKey},
    {"isautorepeat", WebInputEvent::kIsAutoRepeat},
    {"iskeypad", WebInputEvent::kIsKeyPad},
    {"left", WebInputEvent::kIsLeft},
    {"leftbuttondown", WebInputEvent::kLeftButtonDown},
    {"meta", WebInputEvent::kMetaKey},
    {"middlebuttondown", WebInputEvent::kMiddleButtonDown},
    {"numlock", WebInputEvent::kNumLockOn},
    {"right", WebInputEvent::kIsRight},
    {"rightbuttondown", WebInputEvent::kRightButtonDown},
    {"shift", WebInputEvent::kShiftKey},
});
static_assert(kModifierNames.size() == 13);
static_assert(IsSortedByName(kModifierNames));

// Accepted from scripts but never reported back: a script that sends "cmd" is told "meta", because
// ModifierNamesOf reads only the main table.
constexpr auto kModifierAliases = std::to_array<NamedValue<int32_t>>({
    {"cmd", WebInputEvent::kMetaKey},
    {"command", WebInputEvent::kMetaKey},
    {"ctrl", WebInputEvent::kControlKey},
});
static_assert(IsSortedByName(kModifierAliases));

constexpr auto kButtonNames = std::to_array<NamedValue<WebMouseEvent::Button>>({
    {"left", WebMouseEvent::Button::kLeft},
    {"middle", WebMouseEvent::Button::kMiddle},
    {"right", WebMouseEvent::Button::kRight},
});
static_assert(IsSortedByName(kButtonNames));

// Makes a new callback on each call because a once-callback can run only one time; every lookup
// needs its own.
TextNormalizer LowerCase() {
  return base::BindOnce([](std::string* text) { *text = base::ToLowerASCII(*text); });
}

// The key location numbers of DOM keyboard events.
constexpr int32_t kLocationStandard = 0;
constexpr int32_t kLocationLeft = 1;
constexpr int32_t kLocationRight = 2;
constexpr int32_t kLocationNumpad = 3;

// The keypad bit is tested first, so a key carrying both the keypad and the left bit reports 3,
// not 1.
int32_t KeyLocation(int32_t modifiers) {
  if (modifiers & WebInputEvent::kIsKeyPad)
    return kLocationNumpad;
  if (modifiers & WebInputEvent::kIsLeft)
    return kLocationLeft;
  if (modifiers & WebInputEvent::kIsRight)
    return kLocationRight;
  return kLocationStandard;
}

// The toolkit's event flags that choose a key's character.
int EventFlagsOf(int32_t modifiers) {
  // Modifier bits without a flag here, such as kIsKeyPad or kNumLockOn, are dropped and cannot
  // influence the character.
  int flags = ui::EF_NONE;
  if (modifiers & WebInputEvent::kShiftKey)
    flags |= ui::EF_SHIFT_DOWN;
  if (modifiers & WebInputEvent::kControlKey)
    flags |= ui::EF_CONTROL_DOWN;
  if (modifiers & WebInputEvent::kAltKey)
    flags |= ui::EF_ALT_DOWN;
  if (modifiers & WebInputEvent::kMetaKey)
    flags |= ui::EF_COMMAND_DOWN;
  if (modifiers & WebInputEvent::kCapsLockOn)
    flags |= ui::EF_CAPS_LOCK_ON;
  return flags;
}

// The characters a synthesised key event types. A one-character key text types itself; a named
// key types its character when it has one ("Space"), or its control character (Enter "\r");
// other named keys (the arrows, F1) type nothing.
std::u16string KeyEventText(std::string_view key_code_text, ui::DomKey dom_key) {
  // The length is in UTF-8 bytes. An empty text also ends here and types nothing, while "a" types
  // "a" even with Shift held, because the text is used as written.
  if (key_code_text.size() < 2)
    return base::UTF8ToUTF16(key_code_text);
  if (ui::DomKeyIsCharacter(dom_key))
    return std::u16string(1, static_cast<char16_t>(dom_key & ui::kDomKeyCodePointMask));
  if (char16_t control = ui::DomKeyControlCharacter(dom_key))
    return std::u16string(1, control);
  return u"";
}

// The bool parameter turns a masked bit into true or false. Passing the masked integer straight to
// Set would give scripts the bit's number instead.
void SetBoolean(const ScriptDictionary& dictionary, std::string_view key, bool value) {
  dictionary.Set(key, value);
}

}  // namespace

bool ScriptToInputEventType(v8::Isolate* isolate, v8::Local<v8::Value> value, InputEventType* out) {
  std::string text;
  if (!v8_helpers::ConvertFromV8(isolate, value, &text))
    return false;
  // The table starts at type -1, so the type is the index less one: "MOUSEDOWN" matches index 1
  // and gives type 0. The text "undefined" is a match as well and succeeds with kUndefined. When
  // nothing matches, the output is left untouched.
  for (size_t index = 0; index < kTypeNames.size(); ++index) {
    if (base::EqualsCaseInsensitiveASCII(text, kTypeNames[index])) {
      *out = static_cast<InputEventType>(static_cast<int32_t>(index) - 1);
      return true;
    }
  }
  return false;
}

v8::Local<v8::Value> InputEventTypeToScript(v8::Isolate* isolate, InputEventType type) {
  // Shifts by one so that kUndefined lands on index 0. A type below -1 wraps to a huge unsigned
  // index, so the single upper bound check turns numbers off either end into an empty string.
  const auto index = static_cast<size_t>(static_cast<int32_t>(type) + 1);
  return v8_helpers::StringToV8(isolate, index < kTypeNames.size() ? kTypeNames[index] : "");
}

InputEventType InputEventTypeFromScript(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  ScriptDictionary dictionary(isolate);
  v8::Local<v8::Value> type_value;
  InputEventType type = InputEventType::kUndefined;
  // The result of the conversion can be ignored because a failed one leaves the type at
  // kUndefined.
  if (DictionaryFromValue(isolate, value, &dictionary) && dictionary.Get(kTypeKey, &type_value))
    ScriptToInputEventType(isolate, type_value, &type);
  return type;
}

bool ScriptToInputEventBase(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            WebInputEvent* event) {
  ScriptDictionary dictionary(isolate);
  v8::Local<v8::Value> type_value;
  // The type is the only required key of the base step. It is written before the modifiers are
  // looked at, and a failure here leaves the event unchanged.
  if (!DictionaryFromValue(isolate, value, &dictionary) || !dictionary.Get(kTypeKey, &type_value) ||
      !ScriptToInputEventType(isolate, type_value, &event->type)) {
    return false;
  }
  v8::Local<v8::Value> modifiers_value;
  std::vector<int32_t> modifiers;
  // The bits are replaced only once the whole list has converted, so one unknown name keeps the
  // event's earlier modifiers and still lets the event through. A list of "shift" and "ctrl"
  // yields kShiftKey | kControlKey and drops whatever was set before.
  if (dictionary.Get(kModifiersKey, &modifiers_value) &&
      ScriptToModifierList(isolate, modifiers_value, &modifiers)) {
    event->modifiers = 0;
    for (int32_t modifier : modifiers)
      event->modifiers |= modifier;
  }
  event->time_stamp = base::TimeTicks::Now();
  return true;
}

bool ModifierFromText(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t* modifier) {
  // The main names are tried first and the aliases only when that fails. The modifier list
  // converter calls this for its elements.
  return LookupEnumByName(isolate, value, kModifierNames, modifier, LowerCase()) ||
         LookupEnumByName(isolate, value, kModifierAliases, modifier, LowerCase());
}

bool ScriptToModifierList(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          std::vector<int32_t>* modifiers) {
  return ListFromScriptArray(isolate, value, &ModifierFromText, modifiers);
}

std::vector<std::string> ModifierNamesOf(int32_t modifiers) {
  std::vector<std::string> names;
  // Walks the table rather than the bits, so kShiftKey | kAltKey gives "alt", "shift". Bits that
  // have no name, such as kIsComposing, are left out and show only in the raw number.
  for (const NamedValue<int32_t>& entry : kModifierNames) {
    if (modifiers & entry.value)
      names.emplace_back(entry.name);
  }
  return names;
}

v8::Local<v8::Value> ModifierNamesToScript(v8::Isolate* isolate,
                                           const std::vector<std::string>& names) {
  return StringListToValue(isolate, names);
}

v8::Local<v8::Object> InputEventToScript(v8::Isolate* isolate, const WebInputEvent& event) {
  // The type alone decides the downcast, so an event with a keyboard type must really be a
  // WebKeyboardEvent. Changing the type of a plain event to a keyboard one would make the cast
  // read past the object.
  if (WebInputEvent::IsKeyboardEventType(event.type))
    return KeyboardEventToScript(isolate, static_cast<const WebKeyboardEvent&>(event));
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(kTypeKey, InputEventTypeToScript(isolate, event.type));
  dictionary.Set(kModifiersKey, ModifierNamesToScript(isolate, ModifierNamesOf(event.modifiers)));
  dictionary.Set(kRawModifiersKey, event.modifiers);
  return dictionary.GetHandle();
}

v8::Local<v8::Object> KeyboardEventToScript(v8::Isolate* isolate, const WebKeyboardEvent& event) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(kTypeKey, InputEventTypeToScript(isolate, event.type));
  dictionary.Set("key", ui::DomKeyToKeyString(event.dom_key));
  dictionary.Set("code", ui::DomCodeToCodeString(event.dom_code));
  // The flags repeat single modifier bits for convenience. isComposing has no modifier name, so
  // apart from the raw bits this is where a script can see it.
  SetBoolean(dictionary, "isAutoRepeat", event.modifiers & WebInputEvent::kIsAutoRepeat);
  SetBoolean(dictionary, "isComposing", event.modifiers & WebInputEvent::kIsComposing);
  SetBoolean(dictionary, "shift", event.modifiers & WebInputEvent::kShiftKey);
  SetBoolean(dictionary, "control", event.modifiers & WebInputEvent::kControlKey);
  SetBoolean(dictionary, "alt", event.modifiers & WebInputEvent::kAltKey);
  SetBoolean(dictionary, "meta", event.modifiers & WebInputEvent::kMetaKey);
  dictionary.Set("location", KeyLocation(event.modifiers));
  dictionary.Set(kRawModifiersKey, event.modifiers);
  dictionary.Set(kModifiersKey, ModifierNamesToScript(isolate, ModifierNamesOf(event.modifiers)));
  return dictionary.GetHandle();
}

bool ScriptToKeyboardEvent(v8::Isolate* isolate,
                           v8::Local<v8::Value> value,
                           WebKeyboardEvent* event) {
  ScriptDictionary dictionary(isolate);
  // The base step must come first: it may replace the modifiers, to which Shift is added below,
  // and it sets the type that decides whether text is filled in.
  if (!DictionaryFromValue(isolate, value, &dictionary) ||
      !ScriptToInputEventBase(isolate, value, event)) {
    return false;
  }
  std::string key_code_text;
  if (!dictionary.Get("keyCode", &key_code_text))
    return false;
  std::optional<char16_t> shifted_char;
  const ui::KeyboardCode key_code = KeyboardCodeFromText(key_code_text, &shifted_char);
  event->windows_key_code = key_code;
  // Shift is added, not assigned, so the modifiers the script listed survive. It must be in place
  // before EventFlagsOf reads them, since those flags help choose the DOM key.
  if (shifted_char)
    event->modifiers |= WebInputEvent::kShiftKey;

  event->dom_code = ui::UsLayoutKeyboardCodeToDomCode(key_code);
  ui::DomKey dom_key = 0;
  // When the layout has no key for this code and these flags, the event keeps the dom_key it
  // already had, and the text below is worked out from that one.
  if (ui::DomCodeToUsLayoutDomKey(event->dom_code, EventFlagsOf(event->modifiers), &dom_key))
    event->dom_key = dom_key;

  // Only these two types carry typed characters; for keyDown and keyUp the text arrays are left as
  // they were.
  if (event->type == InputEventType::kRawKeyDown || event->type == InputEventType::kChar) {
    const std::u16string text = KeyEventText(key_code_text, event->dom_key);
    // Both arrays are cleared in full first, because a reused event could hold longer text from an
    // earlier key. Copying at most kTextLengthCap - 1 units then leaves a terminating zero in
    // place.
    std::fill(std::begin(event->text), std::end(event->text), u'\0');
    std::fill(std::begin(event->unmodified_text), std::end(event->unmodified_text), u'\0');
    const size_t length = std::min(text.size(), WebKeyboardEvent::kTextLengthCap - 1);
    std::copy_n(text.begin(), length, event->text);
    std::copy_n(text.begin(), length, event->unmodified_text);
  }
  return true;
}

bool ScriptToNativeKeyboardEvent(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 content::NativeWebKeyboardEvent* event) {
  ScriptDictionary dictionary(isolate);
  if (!DictionaryFromValue(isolate, value, &dictionary) ||
      !ScriptToKeyboardEvent(isolate, value, &event->event)) {
    return false;
  }
  // The key is optional, so its result does not affect success.
  dictionary.Get("skipIfUnhandled", &event->skip_if_unhandled);
  return true;
}

v8::Local<v8::Object> NativeKeyboardEventToScript(v8::Isolate* isolate,
                                                  const content::NativeWebKeyboardEvent& event) {
  const WebKeyboardEvent copy = event.event;
  return KeyboardEventToScript(isolate, copy);
}

bool ScriptToMouseEvent(v8::Isolate* isolate, v8::Local<v8::Value> value, WebMouseEvent* event) {
  ScriptDictionary dictionary(isolate);
  if (!DictionaryFromValue(isolate, value, &dictionary) ||
      !ScriptToInputEventBase(isolate, value, event)) {
    return false;
  }
  float x = 0;
  float y = 0;
  // Both coordinates are required. By this point the type, modifiers and time stamp have already
  // been written, so a missing y returns false with a partly filled event.
  if (!dictionary.Get("x", &x) || !dictionary.Get("y", &y))
    return false;
  event->position_in_widget = gfx::PointF(x, y);

  // Set before the lookup so that an event without a button counts as a left press, even when the
  // record held another button.
  event->button = WebMouseEvent::Button::kLeft;
  v8::Local<v8::Value> button;
  if (dictionary.Get("button", &button))
    LookupEnumByName(isolate, button, kButtonNames, &event->button, LowerCase());

  // Starts from zero and is assigned either way, so a missing globalX or globalY replaces any
  // earlier screen position. The movement and click count below are read straight into the event
  // instead.
  float global_x = 0;
  float global_y = 0;
  dictionary.Get("globalX", &global_x);
  dictionary.Get("globalY", &global_y);
  event->position_in_screen = gfx::PointF(global_x, global_y);

  dictionary.Get("movementX", &event->movement_x);
  dictionary.Get("movementY", &event->movement_y);
  dictionary.Get("clickCount", &event->click_count);
  return true;
}

bool ScriptToMouseWheelEvent(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             WebMouseWheelEvent* event) {
  ScriptDictionary dictionary(isolate);
  // The mouse step makes x and y required for wheel events too; the keys read after it are
  // optional.
  if (!DictionaryFromValue(isolate, value, &dictionary) ||
      !ScriptToMouseEvent(isolate, value, event)) {
    return false;
  }
  dictionary.Get("deltaX", &event->delta_x);
  dictionary.Get("deltaY", &event->delta_y);
  dictionary.Get("wheelTicksX", &event->wheel_ticks_x);
  dictionary.Get("wheelTicksY", &event->wheel_ticks_y);
  dictionary.Get("accelerationRatioX", &event->acceleration_ratio_x);
  dictionary.Get("accelerationRatioY", &event->acceleration_ratio_y);

  bool precise = false;
  dictionary.Get("hasPreciseScrollingDeltas", &precise);
  // The unit is assigned on every call, so a reused event does not keep the unit of an earlier
  // wheel turn.
  event->delta_units = precise ? WebMouseWheelEvent::DeltaUnits::kPrecisePixel
                               : WebMouseWheelEvent::DeltaUnits::kPixel;
  bool can_scroll = true;
  // This has to follow the choice above, because it overrides it. With hasPreciseScrollingDeltas
  // true, canScroll false and the modifiers "ctrl" and "shift", the event ends with kPage and only
  // the Shift bit. A missing canScroll changes nothing.
  if (dictionary.Get("canScroll", &can_scroll) && !can_scroll) {
    // A wheel that cannot scroll pages by whole pages and must not zoom.
    event->delta_units = WebMouseWheelEvent::DeltaUnits::kPage;
    event->modifiers &= ~WebInputEvent::kControlKey;
  }
  return true;
}

bool ScriptToDeviceEmulationParams(v8::Isolate* isolate,
                                   v8::Local<v8::Value> value,
                                   content::DeviceEmulationParams* params) {
  ScriptDictionary dictionary(isolate);
  if (!DictionaryFromValue(isolate, value, &dictionary))
    return false;
  std::string screen_position;
  // Checked before any other key, so an unknown position word fails with the parameters still
  // unchanged. A dictionary without the key is accepted and keeps the current position.
  if (dictionary.Get("screenPosition", &screen_position)) {
    screen_position = base::ToLowerASCII(screen_position);
    if (screen_position == "mobile")
      params->screen_position = content::DeviceEmulationParams::ScreenPosition::kMobile;
    else if (screen_position == "desktop")
      params->screen_position = content::DeviceEmulationParams::ScreenPosition::kDesktop;
    else
      return false;
  }
  dictionary.Get("screenSize", &params->screen_size);
  // Read into a local first, so the parameter is assigned only when the script gave a usable
  // point.
  gfx::Point view_position;
  if (dictionary.Get("viewPosition", &view_position))
    params->view_position = view_position;
  dictionary.Get("deviceScaleFactor", &params->device_scale_factor);
  dictionary.Get("viewSize", &params->view_size);
  dictionary.Get("scale", &params->scale);
  return true;
}

}  // namespace brindlex
