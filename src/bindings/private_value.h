// Private (script-invisible) properties of script objects, by a text key: what native code stores
// on an options object for other native code to read, out of every script's reach.
//
// Threading: the isolate's thread, with a context entered.
#ifndef SRC_BINDINGS_PRIVATE_VALUE_H_
#define SRC_BINDINGS_PRIVATE_VALUE_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

// Sets `value` under the private key of `key` on `object`; false when the engine refused.
bool SetPrivateValue(v8::Isolate* isolate,
                     v8::Local<v8::Object> object,
                     std::string_view key,
                     v8::Local<v8::Value> value);

}  // namespace brindlex

#endif  // SRC_BINDINGS_PRIVATE_VALUE_H_
