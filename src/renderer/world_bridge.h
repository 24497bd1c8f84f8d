// WorldBridge: passes values between the script worlds of one frame (the page's main world and
// the isolated worlds, each with its own global object and built-in prototypes) without handing
// one world's objects to another. PassValueToWorld builds an equivalent value in the destination
// world:
// - primitives are shared as they are;
// - functions become proxies that convert their arguments into the function's own world, call
//   it there and convert the result back; a proxy passed back to its function's world is
//   unwrapped to the function itself;
// - promises become promises of the destination world that settle when the source one does;
// - arrays and plain objects are copied member by member (with dynamic properties, accessors
//   become accessors that call back into their world); a cycle of objects stays a cycle;
// - native errors become plain errors of the destination world carrying only their message;
// - everything else is structured-cloned, and what cannot be cloned throws the clone error.
// Errors of a conversion are thrown in the world that the error target names, and the whole
// conversion yields nothing; nesting deeper than kMaxBridgeDepth throws kBridgeDepthError.
//
// The context bridge module (kContextBridgeModuleName) gives the runtime's scripts and the
// preload four functions on top of it (docs/api/messaging.md): expose a value on a world's
// global, override a main-world global value or property, and ask whether the caller runs in the
// main world. An exposed value is frozen all the way down and its key is read-only and cannot be
// deleted, unless the kBridgeMutabilityFeature is on.
//
// Threading: the renderer's main thread, inside a handle scope. A WorldBridgeObjectCache lives
// only within the handle scope of the one top-level operation that made it.
#ifndef SRC_RENDERER_WORLD_BRIDGE_H_
#define SRC_RENDERER_WORLD_BRIDGE_H_

#include <v8.h>

#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/feature_list.h"

namespace brindlex {

// The module's functions, in the order the initialiser binds them.
inline constexpr std::string_view kExposeValueInWorldFunction = "exposeApiInWorld";
inline constexpr std::string_view kOverrideMainWorldValueFunction =
    "_overrideGlobalValueFromIsolatedWorld";
inline constexpr std::string_view kOverrideMainWorldPropertyFunction =
    "_overrideGlobalPropertyFromIsolatedWorld";
inline constexpr std::string_view kIsCalledFromMainWorldFunction = "_isCalledFromMainWorld";
static_assert(kExposeValueInWorldFunction.size() == 16);
static_assert(kOverrideMainWorldValueFunction.size() == 37);
static_assert(kOverrideMainWorldPropertyFunction.size() == 40);
static_assert(kIsCalledFromMainWorldFunction.size() == 22);

// When on, exposed values stay writable and unfrozen.
inline constexpr base::Feature kBridgeMutabilityFeature{"WorldBridgeMutability",
                                                        base::FEATURE_DISABLED_BY_DEFAULT};

// Nesting at which a conversion gives up: depths 0 to kMaxBridgeDepth - 1 convert.
inline constexpr int kMaxBridgeDepth = 1000;

// Error texts (script-visible: docs/api/messaging.md).
inline constexpr std::string_view kBridgeDepthError =
    "The value is nested too deeply to be passed between worlds";
inline constexpr std::string_view kExposeConflictError =
    "The global object already has a property of this key; nothing exposed.";
static_assert(kExposeConflictError.size() == 70);
inline constexpr std::string_view kProxyThrewNonErrorMessage =
    "The function called through the bridge threw a value that is no error and has no message "
    "text; it was not sent";
static_assert(kProxyThrewNonErrorMessage.size() == 110);
inline constexpr std::string_view kProxyResultError =
    "The result of the function called through the bridge could not be passed to the calling "
    "world, and the failure gave no message to report of its own.";
static_assert(kProxyResultError.size() == 148);
inline constexpr std::string_view kPromiseFulfilmentError =
    "The value that a promise passed between worlds was fulfilled with could not be passed to "
    "the world that waits for it and the failure gave no message, so the promise of the "
    "waiting world is rejected with this error in turn";
static_assert(kPromiseFulfilmentError.size() == 221);
inline constexpr std::string_view kPromiseRejectionError =
    "The reason that a promise passed between worlds was rejected with could not be passed to "
    "the world that waits for it, and the failure gave no message, so the promise of the "
    "waiting world is rejected with this error, in turn.";
static_assert(kPromiseRejectionError.size() == 224);

// Private key names (one key per name in the isolate, whatever the world).
inline constexpr std::string_view kProxyTargetKeyName = "brindlex:world-bridge:target-fn";
inline constexpr std::string_view kProxyReceiverKeyName =
    "brindlex:world-bridge:target-fn-receiver";
inline constexpr std::string_view kProxyDynamicFlagKeyName =
    "brindlex:world-bridge:target-fn-dynamic-property";
inline constexpr std::string_view kProxyMarkerKeyName = "brindlex:world-bridge:proxy-markfn";
static_assert(kProxyTargetKeyName.size() == 31);
static_assert(kProxyReceiverKeyName.size() == 40 && kProxyReceiverKeyName.ends_with("receiver"));
static_assert(kProxyDynamicFlagKeyName.size() == 48);
static_assert(kProxyMarkerKeyName.size() == 34 && kProxyMarkerKeyName.ends_with("fn"));

// Which world a conversion's errors are thrown in.
enum class BridgeErrorTarget { kSource = 0, kDestination = 1 };

// The objects a conversion has made so far, by their source object: later references to the same
// object (cycles among them) resolve to the one copy.
class WorldBridgeObjectCache {
 public:
  WorldBridgeObjectCache();
  WorldBridgeObjectCache(const WorldBridgeObjectCache&) = delete;
  WorldBridgeObjectCache& operator=(const WorldBridgeObjectCache&) = delete;
  ~WorldBridgeObjectCache();

  // Only objects are kept; a later pair for the same source hides an earlier one.
  void Insert(v8::Local<v8::Value> source, v8::Local<v8::Value> destination);
  // The destination value of `source`, or empty.
  v8::MaybeLocal<v8::Value> Find(v8::Local<v8::Value> source) const;

 private:
  std::unordered_map<int, std::vector<std::pair<v8::Local<v8::Value>, v8::Local<v8::Value>>>>
      pairs_;
};

// `value` of `source_context` as a value of `destination_context`; empty with an exception
// pending (in the world `error_target` names) when it cannot be passed. `parent` is the object
// the value was found on: a function proxy calls its function with it as the receiver.
v8::MaybeLocal<v8::Value> PassValueToWorld(v8::Local<v8::Context> source_context,
                                           v8::Local<v8::Context> destination_context,
                                           v8::Local<v8::Value> value,
                                           v8::Local<v8::Value> parent,
                                           WorldBridgeObjectCache* cache,
                                           bool dynamic_properties,
                                           int depth,
                                           BridgeErrorTarget error_target);

// The context bridge module's initialiser.
void InitializeContextBridgeModule(v8::Local<v8::Object> exports,
                                   v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context,
                                   void* priv);

}  // namespace brindlex

#endif  // SRC_RENDERER_WORLD_BRIDGE_H_
