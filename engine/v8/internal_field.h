// Reading a native pointer out of an object's internal field without trusting the object.
//
// Script can hand native code any object, and some objects carry internal fields that hold
// script values rather than native pointers (promises do in this engine build, and a class's
// constructor can make instances whose field was never set). Reading such a field as a pointer
// would fail an engine check and end the process, or yield a bogus pointer. These helpers look at
// what the field holds first.
//
// Threading: on the isolate's thread, inside a handle scope.
#ifndef ENGINE_V8_INTERNAL_FIELD_H_
#define ENGINE_V8_INTERNAL_FIELD_H_

#include <v8.h>

namespace v8_helpers {

// The native pointer in internal field `index`, or null when the object has no such field or the
// field holds no native pointer (a script value, or nothing yet).
void* GetNativePointerFromInternalField(v8::Local<v8::Object> object, int index);

}  // namespace v8_helpers

#endif  // ENGINE_V8_INTERNAL_FIELD_H_
