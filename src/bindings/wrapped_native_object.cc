#include "src/bindings/wrapped_native_object.h"

#include "engine/base/logging.h"
#include "engine/v8/converter.h"
#include "engine/v8/internal_field.h"
#include "src/bindings/wrapper_helpers.h"

namespace brindlex {
namespace {

constexpr int kNativePointerField = 0;
constexpr int kWrapperFieldCount = 1;

v8_helpers::PerIsolateData* PerIsolateDataOf(v8::Isolate* isolate) {
  v8_helpers::PerIsolateData* data = v8_helpers::PerIsolateData::From(isolate);
  CHECK(data) << "wrapped native objects need the isolate's PerIsolateData ";
  return data;
}

void ThrowTypeError(v8::Isolate* isolate, std::string_view message) {
  isolate->ThrowException(v8::Exception::TypeError(v8_helpers::StringToV8(isolate, message)));
}

// A class constructor that script may not call: objects of the class come from native code.
void ThrowNotConstructible(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ThrowTypeError(info.GetIsolate(), kNotConstructibleError);
}

// The call handler of a constructible class. Only a construct call has a receiver that is a
// fresh instance of the class, with its one field still empty: a plain call would hand the
// class's constructor the global object, or whatever `this` the script chose, to bind to.
void ConstructWrappedObject(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (!info.IsConstructCall())
    return ThrowTypeError(info.GetIsolate(), kConstructorWithoutNewError);
  auto constructor =
      reinterpret_cast<v8::FunctionCallback>(info.Data().As<v8::External>()->Value());
  constructor(info);
}

void DestroyNativeObject(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The signature of the method's template guarantees a receiver of a wrapped class, whose field
  // holds a WrappedNativeObject or nothing.
  v8::Local<v8::Object> receiver = info.This();
  auto* native = static_cast<WrappedNativeObject*>(
      v8_helpers::GetNativePointerFromInternalField(receiver, kNativePointerField));
  if (!native)
    return;
  delete native;
  // The destructor cleared the field already when it was still bound; a native object that lost
  // its wrapper handle some other way must not leave a dangling pointer behind either.
  receiver->SetAlignedPointerInInternalField(kNativePointerField, nullptr);
}

void IsNativeObjectDestroyed(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Value> receiver = info.This();
  const bool destroyed = !receiver->IsObject() || IsEmptyWrapper(receiver.As<v8::Object>());
  info.GetReturnValue().Set(destroyed);
}

}  // namespace

WrappedNativeObject::WrappedNativeObject() = default;

WrappedNativeObject::~WrappedNativeObject() {
  if (wrapper_.IsEmpty())
    return;
  if (v8_helpers::PerIsolateData* data = v8_helpers::PerIsolateData::From(isolate_))
    data->RemoveDisposeObserver(this);
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper = wrapper_.Get(isolate_);
  wrapper->SetAlignedPointerInInternalField(kNativePointerField, nullptr);
  wrapper_.ClearWeak();
  wrapper_.Reset();
  isolate_ = nullptr;
}

v8::Local<v8::Object> WrappedNativeObject::GetWrapper() const {
  if (wrapper_.IsEmpty())
    return {};
  return wrapper_.Get(isolate_);
}

void WrappedNativeObject::BindToWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
  Bind(isolate, wrapper);
}

void WrappedNativeObject::Bind(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
  CHECK(wrapper_.IsEmpty()) << "a native object is bound to a second wrapper ";
  if (wrapper.IsEmpty())
    return;
  // The field would otherwise be out of bounds, or another object's.
  CHECK_EQ(wrapper->InternalFieldCount(), kWrapperFieldCount)
      << "a wrapper must have exactly one internal field ";
  CHECK(!v8_helpers::GetNativePointerFromInternalField(wrapper, kNativePointerField))
      << "the wrapper already holds a native object ";
  isolate_ = isolate;
  wrapper->SetAlignedPointerInInternalField(kNativePointerField, this);
  wrapper_.Reset(isolate, wrapper);
  wrapper_.SetWeak(this, FirstWeakCallback, v8::WeakCallbackType::kParameter);
  PerIsolateDataOf(isolate)->AddDisposeObserver(this);
  RunAfterBindHook(wrapper);
}

void WrappedNativeObject::RunAfterBindHook(v8::Local<v8::Object> wrapper) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  // Whatever the hook does, binding stands: its exceptions stop here.
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> hook;
  if (!wrapper->Get(context, v8_helpers::StringToV8(isolate_, kAfterBindHookName)).ToLocal(&hook) ||
      !hook->IsFunction()) {
    return;
  }
  if (hook.As<v8::Function>()->Call(context, wrapper, 0, nullptr).IsEmpty())
    return;  // The hook threw; the binding stands.
}

void WrappedNativeObject::ReleaseWrapper() {
  if (wrapper_.IsEmpty())
    return;
  v8::HandleScope handle_scope(isolate_);
  wrapper_.Get(isolate_)->SetAlignedPointerInInternalField(kNativePointerField, nullptr);
  wrapper_.ClearWeak();
}

v8::MaybeLocal<v8::Object> WrappedNativeObject::CreateWrapper(
    v8::Isolate* isolate,
    v8::Local<v8::FunctionTemplate> class_template) {
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper;
  if (!class_template->InstanceTemplate()
           ->NewInstance(isolate->GetCurrentContext())
           .ToLocal(&wrapper)) {
    return {};
  }
  BindToWrapper(isolate, wrapper);
  return handle_scope.Escape(wrapper);
}

WrappedNativeObject* WrappedNativeObject::FromWrapper(
    v8::Isolate* isolate,
    v8::Local<v8::Value> value,
    v8::Local<v8::FunctionTemplate> class_template) {
  if (value.IsEmpty() || !value->IsObject() || class_template.IsEmpty())
    return nullptr;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  if (object->InternalFieldCount() != kWrapperFieldCount || !class_template->HasInstance(object))
    return nullptr;
  return static_cast<WrappedNativeObject*>(
      v8_helpers::GetNativePointerFromInternalField(object, kNativePointerField));
}

WrappedNativeObject* WrappedNativeObject::FromWrapper(v8::Isolate* isolate,
                                                      v8::Local<v8::Value> value,
                                                      const v8_helpers::WrapperInfo* info) {
  v8_helpers::PerIsolateData* data = v8_helpers::PerIsolateData::From(isolate);
  if (!data)
    return nullptr;
  return FromWrapper(isolate, value, data->GetFunctionTemplate(info));
}

bool IsEmptyInstanceOf(v8::Isolate* isolate,
                       v8::Local<v8::Value> value,
                       const v8_helpers::WrapperInfo* info) {
  v8_helpers::PerIsolateData* data = v8_helpers::PerIsolateData::From(isolate);
  if (!data || value.IsEmpty() || !value->IsObject())
    return false;
  v8::Local<v8::FunctionTemplate> class_template = data->GetFunctionTemplate(info);
  v8::Local<v8::Object> object = value.As<v8::Object>();
  return !class_template.IsEmpty() && object->InternalFieldCount() == kWrapperFieldCount &&
         class_template->HasInstance(object) && IsEmptyWrapper(object);
}

void WrappedNativeObject::OnDisposingIsolate(v8::Isolate* isolate) {
  delete this;
}

void WrappedNativeObject::FirstWeakCallback(const v8::WeakCallbackInfo<WrappedNativeObject>& data) {
  WrappedNativeObject* native = data.GetParameter();
  native->wrapper_.Reset();
  // From here on the second pass deletes the object; the isolate's disposal must not as well.
  if (v8_helpers::PerIsolateData* isolate_data = v8_helpers::PerIsolateData::From(native->isolate_))
    isolate_data->RemoveDisposeObserver(native);
  data.SetSecondPassCallback(SecondWeakCallback);
}

void WrappedNativeObject::SecondWeakCallback(
    const v8::WeakCallbackInfo<WrappedNativeObject>& data) {
  delete data.GetParameter();
}

v8::Local<v8::FunctionTemplate> GetOrCreateClassTemplate(v8::Isolate* isolate,
                                                         const v8_helpers::WrapperInfo* info,
                                                         v8::FunctionCallback constructor,
                                                         ClassTemplateBuilder build,
                                                         v8::Local<v8::FunctionTemplate> parent) {
  v8_helpers::PerIsolateData* data = PerIsolateDataOf(isolate);
  v8::Local<v8::FunctionTemplate> class_template = data->GetFunctionTemplate(info);
  if (!class_template.IsEmpty())
    return class_template;

  if (constructor) {
    class_template =
        v8::FunctionTemplate::New(isolate, &ConstructWrappedObject,
                                  v8::External::New(isolate, reinterpret_cast<void*>(constructor)));
  } else {
    class_template = v8::FunctionTemplate::New(isolate, &ThrowNotConstructible);
  }
  class_template->SetClassName(v8_helpers::StringToSymbol(isolate, info->type_name));
  class_template->InstanceTemplate()->SetInternalFieldCount(kWrapperFieldCount);
  if (!parent.IsEmpty())
    class_template->Inherit(parent);
  if (build)
    build(isolate, class_template);
  data->SetFunctionTemplate(info, class_template);
  return class_template;
}

void InstallDestroyableMethods(v8::Isolate* isolate,
                               v8::Local<v8::FunctionTemplate> class_template) {
  // destroy() deletes a native object of whatever class the pointer in the receiver's field
  // belongs to, so it must only ever see receivers of this class: the signature makes the engine
  // refuse any other receiver before the callback runs.
  v8::Local<v8::FunctionTemplate> destroy = v8::FunctionTemplate::New(
      isolate, &DestroyNativeObject, v8::Local<v8::Value>(),
      v8::Signature::New(isolate, class_template), 0, v8::ConstructorBehavior::kThrow);
  v8::Local<v8::FunctionTemplate> is_destroyed =
      v8::FunctionTemplate::New(isolate, &IsNativeObjectDestroyed, v8::Local<v8::Value>(),
                                v8::Local<v8::Signature>(), 0, v8::ConstructorBehavior::kThrow);
  v8::Local<v8::ObjectTemplate> prototype = class_template->PrototypeTemplate();
  prototype->Set(v8_helpers::StringToSymbol(isolate, kDestroyMethodName), destroy, v8::None);
  prototype->Set(v8_helpers::StringToSymbol(isolate, kIsDestroyedMethodName), is_destroyed,
                 v8::None);
}

}  // namespace brindlex
