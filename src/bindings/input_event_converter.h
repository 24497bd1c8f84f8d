// Input events between script dictionaries and the engine's records: what scripts synthesise
// for a page (a click, a wheel turn, a key press), what they are told of the events a page got,
// and the parameters of device emulation.
//
//   content::WebMouseEvent event;
//   if (!ScriptToMouseEvent(isolate, value, &event))
//     return args->ThrowTypeError(...);
//
// Script forms (docs/api/input-events.md):
//   every event  {type, modifiers: [names]}: the type name in any letter case (required); the
//                modifier names in any letter case; a modifier list that is not an array of known
//                names is ignored (the event keeps its modifiers)
//   keyboard     + keyCode (a key text of keyboard_code_text.h, required); a native keyboard
//                event also skipIfUnhandled
//   mouse        + x, y (required), button ("left", "middle", "right"; default "left"), globalX,
//                globalY, movementX, movementY, clickCount
//   wheel        + the mouse keys, deltaX, deltaY, wheelTicksX, wheelTicksY, accelerationRatioX,
//                accelerationRatioY, hasPreciseScrollingDeltas, canScroll
//   emulation    {screenPosition: "desktop" | "mobile", screenSize, viewPosition,
//                 deviceScaleFactor, viewSize, scale}
// Events given to scripts carry type, modifiers and _modifiers (the modifier bits as a number);
// keyboard events also key, code, isAutoRepeat, isComposing, shift, control, alt, meta, location.
//
// No converter throws; a false result leaves the record as it was only where it says so (the
// event converters fill fields as they go). The time stamp of a synthesised event is the current
// time.
//
// Threading: on the isolate's thread, in a handle scope with a context entered. No state.
#ifndef SRC_BINDINGS_INPUT_EVENT_CONVERTER_H_
#define SRC_BINDINGS_INPUT_EVENT_CONVERTER_H_

#include <v8.h>

#include <cstdint>
#include <vector>

#include "engine/content/web_input_event.h"

namespace brindlex {

using InputEventType = content::WebInputEvent::Type;

bool ScriptToInputEventType(v8::Isolate* isolate, v8::Local<v8::Value> value, InputEventType* out);
v8::Local<v8::Value> InputEventTypeToScript(v8::Isolate* isolate, InputEventType type);
// kUndefined unless `value` is a dictionary whose "type" converts.
InputEventType InputEventTypeFromScript(v8::Isolate* isolate, v8::Local<v8::Value> value);

bool ScriptToInputEventBase(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            content::WebInputEvent* event);

// An array of modifier names to their bits; the list is replaced only when every name is known.
bool ScriptToModifierList(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          std::vector<int32_t>* modifiers);
bool ModifierFromText(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t* modifier);
// The names of the bits set in `modifiers`, in table order.
std::vector<std::string> ModifierNamesOf(int32_t modifiers);
v8::Local<v8::Value> ModifierNamesToScript(v8::Isolate* isolate,
                                           const std::vector<std::string>& names);

v8::Local<v8::Object> InputEventToScript(v8::Isolate* isolate, const content::WebInputEvent& event);

bool ScriptToKeyboardEvent(v8::Isolate* isolate,
                           v8::Local<v8::Value> value,
                           content::WebKeyboardEvent* event);
v8::Local<v8::Object> KeyboardEventToScript(v8::Isolate* isolate,
                                            const content::WebKeyboardEvent& event);
bool ScriptToNativeKeyboardEvent(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 content::NativeWebKeyboardEvent* event);
v8::Local<v8::Object> NativeKeyboardEventToScript(v8::Isolate* isolate,
                                                  const content::NativeWebKeyboardEvent& event);

bool ScriptToMouseEvent(v8::Isolate* isolate,
                        v8::Local<v8::Value> value,
                        content::WebMouseEvent* event);
bool ScriptToMouseWheelEvent(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             content::WebMouseWheelEvent* event);

bool ScriptToDeviceEmulationParams(v8::Isolate* isolate,
                                   v8::Local<v8::Value> value,
                                   content::DeviceEmulationParams* params);

}  // namespace brindlex

#endif  // SRC_BINDINGS_INPUT_EVENT_CONVERTER_H_
