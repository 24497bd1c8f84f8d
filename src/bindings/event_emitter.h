// The event-emitter template, from which every class whose objects emit events inherits, and the
// binding module through which the runtime's script layer hands native code the prototype that
// carries the emitter methods (on, once, emit, ...).
//
//   // The script layer, once per process, before any emitting class is used:
//   process._linkedBinding('event_emitter').setEventEmitterPrototype(EventEmitter.prototype);
//
//   // A class that emits events:
//   GetOrCreateClassTemplate(isolate, &kWrapperInfo, &Construct, &Build,
//                            GetEmitterObjectTemplate(isolate));
//
// The prototype is stored once per process (the module's function may be called only once); it
// belongs to the isolate that stored it and is let go when that isolate's PerIsolateData goes
// away. The emitter template is made once per isolate and cached in its PerIsolateData; its
// prototype object inherits the stored prototype in the context current when it is made.
//
// Threading: on the thread of the isolate that runs the environment's script.
#ifndef SRC_BINDINGS_EVENT_EMITTER_H_
#define SRC_BINDINGS_EVENT_EMITTER_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

// The registration name of the emitter prototype module.
inline constexpr char kEmitterPrototypeModuleName[] = "event_emitter";
// The module's one function: it takes the prototype object.
inline constexpr std::string_view kSetEmitterPrototypeFunctionName = "setEventEmitterPrototype";
static_assert(kSetEmitterPrototypeFunctionName.size() == 24);

// The module's initialiser, in the shape of a linked binding's: defines
// kSetEmitterPrototypeFunctionName on `exports` as a one-time function.
void InitializeEmitterPrototypeModule(v8::Local<v8::Object> exports,
                                      v8::Local<v8::Value> module,
                                      v8::Local<v8::Context> context,
                                      void* priv);

// Stores `prototype` as the process's event-emitter prototype, replacing an earlier one.
void SetEventEmitterPrototype(v8::Isolate* isolate, v8::Local<v8::Object> prototype);
// True once a prototype was stored for `isolate`.
bool HasEventEmitterPrototype(v8::Isolate* isolate);
// The stored prototype. Fatal when none was stored for `isolate`.
v8::Local<v8::Object> GetEventEmitterPrototype(v8::Isolate* isolate);

// The function template shared by the emitting classes of `isolate`. Needs an entered context;
// fatal when no prototype was stored yet.
v8::Local<v8::FunctionTemplate> GetEmitterObjectTemplate(v8::Isolate* isolate);

}  // namespace brindlex

#endif  // SRC_BINDINGS_EVENT_EMITTER_H_
