// Wrappable<T>: a native object that scripts see through one wrapper object, and that dies with it.
//
//   class Thing : public v8_helpers::Wrappable<Thing> {
//    public:
//     static constexpr v8_helpers::WrapperInfo kWrapperInfo = {"Thing"};
//    private:
//     void BuildClassTemplate(v8::Isolate*, v8::Local<v8::FunctionTemplate>) override;
//   };
//   v8::Local<v8::Object> wrapper;
//   if ((new Thing)->GetWrapper(isolate).ToLocal(&wrapper)) ...
//
// Layout: the wrapper has exactly one internal field, which holds the native pointer (null once
// the native object is gone). Its class is known from the template it was made from: each class
// has one function template per isolate, cached in PerIsolateData under &T::kWrapperInfo, and a
// value counts as a T only when that template made it.
//
// Ownership: a Wrappable is owned by its wrapper. The wrapper's handle is weak; when the garbage
// collector frees the wrapper, the native object is deleted. A Wrappable that never got a wrapper
// is owned by whoever made it, until GetWrapper() hands it to the engine; if no wrapper can be
// made then, GetWrapper() deletes it. Deleting a wrapped object explicitly is allowed: the
// wrapper's field is cleared and the wrapper stays behind, empty, so that FromV8 answers null.
//
// Threading: everything on the isolate's thread. The isolate must carry a PerIsolateData.
#ifndef ENGINE_V8_WRAPPABLE_H_
#define ENGINE_V8_WRAPPABLE_H_

#include <v8.h>

#include <concepts>
#include <string>

#include "engine/v8/converter.h"
#include "engine/v8/wrapper_info.h"

namespace v8_helpers {

class WrappableBase {
 public:
  WrappableBase(const WrappableBase&) = delete;
  WrappableBase& operator=(const WrappableBase&) = delete;

 protected:
  WrappableBase();
  // Clears the wrapper's internal field and lets go of the wrapper.
  virtual ~WrappableBase();

  // Adds the class's methods and properties to its template (prototype or instance template).
  // Called once per isolate, on the first object of the class that gets a wrapper.
  virtual void BuildClassTemplate(v8::Isolate* isolate,
                                  v8::Local<v8::FunctionTemplate> class_template) {}

  // The wrapper, made on the first call. Empty when none can be made (the object is then deleted)
  // or after the wrapper was collected.
  v8::MaybeLocal<v8::Object> GetWrapperImpl(v8::Isolate* isolate, const WrapperInfo* info);

  // The native object of `value` when `value` is a live wrapper made for `info`'s class.
  static WrappableBase* FromV8Impl(v8::Isolate* isolate,
                                   v8::Local<v8::Value> value,
                                   const WrapperInfo* info);

 private:
  static void FirstWeakCallback(const v8::WeakCallbackInfo<WrappableBase>& data);
  static void SecondWeakCallback(const v8::WeakCallbackInfo<WrappableBase>& data);

  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Object> wrapper_;
  // Set when the collector freed the wrapper: no second wrapper is made for a dying object.
  bool dead_ = false;
};

template <typename T>
class Wrappable : public WrappableBase {
 public:
  v8::MaybeLocal<v8::Object> GetWrapper(v8::Isolate* isolate) {
    return GetWrapperImpl(isolate, &T::kWrapperInfo);
  }

  // Null unless `value` is the live wrapper of a T.
  static T* FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    return static_cast<T*>(FromV8Impl(isolate, value, &T::kWrapperInfo));
  }

 protected:
  Wrappable() = default;
  ~Wrappable() override = default;
};

// The function template of `info`'s class in `isolate`, or empty before the first wrapper of the
// class was made there.
v8::Local<v8::FunctionTemplate> GetWrappableClassTemplate(v8::Isolate* isolate,
                                                          const WrapperInfo* info);

template <typename T>
concept WrappableType = std::derived_from<T, WrappableBase> && requires {
  { T::kWrapperInfo } -> std::convertible_to<const WrapperInfo&>;
};

template <WrappableType T>
struct Converter<T*> {
  static constexpr std::string_view kExpected = "a native object of the right class";
  // Null converts to null.
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, T* value) {
    if (!value)
      return v8::Null(isolate);
    v8::Local<v8::Object> wrapper;
    if (!value->GetWrapper(isolate).ToLocal(&wrapper))
      return {};
    return wrapper;
  }
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, T** out) {
    T* result = T::FromV8(isolate, value);
    if (!result)
      return false;
    *out = result;
    return true;
  }
};

}  // namespace v8_helpers

#endif  // ENGINE_V8_WRAPPABLE_H_
