// Binding a newly made native object to the receiver of a constructor call.
//
//   void ThingConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
//     v8_helpers::Arguments args(info);
//     ArgumentToCallback(new Thing(...), &args);   // Thing implements WrapperBindable
//   }
//
// WrapperBindable is deliberately tiny: the one virtual operation that ArgumentToCallback needs.
// The wrapped-object base of the binding layer implements it (storing the native pointer in the
// wrapper's internal field and holding the wrapper weakly); classes that carry an id override it
// to register themselves before binding.
//
// Threading: on the isolate's thread, inside the constructor callback.
#ifndef SRC_BINDINGS_WRAPPER_BINDING_H_
#define SRC_BINDINGS_WRAPPER_BINDING_H_

#include <v8.h>

#include "engine/v8/arguments.h"

namespace brindlex {

class WrapperBindable {
 public:
  // Makes `wrapper` the script object of this native object. `wrapper` is empty when the call's
  // receiver was not an object; an implementation then binds nothing.
  virtual void BindToWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) = 0;

 protected:
  virtual ~WrapperBindable() = default;
};

// Converts the call's receiver to an object (empty when it is none) and hands it to `target`'s
// BindToWrapper.
void ArgumentToCallback(WrapperBindable* target, v8_helpers::Arguments* args);

}  // namespace brindlex

#endif  // SRC_BINDINGS_WRAPPER_BINDING_H_
