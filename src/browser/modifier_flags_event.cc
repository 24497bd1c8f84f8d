/*
 * Turns a bit mask of event flags into a script object with one boolean for each modifier key and
 * one for the trigger.
 */
#include "src/browser/modifier_flags_event.h"

#include "src/bindings/script_dictionary.h"

namespace brindlex {

// Pins the key lengths at compile time, so an accidental edit to a script-visible name fails the
// build.
static_assert(kModifierShiftKey.size() == 8 && kModifierControlKey.size() == 7 &&
              kModifierAltKey.size() == 6 && kModifierMetaKey.size() == 7 &&
              kTriggeredByAcceleratorKey.size() == 22);

v8::Local<v8::Object> ModifierFlagsToEventDict(v8::Isolate* isolate, int32_t flags) {
  ScriptDictionary event = ScriptDictionary::CreateEmpty(isolate);
  event.Set(kModifierShiftKey, (flags & kEventFlagShiftDown) != 0);
  event.Set(kModifierControlKey, (flags & kEventFlagControlDown) != 0);
  event.Set(kModifierAltKey, (flags & kEventFlagAltDown) != 0);
  event.Set(kModifierMetaKey, (flags & kEventFlagCommandDown) != 0);
  // Inferred from the absence of mouse button bits, so flags of 0 give true.
  event.Set(kTriggeredByAcceleratorKey, (flags & kEventFlagMouseButtons) == 0);
  return event.GetHandle();
}

}  // namespace brindlex
