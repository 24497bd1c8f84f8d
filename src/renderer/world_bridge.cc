/*
 * Passes script values from one V8 context (world) of a page to another. PassValueToWorld sorts
 * each value: primitives go as they are, functions and promises get a counterpart that calls or
 * settles across the worlds, errors, arrays and plain objects are rebuilt, and the rest is
 * structured-cloned. One WorldBridgeObjectCache serves a whole recursive pass, so that repeated
 * objects can share a copy. The module functions near the end use this to put values on another
 * world's global, and each later call of a function proxy starts a pass of its own for arguments
 * and result.
 */
#include "src/renderer/world_bridge.h"

#include <optional>
#include <set>
#include <string>

#include "engine/renderer/render_frame.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/isolate_scopes.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/bindings/structured_clone.h"
#include "src/renderer/renderer_client_base.h"

namespace brindlex {
namespace {

// ForApi looks the name up in a registry of the isolate, so one name gives the same key in each
// call and in each world. A key made with Private::New would not find what an earlier call stored.
v8::Local<v8::Private> PrivateKey(v8::Isolate* isolate, std::string_view name) {
  return v8::Private::ForApi(isolate, v8_helpers::StringToV8(isolate, name));
}

// The private key of a promise relay's destination resolver.
constexpr std::string_view kRelayResolverKeyName = "brindlex:world-bridge:relay-resolver";

// An empty string also stands for a value that cannot be converted, so callers treat empty as "no
// text" and use a default.
std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  std::string text;
  return v8_helpers::ConvertFromV8(isolate, value, &text) ? text : std::string();
}

// Picks the world in which a failure is thrown, which should be the one whose script is waiting
// for the outcome. In a proxy call the caller is the source while arguments are passed (kSource)
// and the destination while the result comes back (kDestination), so both failures reach the
// caller.
v8::Local<v8::Context> ErrorContext(v8::Local<v8::Context> source_context,
                                    v8::Local<v8::Context> destination_context,
                                    BridgeErrorTarget error_target) {
  return error_target == BridgeErrorTarget::kSource ? source_context : destination_context;
}

// The error object is made in the entered context, so script there sees an instance of its own
// Error.
void ThrowErrorIn(v8::Local<v8::Context> context, std::string_view message) {
  v8::Context::Scope context_scope(context);
  ScriptErrorThrower(context->GetIsolate()).ThrowError(message);
}

// The text of the engine's message for a caught exception; empty when it made none.
std::string CaughtMessageText(v8::Isolate* isolate, const v8::TryCatch& try_catch) {
  v8::Local<v8::Message> message = try_catch.Message();
  if (message.IsEmpty())
    return {};
  return TextOf(isolate, message->Get());
}

// These values have no creation context, so both worlds can hold the same handle and no copy is
// needed.
bool IsPrimitive(v8::Local<v8::Value> value) {
  return value->IsString() || value->IsNumber() || value->IsNullOrUndefined() ||
         value->IsBoolean() || value->IsSymbol() || value->IsBigInt();
}

// Objects that are copied member by member: none of the engine's special kinds, which the
// structured clone knows (or refuses) better.
bool IsPlainObject(v8::Local<v8::Value> value) {
  // A function would pass this test, since it is an object and not on the list. PassValueToWorld
  // must therefore deal with functions before it asks.
  return value->IsObject() &&
         !(value->IsDate() || value->IsArgumentsObject() || value->IsBigIntObject() ||
           value->IsBooleanObject() || value->IsNumberObject() || value->IsStringObject() ||
           value->IsSymbolObject() || value->IsNativeError() || value->IsRegExp() ||
           value->IsPromise() || value->IsMap() || value->IsSet() || value->IsMapIterator() ||
           value->IsSetIterator() || value->IsWeakMap() || value->IsWeakSet() ||
           value->IsArrayBuffer() || value->IsArrayBufferView() || value->IsArray() ||
           value->IsDataView() || value->IsSharedArrayBuffer() || value->IsGeneratorObject() ||
           value->IsWasmMemoryObject() || value->IsWasmModuleObject() ||
           value->IsModuleNamespaceObject() || value->IsProxy());
}

// Calls `function` in its own world. What it throws stays there: `thrown` gets its message text
// (kProxyThrewNonErrorMessage for a value with none). False when the script must stop (the
// engine terminates it); the termination is then pending again.
bool CallInItsWorld(v8::Local<v8::Function> function,
                    v8::Local<v8::Context> function_context,
                    v8::Local<v8::Value> receiver,
                    std::vector<v8::Local<v8::Value>>& arguments,
                    v8::Local<v8::Value>* result,
                    std::optional<std::string>* thrown) {
  v8::Isolate* isolate = function_context->GetIsolate();
  v8::Context::Scope function_scope(function_context);
  v8::TryCatch try_catch(isolate);
  if (function
          ->Call(function_context, receiver, static_cast<int>(arguments.size()), arguments.data())
          .ToLocal(result)) {
    return true;
  }
  // Neither a value nor an exception: `result` stays empty and `thrown` unset, so the caller has
  // to check `result` before using it.
  if (!try_catch.HasCaught())
    return true;
  if (!try_catch.CanContinue()) {
    // The TryCatch would otherwise swallow the termination when it goes out of scope.
    try_catch.ReThrow();
    return false;
  }
  // The default is set first and replaced only when a string message can be read. Reading
  // "message" may run a getter of the thrown object; if that throws, the same TryCatch holds the
  // exception and the default stays.
  thrown->emplace(kProxyThrewNonErrorMessage);
  v8::Local<v8::Value> exception = try_catch.Exception();
  v8::Local<v8::Value> text;
  if (exception->IsObject() &&
      exception.As<v8::Object>()
          ->Get(function_context, v8_helpers::StringToV8(isolate, "message"))
          .ToLocal(&text) &&
      text->IsString()) {
    **thrown = TextOf(isolate, text);
  }
  return true;
}

// The calls of a function proxy (see PassValueToWorld): the arguments go into the function's
// world, the result comes back; what the function throws reaches the caller as a plain error of
// its own world with the thrown error's message.
void WorldProxyFunctionCall(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // A native callback runs in the context its function was made in, so this is the world that
  // ProxyFunction made the proxy for.
  v8::Local<v8::Context> calling_context = isolate->GetCurrentContext();
  if (!info.Data()->IsObject())
    return;
  v8::Local<v8::Object> state = info.Data().As<v8::Object>();
  v8::Local<v8::Value> target;
  v8::Local<v8::Value> receiver;
  v8::Local<v8::Value> flag;
  // Reads back the three values that ProxyFunction stored. If the target is no function or the
  // flag no boolean, the call returns undefined and nothing is run.
  if (!state->GetPrivate(calling_context, PrivateKey(isolate, kProxyTargetKeyName))
           .ToLocal(&target) ||
      !state->GetPrivate(calling_context, PrivateKey(isolate, kProxyReceiverKeyName))
           .ToLocal(&receiver) ||
      !state->GetPrivate(calling_context, PrivateKey(isolate, kProxyDynamicFlagKeyName))
           .ToLocal(&flag) ||
      !target->IsFunction() || !flag->IsBoolean()) {
    return;
  }
  const bool dynamic_properties = flag.As<v8::Boolean>()->Value();
  v8::Local<v8::Function> function = target.As<v8::Function>();
  v8::Local<v8::Context> function_context;
  if (!function->GetCreationContext().ToLocal(&function_context))
    return;

  // Shared by all arguments, so f(a, a) receives one copy twice. Keys are source objects: if f
  // returns that copy a', the lookup of a' finds nothing and the caller gets a new copy, not a.
  WorldBridgeObjectCache cache;
  std::vector<v8::Local<v8::Value>> arguments;
  for (int i = 0; i < info.Length(); ++i) {
    v8::Local<v8::Value> argument;
    // An argument that cannot be passed ends the call before the function runs; depth and clone
    // errors are thrown in the caller's world. The caller's `this` is not passed on: the stored
    // receiver is used instead.
    if (!PassValueToWorld(calling_context, function_context, info[i], calling_context->Global(),
                          &cache, dynamic_properties, 0, BridgeErrorTarget::kSource)
             .ToLocal(&argument)) {
      return;
    }
    arguments.push_back(argument);
  }

  v8::Local<v8::Value> result;
  std::optional<std::string> thrown;
  // False means that a termination is pending, so no more script may be run and nothing is thrown
  // over it.
  if (!CallInItsWorld(function, function_context, receiver, arguments, &result, &thrown))
    return;
  if (thrown) {
    ThrowErrorIn(calling_context, *thrown);
    return;
  }
  if (result.IsEmpty())
    return;

  std::string failure;
  {
    // Reading the result can run script of the function's world, and what that throws may be an
    // object of that world. It is caught here so that only its text goes on to the caller.
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> converted;
    if (PassValueToWorld(function_context, calling_context, result, function_context->Global(),
                         &cache, dynamic_properties, 0, BridgeErrorTarget::kDestination)
            .ToLocal(&converted)) {
      info.GetReturnValue().Set(converted);
      return;
    }
    if (!try_catch.HasCaught())
      return;
    if (!try_catch.CanContinue()) {
      try_catch.ReThrow();
      return;
    }
    failure = CaughtMessageText(isolate, try_catch);
  }
  // Thrown once the catcher is gone, so that it reaches the caller.
  ThrowErrorIn(calling_context, failure.empty() ? std::string(kProxyResultError) : failure);
}

v8::MaybeLocal<v8::Value> ProxyFunction(v8::Local<v8::Context> source_context,
                                        v8::Local<v8::Context> destination_context,
                                        v8::Local<v8::Function> function,
                                        v8::Local<v8::Value> parent,
                                        WorldBridgeObjectCache* cache,
                                        bool dynamic_properties) {
  v8::Isolate* isolate = source_context->GetIsolate();
  v8::Local<v8::Private> marker_key = PrivateKey(isolate, kProxyMarkerKeyName);
  v8::Local<v8::Value> marker;
  // The marker is present only when `function` is itself a proxy; it is then the function that
  // proxy was made for. For other functions it reads as undefined.
  if (!function->GetPrivate(source_context, marker_key).ToLocal(&marker))
    return {};
  v8::Context::Scope destination_scope(destination_context);
  // A proxy going back to its function's world is the function again.
  if (marker->IsFunction()) {
    v8::Local<v8::Context> marker_context;
    if (marker.As<v8::Function>()->GetCreationContext().ToLocal(&marker_context) &&
        marker_context == destination_context) {
      return marker;
    }
  }
  // A proxy passed on to a third world gets here too. If f of world A is p in world B, passing p
  // to world C makes a proxy whose target is p, so a call goes from C through B to A, with the
  // values passed at each step.
  v8::Local<v8::Object> state = v8::Object::New(isolate);
  // `parent` is what the function was read from and becomes its `this` on each call. For
  // obj.method that is the source world's obj, even though the caller invokes the proxy on the
  // copy of obj.
  if (state->SetPrivate(destination_context, PrivateKey(isolate, kProxyTargetKeyName), function)
          .IsNothing() ||
      state->SetPrivate(destination_context, PrivateKey(isolate, kProxyReceiverKeyName), parent)
          .IsNothing() ||
      state
          ->SetPrivate(destination_context, PrivateKey(isolate, kProxyDynamicFlagKeyName),
                       v8::Boolean::New(isolate, dynamic_properties))
          .IsNothing()) {
    return {};
  }
  v8::Local<v8::Function> proxy;
  // The proxy reports a `length` of 0 whatever the function declares. Its marker is set before it
  // is handed out, so that the way back can be recognised.
  if (!v8::Function::New(destination_context, &WorldProxyFunctionCall, state, 0).ToLocal(&proxy) ||
      proxy->SetPrivate(destination_context, marker_key, function).IsNothing()) {
    return {};
  }
  cache->Insert(function, proxy);
  return proxy;
}

// A settle handler of a promise passed between worlds (made in the source world, run once as
// the source promise settles): the settled value goes to the destination promise.
template <bool kFulfilled>
void RelaySettledValue(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // ProxyPromise makes both handlers in the source world, so the current context is the source
  // one.
  v8::Local<v8::Context> source_context = isolate->GetCurrentContext();
  if (!info.Data()->IsObject())
    return;
  v8::Local<v8::Object> relay = info.Data().As<v8::Object>();
  v8::Local<v8::Private> resolver_key = PrivateKey(isolate, kRelayResolverKeyName);
  v8::Local<v8::Value> stored;
  // V8 represents a resolver by its promise object, which is why a stored resolver is tested with
  // IsPromise and then cast.
  if (!relay->GetPrivate(source_context, resolver_key).ToLocal(&stored) || !stored->IsPromise())
    return;
  // One-shot: the other handler of the pair finds nothing.
  relay->DeletePrivate(source_context, resolver_key).Check();
  v8::Local<v8::Promise::Resolver> resolver = stored.As<v8::Promise::Resolver>();
  v8::Local<v8::Context> destination_context;
  if (!resolver->GetCreationContext().ToLocal(&destination_context))
    return;
  // A world whose document went has no one to tell.
  const content::RenderFrame::NativeLink* link =
      content::RenderFrame::LinkOfContext(destination_context);
  if (!link || !link->frame)
    return;

  v8::Local<v8::Value> value = info[0];
  // The promise settles after the pass that made the relay, whose cache cannot be used any more.
  // Objects in the settled value are therefore copied afresh, and accessors in it are read as
  // plain values.
  WorldBridgeObjectCache cache;
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> converted;
  const bool passed =
      PassValueToWorld(source_context, destination_context, value, source_context->Global(), &cache,
                       /*dynamic_properties=*/false, 0, BridgeErrorTarget::kDestination)
          .ToLocal(&converted);
  std::string failure;
  if (try_catch.HasCaught()) {
    if (!try_catch.CanContinue()) {
      try_catch.ReThrow();
      return;
    }
    failure = CaughtMessageText(isolate, try_catch);
    if (failure.empty())
      failure = kFulfilled ? kPromiseFulfilmentError : kPromiseRejectionError;
    // The text has been taken, so the exception is cleared before the destination promise is
    // settled.
    try_catch.Reset();
  }
  v8::Context::Scope destination_scope(destination_context);
  // Settling queues reactions in the destination world. This scope is given that context's own
  // queue and is open from before the settling until after it.
  ScopedMicrotaskCheckpoint checkpoint(isolate, destination_context->GetMicrotaskQueue(),
                                       /*skip_main_checkpoint=*/true);
  // A value that cannot be passed rejects the destination promise even when the source promise was
  // fulfilled: a promise fulfilled with a value that the structured clone refuses arrives as a
  // rejection with the clone error's text.
  if (!failure.empty()) {
    resolver
        ->Reject(destination_context,
                 v8::Exception::Error(v8_helpers::StringToV8(isolate, failure)))
        .Check();
  } else if (passed) {
    (kFulfilled ? resolver->Resolve(destination_context, converted)
                : resolver->Reject(destination_context, converted))
        .Check();
  }
}

v8::MaybeLocal<v8::Value> ProxyPromise(v8::Local<v8::Context> source_context,
                                       v8::Local<v8::Context> destination_context,
                                       v8::Local<v8::Promise> promise,
                                       WorldBridgeObjectCache* cache) {
  v8::Isolate* isolate = source_context->GetIsolate();
  v8::Local<v8::Promise::Resolver> resolver;
  {
    // Made in the destination world, so that script there gets a promise with its own world's
    // prototype.
    v8::Context::Scope destination_scope(destination_context);
    if (!v8::Promise::Resolver::New(destination_context).ToLocal(&resolver))
      return {};
  }
  v8::Context::Scope source_scope(source_context);
  v8::Local<v8::Object> relay = v8::Object::New(isolate);
  v8::Local<v8::Function> on_fulfilled;
  v8::Local<v8::Function> on_rejected;
  // Both handlers share one relay object, which is how the first to run can disarm the other. A
  // promise that has already settled works as well, because Then queues the handler as a
  // microtask. Having a rejection handler also marks the source promise as handled, so a rejection
  // is left for the destination world to handle.
  if (relay->SetPrivate(source_context, PrivateKey(isolate, kRelayResolverKeyName), resolver)
          .IsNothing() ||
      !v8::Function::New(source_context, &RelaySettledValue<true>, relay, 1)
           .ToLocal(&on_fulfilled) ||
      !v8::Function::New(source_context, &RelaySettledValue<false>, relay, 1)
           .ToLocal(&on_rejected) ||
      promise->Then(source_context, on_fulfilled, on_rejected).IsEmpty()) {
    return {};
  }
  v8::Local<v8::Promise> destination_promise = resolver->GetPromise();
  cache->Insert(promise, destination_promise);
  return destination_promise;
}

// Only the message survives: a plain error of the destination world.
v8::MaybeLocal<v8::Value> CopyError(v8::Local<v8::Context> source_context,
                                    v8::Local<v8::Context> destination_context,
                                    v8::Local<v8::Object> error) {
  v8::Isolate* isolate = source_context->GetIsolate();
  v8::Local<v8::String> message;
  v8::Local<v8::Value> text;
  {
    v8::Context::Scope source_scope(source_context);
    // Reading "message" can run a getter; what it throws is dropped here, and the engine's text is
    // used instead.
    v8::TryCatch try_catch(isolate);
    if (error->Get(source_context, v8_helpers::StringToV8(isolate, "message")).ToLocal(&text) &&
        text->IsString()) {
      message = text.As<v8::String>();
    } else {
      // Reached when the message is missing, unreadable or no string, for example after a script
      // set it to a number. CreateMessage needs no readable property.
      message = v8::Exception::CreateMessage(isolate, error)->Get();
    }
  }
  v8::Context::Scope destination_scope(destination_context);
  // The new error is not put in the cache, so an error met twice in one pass arrives as two
  // errors.
  return v8::Exception::Error(message);
}

v8::MaybeLocal<v8::Value> CopyArray(v8::Local<v8::Context> source_context,
                                    v8::Local<v8::Context> destination_context,
                                    v8::Local<v8::Array> array,
                                    WorldBridgeObjectCache* cache,
                                    bool dynamic_properties,
                                    int depth,
                                    BridgeErrorTarget error_target) {
  v8::Isolate* isolate = source_context->GetIsolate();
  // Read once: elements that a getter appends during the copy are left out, and elements it
  // removes read as undefined.
  const uint32_t length = array->Length();
  v8::Local<v8::Array> copy;
  {
    v8::Context::Scope destination_scope(destination_context);
    copy = v8::Array::New(isolate, static_cast<int>(length));
  }
  for (uint32_t i = 0; i < length; ++i) {
    v8::Local<v8::Value> element;
    v8::Local<v8::Value> converted;
    // One element that cannot be read or passed fails the whole array, while CopyObjectToWorld
    // skips an unreadable member. A hole normally reads as undefined and becomes a real element,
    // so [1, , 3] has three own elements in the copy. CreateDataProperty defines the element
    // without running setters on the destination's prototypes.
    if (!array->Get(source_context, i).ToLocal(&element) ||
        !PassValueToWorld(source_context, destination_context, element, array, cache,
                          dynamic_properties, depth + 1, error_target)
             .ToLocal(&converted) ||
        !copy->CreateDataProperty(destination_context, i, converted).FromMaybe(false)) {
      return {};
    }
  }
  // Only a complete copy is shared: an array that holds itself meets the depth limit.
  cache->Insert(array, copy);
  return copy;
}

// With dynamic properties, an accessor of the source object becomes an accessor of the copy
// that calls back into its world. True when the key is done with: its accessor copied, or the
// key skipped (its descriptor or an accessor could not be read or passed); false when it holds
// a value to copy.
bool CopyAccessor(v8::Local<v8::Context> source_context,
                  v8::Local<v8::Context> destination_context,
                  v8::Local<v8::Object> object,
                  v8::Local<v8::Object> copy,
                  v8::Local<v8::Value> key,
                  WorldBridgeObjectCache* cache,
                  BridgeErrorTarget error_target) {
  v8::Isolate* isolate = source_context->GetIsolate();
  v8::Local<v8::Name> name;
  v8::Local<v8::Value> descriptor;
  {
    v8::Context::Scope source_scope(source_context);
    // Index keys come as numbers.
    v8::Local<v8::String> index_name;
    // A descriptor lookup needs a name, so the number 0 becomes "0" here; symbols and strings are
    // names already.
    if (key->IsName())
      name = key.As<v8::Name>();
    else if (key->ToString(source_context).ToLocal(&index_name))
      name = index_name;
    if (name.IsEmpty() ||
        !object->GetOwnPropertyDescriptor(source_context, name).ToLocal(&descriptor) ||
        !descriptor->IsObject()) {
      return true;
    }
  }
  v8::Local<v8::Object> fields = descriptor.As<v8::Object>();
  v8::Local<v8::Value> getter;
  v8::Local<v8::Value> setter;
  if (!fields->Get(source_context, v8_helpers::StringToV8(isolate, "get")).ToLocal(&getter) ||
      !fields->Get(source_context, v8_helpers::StringToV8(isolate, "set")).ToLocal(&setter)) {
    return true;
  }
  // The descriptor of a data property has neither field, so the caller goes on to copy its value.
  if (getter->IsUndefined() && setter->IsUndefined())
    return false;
  v8::Local<v8::Value> accessors[2] = {getter, setter};
  // Each accessor is replaced in place by its proxy, and an undefined one is left alone. Passing
  // `object` as the parent makes the getter and setter run with the source object as `this`, so
  // the copy shows its current state.
  for (v8::Local<v8::Value>& accessor : accessors) {
    if (accessor->IsUndefined())
      continue;
    if (!PassValueToWorld(source_context, destination_context, accessor, object, cache,
                          /*dynamic_properties=*/true, 1, error_target)
             .ToLocal(&accessor) ||
        !accessor->IsFunction()) {
      return true;
    }
  }
  v8::Context::Scope destination_scope(destination_context);
  // A missing half goes in as an empty handle: a property with only a getter stays without a
  // setter in the copy.
  copy->SetAccessorProperty(
      name,
      accessors[0]->IsFunction() ? accessors[0].As<v8::Function>() : v8::Local<v8::Function>(),
      accessors[1]->IsFunction() ? accessors[1].As<v8::Function>() : v8::Local<v8::Function>());
  return true;
}

v8::MaybeLocal<v8::Value> CopyObjectToWorld(v8::Local<v8::Object> object,
                                            v8::Local<v8::Context> source_context,
                                            v8::Local<v8::Context> destination_context,
                                            WorldBridgeObjectCache* cache,
                                            bool dynamic_properties,
                                            int depth,
                                            BridgeErrorTarget error_target) {
  v8::Isolate* isolate = source_context->GetIsolate();
  v8::Local<v8::Object> copy;
  {
    v8::Context::Scope destination_scope(destination_context);
    copy = v8::Object::New(isolate);
  }
  // Before any member: the object's references to itself find the copy.
  cache->Insert(object, copy);
  v8::Local<v8::Array> keys;
  {
    v8::Context::Scope source_scope(source_context);
    // Only own enumerable properties are listed, so an instance of a class arrives as a plain
    // object without the methods of its prototype.
    if (!object
             ->GetPropertyNames(source_context, v8::KeyCollectionMode::kOwnOnly,
                                v8::PropertyFilter::ONLY_ENUMERABLE,
                                v8::IndexFilter::kIncludeIndices,
                                v8::KeyConversionMode::kKeepNumbers)
             .ToLocal(&keys)) {
      // When the keys cannot be listed the copy stays empty, and the pass as a whole still
      // succeeds.
      return copy;
    }
  }
  for (uint32_t i = 0; i < keys->Length(); ++i) {
    v8::Local<v8::Value> key;
    if (!keys->Get(source_context, i).ToLocal(&key))
      continue;
    if (dynamic_properties) {
      if (CopyAccessor(source_context, destination_context, object, copy, key, cache,
                       error_target)) {
        continue;
      }
    }
    v8::Local<v8::Value> value;
    {
      v8::Context::Scope source_scope(source_context);
      // Without dynamic properties a getter runs here once and the copy keeps the value it gave. A
      // member that cannot be read is left out.
      if (!object->Has(source_context, key).FromMaybe(false) ||
          !object->Get(source_context, key).ToLocal(&value)) {
        continue;
      }
    }
    v8::Local<v8::Value> converted;
    // A member that was read but cannot be passed fails the whole object, and through the
    // recursion each array or object around it.
    if (!PassValueToWorld(source_context, destination_context, value, object, cache,
                          dynamic_properties, depth + 1, error_target)
             .ToLocal(&converted)) {
      return {};
    }
    v8::Context::Scope destination_scope(destination_context);
    copy->Set(destination_context, key, converted).FromMaybe(false);
  }
  return copy;
}

v8::MaybeLocal<v8::Value> CloneToWorld(v8::Local<v8::Context> source_context,
                                       v8::Local<v8::Context> destination_context,
                                       v8::Local<v8::Value> value,
                                       WorldBridgeObjectCache* cache,
                                       BridgeErrorTarget error_target) {
  v8::Isolate* isolate = source_context->GetIsolate();
  StructuredCloneMessage message;
  {
    // The serialiser's exception is made in the entered context, so the right world has to be
    // entered before the value is serialised.
    v8::Context::Scope error_scope(ErrorContext(source_context, destination_context, error_target));
    if (!SerializeScriptValue(isolate, value, &message))
      return {};
  }
  // The structured clone walks everything inside the value by itself, without PassValueToWorld. A
  // function inside a Map is therefore not turned into a proxy but makes the clone fail.
  v8::Context::Scope destination_scope(destination_context);
  v8::Local<v8::Value> clone = DeserializeScriptValue(isolate, message);
  cache->Insert(value, clone);
  return clone;
}

// Freezes `object` and what it holds, all the way down; false when a member cannot be read or
// frozen. `visited` holds the identity hashes of the path from the root (cycles end there).
bool DeepFreezeValue(v8::Local<v8::Object> object,
                     v8::Local<v8::Context> context,
                     std::set<int> visited) {
  // The set is passed by value, so sibling members do not see each other's entries: an object held
  // by two members is walked twice, while one that holds itself stops here. Returning true is
  // right for a cycle, as the earlier call for that object freezes it once its members are done.
  if (!visited.insert(object->GetIdentityHash()).second)
    return true;
  v8::Local<v8::Array> keys;
  if (!object
           ->GetPropertyNames(
               context, v8::KeyCollectionMode::kOwnOnly,
               static_cast<v8::PropertyFilter>(v8::ONLY_ENUMERABLE | v8::SKIP_SYMBOLS),
               v8::IndexFilter::kIncludeIndices)
           .ToLocal(&keys)) {
    return false;
  }
  for (uint32_t i = 0; i < keys->Length(); ++i) {
    v8::Local<v8::Value> key;
    v8::Local<v8::Value> value;
    if (!keys->Get(context, i).ToLocal(&key) || !object->Get(context, key).ToLocal(&value))
      return false;
    // Typed arrays are passed over because freezing one that has elements throws a TypeError,
    // which would make the whole freeze fail.
    if (value->IsObject() && !value->IsTypedArray() &&
        !DeepFreezeValue(value.As<v8::Object>(), context, visited)) {
      return false;
    }
  }
  // Comes after the members, so a true result means that the walk below this object has succeeded
  // too.
  return object->SetIntegrityLevel(context, v8::IntegrityLevel::kFrozen).FromMaybe(false);
}

// The frame whose document `context` is a context of; null for another context.
content::RenderFrame* FrameOfContext(v8::Local<v8::Context> context) {
  const content::RenderFrame::NativeLink* link = content::RenderFrame::LinkOfContext(context);
  // A link can be there with its frame already gone, so callers must expect null even for a
  // context that once belonged to a page.
  return link ? link->frame : nullptr;
}

void ExposeValueInWorld(v8::Isolate* isolate,
                        int32_t world_id,
                        const std::string& key,
                        v8::Local<v8::Value> value) {
  v8::Local<v8::Context> calling_context = isolate->GetCurrentContext();
  content::RenderFrame* frame = FrameOfContext(calling_context);
  if (!frame || world_id < 0)
    return;
  v8::Local<v8::Context> target_context = world_id == content::kMainWorldId
                                              ? frame->GetMainWorldContext()
                                              : frame->GetScriptContextFromWorldId(world_id);
  // The value is taken to be of the runtime's world, whichever context called; the calling context
  // serves to find the frame and to receive the conflict error.
  v8::Local<v8::Context> source_context = frame->GetScriptContextFromWorldId(kRuntimeWorldId);
  if (target_context.IsEmpty() || source_context.IsEmpty())
    return;
  v8::Local<v8::Object> global = target_context->Global();
  v8::Local<v8::String> name = v8_helpers::StringToV8(isolate, key);
  // A lookup that fails counts as a conflict, so nothing is overwritten in doubt. Has also follows
  // the prototype chain, so a name such as "toString" is refused although the global has no own
  // property of that name.
  if (global->Has(target_context, name).FromMaybe(true)) {
    ThrowErrorIn(calling_context, kExposeConflictError);
    return;
  }
  WorldBridgeObjectCache cache;
  v8::Context::Scope target_scope(target_context);
  v8::Local<v8::Value> converted;
  if (!PassValueToWorld(source_context, target_context, value, source_context->Global(), &cache,
                        /*dynamic_properties=*/false, 0, BridgeErrorTarget::kSource)
           .ToLocal(&converted)) {
    return;
  }
  // With this feature on, the value becomes an ordinary property that the page can change, and the
  // freezing below is skipped.
  if (base::FeatureList::IsEnabled(kBridgeMutabilityFeature)) {
    global->Set(target_context, name, converted).FromMaybe(false);
    return;
  }
  // Frozen before it is defined on the global, so that the property appears only once the freeze
  // has succeeded. If the freeze fails, nothing is exposed.
  if (converted->IsObject() && !converted->IsTypedArray() &&
      !DeepFreezeValue(converted.As<v8::Object>(), target_context, {})) {
    return;
  }
  // ReadOnly and DontDelete keep page script from assigning or deleting the name; freezing the
  // value alone would not stop it from being replaced.
  global
      ->DefineOwnProperty(target_context, name, converted,
                          static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontDelete))
      .FromMaybe(false);
}

// The object that the path's names but the last lead to from the main world's global, with the
// main world's context; false when a name is missing or no object, or `value` belongs to no
// frame's document.
bool WalkMainWorldPath(v8::Local<v8::Value> value,
                       const std::vector<std::string>& path,
                       v8::Local<v8::Context>* value_context,
                       v8::Local<v8::Context>* main_context,
                       v8::Local<v8::Object>* holder) {
  // The value's creation context decides which frame is meant, so these calls need no frame
  // argument. Callers use path.back(), which is why an empty path is refused here.
  if (path.empty() || !value->IsObject() ||
      !value.As<v8::Object>()->GetCreationContext().ToLocal(value_context)) {
    return false;
  }
  content::RenderFrame* frame = FrameOfContext(*value_context);
  if (!frame || (*main_context = frame->GetMainWorldContext()).IsEmpty())
    return false;
  v8::Isolate* isolate = (*main_context)->GetIsolate();
  v8::Context::Scope main_scope(*main_context);
  *holder = (*main_context)->Global();
  // Stops before the last name: for {"a", "b", "c"} the holder is global.a.b and the caller writes
  // "c" on it; for {"x"} the loop does not run and the holder is the global itself.
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    v8::Local<v8::Value> next;
    if (!(*holder)->Get(*main_context, v8_helpers::StringToV8(isolate, path[i])).ToLocal(&next) ||
        !next->IsObject()) {
      return false;
    }
    *holder = next.As<v8::Object>();
  }
  return true;
}

void OverrideMainWorldValue(v8::Isolate* isolate,
                            const std::vector<std::string>& path,
                            v8::Local<v8::Object> value,
                            bool dynamic_properties) {
  v8::Local<v8::Context> value_context;
  v8::Local<v8::Context> main_context;
  v8::Local<v8::Object> holder;
  if (!WalkMainWorldPath(value, path, &value_context, &main_context, &holder))
    return;
  WorldBridgeObjectCache cache;
  v8::Context::Scope main_scope(main_context);
  v8::Local<v8::Value> converted;
  if (!PassValueToWorld(value_context, main_context, value, value_context->Global(), &cache,
                        dynamic_properties, 1, BridgeErrorTarget::kSource)
           .ToLocal(&converted)) {
    return;
  }
  // Unlike ExposeValueInWorld, this makes no conflict check and freezes nothing: an existing value
  // is meant to be replaced, and a setter under that name is run.
  holder->Set(main_context, v8_helpers::StringToV8(isolate, path.back()), converted)
      .FromMaybe(false);
}

// `accessor` (a function of any world of the page) as a function of the main world; empty when
// it cannot be passed.
v8::Local<v8::Function> MainWorldAccessor(v8::Local<v8::Context> main_context,
                                          v8::Local<v8::Value> accessor,
                                          WorldBridgeObjectCache* cache) {
  v8::Local<v8::Context> accessor_context;
  v8::Local<v8::Value> converted;
  // The accessor's own creation context is the source, so getter and setter may come from
  // different worlds. An object that is not a function converts to a copy, fails the last test and
  // gives an empty handle.
  if (!accessor->IsObject() ||
      !accessor.As<v8::Object>()->GetCreationContext().ToLocal(&accessor_context) ||
      !PassValueToWorld(accessor_context, main_context, accessor, accessor_context->Global(), cache,
                        /*dynamic_properties=*/false, 1, BridgeErrorTarget::kSource)
           .ToLocal(&converted) ||
      !converted->IsFunction()) {
    return {};
  }
  return converted.As<v8::Function>();
}

bool OverrideMainWorldProperty(v8::Isolate* isolate,
                               const std::vector<std::string>& path,
                               v8::Local<v8::Object> getter,
                               v8::Local<v8::Value> setter) {
  v8::Local<v8::Context> getter_context;
  v8::Local<v8::Context> main_context;
  v8::Local<v8::Object> holder;
  if (!WalkMainWorldPath(getter, path, &getter_context, &main_context, &holder))
    return false;
  WorldBridgeObjectCache cache;
  v8::Context::Scope main_scope(main_context);
  v8::Local<v8::Function> main_getter = MainWorldAccessor(main_context, getter, &cache);
  if (main_getter.IsEmpty())
    return false;
  v8::Local<v8::Function> main_setter;
  // A setter that is no object, such as undefined, means that there is none. One that is an object
  // but cannot be passed fails the call before the property is touched.
  if (setter->IsObject() &&
      (main_setter = MainWorldAccessor(main_context, setter, &cache)).IsEmpty()) {
    return false;
  }
  v8::PropertyDescriptor descriptor(main_getter, main_setter.IsEmpty()
                                                     ? v8::Local<v8::Value>(v8::Undefined(isolate))
                                                     : v8::Local<v8::Value>(main_setter));
  // The descriptor says nothing about enumerable or configurable: a new property gets false for
  // both, and an existing one keeps what it has. Defining over a property that is not configurable
  // can fail, which comes back as false.
  return holder
      ->DefineProperty(main_context, v8_helpers::StringToV8(isolate, path.back()), descriptor)
      .FromMaybe(false);
}

bool IsCalledFromMainWorld(v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  content::RenderFrame* frame = FrameOfContext(context);
  // Also false when the current context belongs to no frame.
  return frame && frame->GetMainWorldContext() == context;
}

}  // namespace

WorldBridgeObjectCache::WorldBridgeObjectCache() = default;

WorldBridgeObjectCache::~WorldBridgeObjectCache() = default;

void WorldBridgeObjectCache::Insert(v8::Local<v8::Value> source, v8::Local<v8::Value> destination) {
  if (!source->IsObject())
    return;
  // Two objects may share an identity hash, so a bucket holds a list of pairs and Find compares
  // the objects themselves.
  pairs_[source.As<v8::Object>()->GetIdentityHash()].emplace_back(source, destination);
}

v8::MaybeLocal<v8::Value> WorldBridgeObjectCache::Find(v8::Local<v8::Value> source) const {
  if (!source->IsObject())
    return {};
  const auto bucket = pairs_.find(source.As<v8::Object>()->GetIdentityHash());
  if (bucket == pairs_.end())
    return {};
  // The latest pair of the object counts.
  for (auto pair = bucket->second.rbegin(); pair != bucket->second.rend(); ++pair) {
    // The search ends at the newest pair of the object, even if its destination is empty; that
    // counts as not found.
    if (pair->first == source)
      return pair->second.IsEmpty() ? v8::MaybeLocal<v8::Value>() : pair->second;
  }
  return {};
}

v8::MaybeLocal<v8::Value> PassValueToWorld(v8::Local<v8::Context> source_context,
                                           v8::Local<v8::Context> destination_context,
                                           v8::Local<v8::Value> value,
                                           v8::Local<v8::Value> parent,
                                           WorldBridgeObjectCache* cache,
                                           bool dynamic_properties,
                                           int depth,
                                           BridgeErrorTarget error_target) {
  // Tested before anything else, so even a number fails at the limit. This is what ends the
  // recursion for an array that contains itself, as its copy is not in the cache until it is
  // complete.
  if (depth >= kMaxBridgeDepth) {
    v8::Context::Scope error_scope(ErrorContext(source_context, destination_context, error_target));
    ScriptErrorThrower(source_context->GetIsolate()).ThrowTypeError(kBridgeDepthError);
    return {};
  }
  if (IsPrimitive(value))
    return value;
  v8::Local<v8::Value> cached;
  // Ends cycles through plain objects: with o.self = o, CopyObjectToWorld has cached the copy
  // before it reads `self`, so the member becomes the copy itself.
  if (cache->Find(value).ToLocal(&cached))
    return cached;
  // Comes before the plain object test, which a function would pass. No depth is handed on, since
  // a function's own properties are not walked.
  if (value->IsFunction()) {
    return ProxyFunction(source_context, destination_context, value.As<v8::Function>(), parent,
                         cache, dynamic_properties);
  }
  if (value->IsPromise())
    return ProxyPromise(source_context, destination_context, value.As<v8::Promise>(), cache);
  if (value->IsNativeError())
    return CopyError(source_context, destination_context, value.As<v8::Object>());
  if (value->IsArray()) {
    return CopyArray(source_context, destination_context, value.As<v8::Array>(), cache,
                     dynamic_properties, depth, error_target);
  }
  if (IsPlainObject(value)) {
    // An object level costs two steps, one here and one in CopyObjectToWorld: with the root at
    // depth 0 its members are passed at depth 2, whereas the elements of a root array are passed
    // at depth 1.
    return CopyObjectToWorld(value.As<v8::Object>(), source_context, destination_context, cache,
                             dynamic_properties, depth + 1, error_target);
  }
  // Dates, maps, sets, buffers and the other special kinds end up here, and so does a script
  // Proxy, which the structured clone refuses.
  return CloneToWorld(source_context, destination_context, value, cache, error_target);
}

void InitializeContextBridgeModule(v8::Local<v8::Object> exports,
                                   v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context,
                                   void* priv) {
  const v8_helpers::Dictionary target(context->GetIsolate(), exports);
  // A setter of the script's on the prototype chain may refuse a function: its exception stays
  // pending and reaches the script that loads the module, and the other functions are left out.
  SetScriptMethod(target, kExposeValueInWorldFunction, &ExposeValueInWorld) &&
      SetScriptMethod(target, kOverrideMainWorldValueFunction, &OverrideMainWorldValue) &&
      SetScriptMethod(target, kOverrideMainWorldPropertyFunction, &OverrideMainWorldProperty) &&
      SetScriptMethod(target, kIsCalledFromMainWorldFunction, &IsCalledFromMainWorld);
}

}  // namespace brindlex
