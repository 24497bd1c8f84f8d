// The event object that menu items and the tray icon hand their script listeners: which modifier
// keys were held, and whether an accelerator rather than the mouse triggered it, read from the
// engine's event-flag word.
//
// Threading: the main process's script thread, inside a handle scope of `isolate`.
#ifndef SRC_BROWSER_MODIFIER_FLAGS_EVENT_H_
#define SRC_BROWSER_MODIFIER_FLAGS_EVENT_H_

#include <v8.h>

#include <cstdint>
#include <string_view>

namespace brindlex {

// The engine's event-flag bits read here.
inline constexpr int32_t kEventFlagShiftDown = 1 << 1;
inline constexpr int32_t kEventFlagControlDown = 1 << 2;
inline constexpr int32_t kEventFlagAltDown = 1 << 3;
inline constexpr int32_t kEventFlagCommandDown = 1 << 4;
// The mouse buttons (bits 11 to 15): an event with none of them came from the keyboard.
inline constexpr int32_t kEventFlagMouseButtons = 0xF800;

// The event object's keys, in the order they are set.
inline constexpr std::string_view kModifierShiftKey = "shiftKey";
inline constexpr std::string_view kModifierControlKey = "ctrlKey";
inline constexpr std::string_view kModifierAltKey = "altKey";
inline constexpr std::string_view kModifierMetaKey = "metaKey";
inline constexpr std::string_view kTriggeredByAcceleratorKey = "triggeredByAccelerator";

// ModifierFlagsToEventDict: a new object in the isolate's current context.
v8::Local<v8::Object> ModifierFlagsToEventDict(v8::Isolate* isolate, int32_t flags);

}  // namespace brindlex

#endif  // SRC_BROWSER_MODIFIER_FLAGS_EVENT_H_
