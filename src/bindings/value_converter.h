// Generic values (base::Value) to and from script values, for the loosely typed records that
// cross between native code and scripts: option dictionaries, web preferences, event details.
//
//   base::Value::Dict options;
//   if (!ScriptToNativeDictionary(isolate, value, &options))
//     return args->ThrowTypeError(...);          // the caller decides what a failure means
//   v8::Local<v8::Value> details = NativeValueToScript(isolate, base::Value(std::move(dict)));
//
// Script to native, the rules of JSON.stringify where JSON has an answer:
// - null is NONE; booleans and strings are themselves; numbers that are 32-bit integers are
//   INTEGER, other finite numbers DOUBLE; NaN and the infinities have no value;
// - arrays are LISTs; holes, and elements without a value, become NONE; arrays longer than
//   v8_helpers::kMaxConvertibleArrayLength (sparse ones) have no value;
// - ArrayBuffers and views of them are BINARY, holding a copy of the viewed bytes;
// - other objects (Dates, RegExps, boxed primitives and native objects included) are DICTs of
//   their own enumerable string-keyed properties read with ordinary gets (getters run; one that
//   throws reads as null); properties without a value are left out;
// - undefined, functions, symbols and BigInts have no value.
// A value met again while converting itself (a cycle) becomes NONE; nesting deeper than
// kMaxValueConversionDepth has no value, so a hostile structure cannot exhaust the stack. Shared
// sub-objects are converted once per place they appear.
//
// Native to script: NONE is null; BINARY becomes a new ArrayBuffer with a copy of the bytes;
// DICTs become plain objects whose properties are defined in key order (no setter on a prototype
// runs); LISTs become arrays.
//
// Neither direction throws into script (a throwing getter is caught); a termination of script
// run by a getter fails the conversion and stays pending.
//
// Threading: on the isolate's thread, in a handle scope with a context entered.
#ifndef SRC_BINDINGS_VALUE_CONVERTER_H_
#define SRC_BINDINGS_VALUE_CONVERTER_H_

#include <v8.h>

#include "engine/base/values.h"

namespace brindlex {

inline constexpr int kMaxValueConversionDepth = 100;

// True and `out` assigned when `value` converts to a generic value; false (and `out` as it was)
// when it has none.
bool ScriptToNativeValue(v8::Isolate* isolate, v8::Local<v8::Value> value, base::Value* out);

// True and `out` assigned when `value` converts to a DICT; false (and `out` as it was) for
// anything else, arrays and binary data included.
bool ScriptToNativeDictionary(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              base::Value::Dict* out);

// The script value of `value` in the current context. A string too long for the engine becomes
// null.
v8::Local<v8::Value> NativeValueToScript(v8::Isolate* isolate, const base::Value& value);

}  // namespace brindlex

#endif  // SRC_BINDINGS_VALUE_CONVERTER_H_
