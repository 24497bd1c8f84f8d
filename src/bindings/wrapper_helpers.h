// Reading the native object out of a script wrapper.
//
// A wrapper is a script object with exactly one internal field that holds a pointer to its native
// object; the field is cleared (null) when the native object is destroyed first, and the wrapper
// then stays behind empty.
//
// Neither helper checks the class: NativePointerFromWrapper() hands back whatever native pointer
// a one-field object holds, which may belong to another class (or to the script runtime's own
// objects). Code that needs an object of a particular class must check it (the class's template,
// or v8_helpers::Wrappable<T>::FromV8) before using the pointer as one. Fields that hold script
// values instead of pointers read as null, never as a pointer.
//
// Threading: on the isolate's thread, inside a handle scope.
#ifndef SRC_BINDINGS_WRAPPER_HELPERS_H_
#define SRC_BINDINGS_WRAPPER_HELPERS_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

// Thrown by receiver-first methods called on a wrapper whose native object is gone.
inline constexpr std::string_view kDestroyedObjectError = "This object was destroyed";
static_assert(kDestroyedObjectError.size() == 25);

// True when `object` has no internal field, or its first field holds no native pointer.
bool IsEmptyWrapper(v8::Local<v8::Object> object);

// The native pointer in the first internal field when `value` is an object with exactly one
// internal field; null for anything else (not an object, no field, two or more fields, a field
// that holds no pointer).
void* NativePointerFromWrapper(v8::Isolate* isolate, v8::Local<v8::Value> value);

}  // namespace brindlex

#endif  // SRC_BINDINGS_WRAPPER_HELPERS_H_
