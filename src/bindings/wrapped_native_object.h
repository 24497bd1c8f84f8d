// WrappedNativeObject: the base of native objects that scripts see through one wrapper object of
// their class, and that die with it.
//
//   class Tray : public WrappedNativeObject {
//    public:
//     static constexpr v8_helpers::WrapperInfo kWrapperInfo = {"Tray"};
//     static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate) {
//       return GetOrCreateClassTemplate(isolate, &kWrapperInfo, &Construct, &BuildPrototype);
//     }
//    private:
//     static void Construct(const v8::FunctionCallbackInfo<v8::Value>& info) {
//       v8_helpers::Arguments args(info);
//       ArgumentToCallback(new Tray, &args);            // binds to the new receiver
//     }
//     static void BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> cls) {
//       ScriptObjectTemplateBuilder(isolate, cls->PrototypeTemplate(), kWrapperInfo.type_name)
//           .SetMethod("setTitle", &Tray::SetTitle);
//       InstallDestroyableMethods(isolate, cls);
//     }
//   };
//
// Layout: a wrapper has exactly one internal field, holding the WrappedNativeObject pointer (null
// once the native object is gone). Each class has one function template per isolate, cached in
// the isolate's PerIsolateData under &T::kWrapperInfo; a value counts as a T only when it was made
// from that template (or one that inherits it) and is still bound. Template methods whose first
// parameter is a `T*` convert their receiver this way (v8_helpers::Converter<T*> below).
//
// Ownership: once bound, the native object is owned by its wrapper, whose handle is weak: when the
// collector frees the wrapper the native object is deleted (second weak pass). It may also be
// deleted explicitly (the destroy method, a destroy closure, exit clean-up): the wrapper's field is
// cleared and the wrapper stays behind, empty (IsEmptyWrapper() true). Objects still bound when
// the isolate's PerIsolateData goes away are deleted then, since the engine runs no weak callbacks
// on disposal. An object that never got bound is owned by whoever made it.
//
// After binding, a function that the wrapper has under kAfterBindHookName (its own or inherited)
// is called once with the wrapper as receiver; what it returns or throws is ignored.
//
// Threading: everything on the isolate's thread.
#ifndef SRC_BINDINGS_WRAPPED_NATIVE_OBJECT_H_
#define SRC_BINDINGS_WRAPPED_NATIVE_OBJECT_H_

#include <v8.h>

#include <concepts>
#include <string_view>

#include "engine/v8/converter.h"
#include "engine/v8/per_isolate_data.h"
#include "engine/v8/wrapper_info.h"
#include "src/bindings/wrapper_binding.h"

namespace brindlex {

// The name of the after-bind hook that a class's script side may define.
inline constexpr std::string_view kAfterBindHookName = "_init";
static_assert(kAfterBindHookName.size() == 5);

// The two prototype methods by which a script destroys a native object before its wrapper dies.
inline constexpr std::string_view kDestroyMethodName = "destroy";
inline constexpr std::string_view kIsDestroyedMethodName = "isDestroyed";

// Thrown by a class constructor called without `new`, and by one of a class that only native code
// may make.
inline constexpr std::string_view kConstructorWithoutNewError =
    "This constructor must be called with new";
inline constexpr std::string_view kNotConstructibleError =
    "Objects of this class cannot be made from script";

class WrappedNativeObject : public WrapperBindable,
                            private v8_helpers::PerIsolateData::DisposeObserver {
 public:
  WrappedNativeObject(const WrappedNativeObject&) = delete;
  WrappedNativeObject& operator=(const WrappedNativeObject&) = delete;
  // Unbinds: clears the wrapper's field and lets go of the wrapper.
  ~WrappedNativeObject() override;

  // The wrapper, or an empty handle before binding and once the wrapper is gone.
  v8::Local<v8::Object> GetWrapper() const;
  // The isolate of the wrapper; null while unbound.
  v8::Isolate* isolate() const { return isolate_; }

  // WrapperBindable (the bind-to-wrapper operation): binds to `wrapper`. Classes that carry an id
  // override it to register themselves first, then call WrappedNativeObject::BindToWrapper().
  void BindToWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) override;

  // Runs `run(isolate, wrapper)` in a handle scope with the wrapper's creation context entered,
  // for a native object that calls into its own wrapper; false, running nothing, without one.
  template <typename Run>
  bool RunWithWrapper(Run&& run) const {
    if (!isolate_)
      return false;
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Object> wrapper = GetWrapper();
    v8::Local<v8::Context> context;
    if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context))
      return false;
    v8::Context::Scope context_scope(context);
    run(isolate_, wrapper);
    return true;
  }

  // The native object of `value` when it is a bound wrapper made from `class_template`; else null.
  static WrappedNativeObject* FromWrapper(v8::Isolate* isolate,
                                          v8::Local<v8::Value> value,
                                          v8::Local<v8::FunctionTemplate> class_template);
  // The same for a class whose template is cached under `info`.
  static WrappedNativeObject* FromWrapper(v8::Isolate* isolate,
                                          v8::Local<v8::Value> value,
                                          const v8_helpers::WrapperInfo* info);

 protected:
  WrappedNativeObject();

  // Binds this object to `wrapper`: stores the pointer in its internal field, holds it weakly and
  // runs the after-bind hook. Binding an object that is already bound is a fatal check. An empty
  // `wrapper` (a constructor called on a receiver that is no object) binds nothing.
  void Bind(v8::Isolate* isolate, v8::Local<v8::Object> wrapper);

  // Empties the wrapper's field, so that later member calls on it see a destroyed object, and
  // holds the wrapper strongly until this object goes, so that it can still emit on it. For an
  // object whose native counterpart went before the object does.
  void ReleaseWrapper();

  // Makes a wrapper from `class_template`'s instance template (the class's constructor callback
  // does not run) and binds this object to it through BindToWrapper(). For objects that native
  // code makes and hands to scripts. Empty when the engine cannot make the object.
  v8::MaybeLocal<v8::Object> CreateWrapper(v8::Isolate* isolate,
                                           v8::Local<v8::FunctionTemplate> class_template);

 private:
  // PerIsolateData::DisposeObserver:
  void OnDisposingIsolate(v8::Isolate* isolate) override;

  static void FirstWeakCallback(const v8::WeakCallbackInfo<WrappedNativeObject>& data);
  static void SecondWeakCallback(const v8::WeakCallbackInfo<WrappedNativeObject>& data);

  void RunAfterBindHook(v8::Local<v8::Object> wrapper);

  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Object> wrapper_;
};

// Adds the class's prototype methods and properties to a new class template.
using ClassTemplateBuilder = void (*)(v8::Isolate* isolate,
                                      v8::Local<v8::FunctionTemplate> class_template);

// The function template of `info`'s class in `isolate`, made on the first call and cached in the
// isolate's PerIsolateData: class name info->type_name, one internal field per instance,
// `constructor` as its call handler for construct calls only (a plain call throws
// kConstructorWithoutNewError; a null `constructor` makes every call throw kNotConstructibleError),
// `parent` as the class it inherits (may be empty; the emitter template of
// event_emitter.h for classes that emit events), then `build` (may be null) adds the members.
// The isolate must carry a PerIsolateData.
v8::Local<v8::FunctionTemplate> GetOrCreateClassTemplate(
    v8::Isolate* isolate,
    const v8_helpers::WrapperInfo* info,
    v8::FunctionCallback constructor,
    ClassTemplateBuilder build,
    v8::Local<v8::FunctionTemplate> parent = v8::Local<v8::FunctionTemplate>());

// Adds kDestroyMethodName and kIsDestroyedMethodName to `class_template`'s prototype template.
// destroy() deletes the native object of a receiver of the class (and is a no-op once it is gone);
// receivers of other classes throw the engine's TypeError, so a script cannot make it delete an
// object of another type. isDestroyed() answers whether the receiver has no live native object
// (IsEmptyWrapper), for any receiver.
void InstallDestroyableMethods(v8::Isolate* isolate,
                               v8::Local<v8::FunctionTemplate> class_template);

// A class of script-visible objects with a cached class template.
template <typename T>
concept WrappedNativeObjectType = std::derived_from<T, WrappedNativeObject> && requires {
  { T::kWrapperInfo } -> std::convertible_to<const v8_helpers::WrapperInfo&>;
};

// True when `value` was made from the template cached under `info` (or one that inherits it) and
// holds no native object any more.
bool IsEmptyInstanceOf(v8::Isolate* isolate,
                       v8::Local<v8::Value> value,
                       const v8_helpers::WrapperInfo* info);

// The native object of `value` when it is a live wrapper of a T (or of a class that inherits T's
// template); else null.
template <WrappedNativeObjectType T>
T* WrappedNativeObjectFromWrapper(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  return static_cast<T*>(WrappedNativeObject::FromWrapper(isolate, value, &T::kWrapperInfo));
}

}  // namespace brindlex

namespace v8_helpers {

// Wrapper lookup for parameters (and receivers) of template methods: a live wrapper of a T
// converts to its native object, anything else fails. Going the other way an object converts to
// its wrapper (null to null; an unbound object fails).
template <brindlex::WrappedNativeObjectType T>
struct Converter<T*> {
  static constexpr std::string_view kExpected = "a native object of the right class";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, T* value) {
    if (!value)
      return v8::Null(isolate);
    return value->GetWrapper();
  }
  // True for a wrapper of the class whose native object is gone: a receiver that reports the
  // destroyed-object error rather than the wrong-receiver one.
  static bool IsEmptyInstance(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    return brindlex::IsEmptyInstanceOf(isolate, value, &T::kWrapperInfo);
  }
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, T** out) {
    T* result = brindlex::WrappedNativeObjectFromWrapper<T>(isolate, value);
    if (!result)
      return false;
    *out = result;
    return true;
  }
};

}  // namespace v8_helpers

#endif  // SRC_BINDINGS_WRAPPED_NATIVE_OBJECT_H_
