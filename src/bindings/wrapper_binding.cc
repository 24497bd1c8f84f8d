/*
 * Hands the receiver of a script call to a native object, with an empty handle unless it is an
 * object.
 */
#include "src/bindings/wrapper_binding.h"

namespace brindlex {

void ArgumentToCallback(WrapperBindable* target, v8_helpers::Arguments* args) {
  v8::Local<v8::Object> wrapper;
  v8::Local<v8::Value> receiver = args->GetThis();
  if (!receiver.IsEmpty() && receiver->IsObject())
    wrapper = receiver.As<v8::Object>();
  target->BindToWrapper(args->isolate(), wrapper);
}

}  // namespace brindlex
