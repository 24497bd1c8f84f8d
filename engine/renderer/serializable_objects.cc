/*
 * Keeps, for each context, the script hooks that turn an object of the engine into plain data and
 * back, and runs them around a structured clone. Writing calls the describe hook at once and
 * appends the tag and three counted runs of bytes to the outer stream. Reading takes two passes:
 * ReadSerializableObject() makes a bare object and queues its bytes, and
 * ReviveSerializableObjects() calls the revive hooks once the outer read is over. The hooks sit in
 * a private property of the global, so a kind has to be registered in the reading context before
 * the second pass.
 */
#include "engine/renderer/serializable_objects.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/renderer/web_crypto.h"

namespace content {

namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// The engine's serializable objects have two internal fields, the first pointing here: a port
// (one field) or another embedder's object is never taken for one.
alignas(8) const char kMarker = 0;
constexpr int kFieldCount = 2;

v8::Local<v8::String> Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}
// The key of the kind's name on an object of the engine. ForApi() looks it up by name in the
// isolate, so repeated calls answer the same key, and script cannot see private properties.
v8::Local<v8::Private> KindKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, Text(isolate, "content::SerializableKind"));
}
// The key of the hook table on a context's global; KindKey, one letter shorter, goes on the
// objects.
v8::Local<v8::Private> KindsKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, Text(isolate, "content::SerializableKinds"));
}
v8::Local<v8::Private> ClassKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, Text(isolate, "content::SerializableClass"));
}

void ThrowError(v8::Isolate* isolate, std::string_view message) {
  isolate->ThrowException(v8::Exception::Error(Text(isolate, message)));
}

// The context's table of kinds (kind name to [describe, revive]), made on first use.
v8::Local<v8::Object> KindsOf(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> kinds;
  if (context->Global()->GetPrivate(context, KindsKey(isolate)).ToLocal(&kinds) &&
      kinds->IsObject()) {
    return kinds.As<v8::Object>();
  }
  // With no prototype, a kind such as "toString" finds nothing inherited.
  v8::Local<v8::Object> table = v8::Object::New(isolate, v8::Null(isolate), nullptr, nullptr, 0);
  context->Global()->SetPrivate(context, KindsKey(isolate), table).Check();
  return table;
}

// Hook `index` of `kind`: 0 is describe and 1 is revive, as RegisterSerializable() stores them.
// Empty for a kind not registered in `context`, whose lookup gives undefined and so no array.
v8::MaybeLocal<v8::Function> HookOf(v8::Local<v8::Context> context,
                                    v8::Local<v8::Value> kind,
                                    uint32_t index) {
  v8::Local<v8::Value> hooks;
  v8::Local<v8::Value> hook;
  if (!kind->IsString() || !KindsOf(context)->Get(context, kind).ToLocal(&hooks) ||
      !hooks->IsArray() || !hooks.As<v8::Array>()->Get(context, index).ToLocal(&hook) ||
      !hook->IsFunction()) {
    return {};
  }
  return hook.As<v8::Function>();
}

bool IsSerializableObject(v8::Local<v8::Object> object) {
  // The count comes first, since an object may have no field 0 to read.
  return object->InternalFieldCount() == kFieldCount &&
         object->GetAlignedPointerFromInternalField(0) == &kMarker;
}

// An object of the engine of `kind`, in `context`; made without running script.
v8::MaybeLocal<v8::Object> NewBareObject(v8::Local<v8::Context> context,
                                         v8::Local<v8::String> kind) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> maker;
  if (!context->Global()->GetPrivate(context, ClassKey(isolate)).ToLocal(&maker) ||
      !maker->IsFunction()) {
    // One function per context, kept on its global. It has no callback, so making an instance runs
    // no script.
    v8::Local<v8::FunctionTemplate> shape = v8::FunctionTemplate::New(isolate);
    shape->InstanceTemplate()->SetInternalFieldCount(kFieldCount);
    maker = shape->GetFunction(context).ToLocalChecked();
    context->Global()->SetPrivate(context, ClassKey(isolate), maker).Check();
  }
  v8::Local<v8::Object> object;
  if (!maker.As<v8::Function>()->NewInstance(context).ToLocal(&object))
    return {};
  object->SetAlignedPointerInInternalField(0, const_cast<char*>(&kMarker));
  object->SetAlignedPointerInInternalField(1, nullptr);
  // Copies carry their kind as well, so they can be cloned in turn.
  if (object->SetPrivate(context, KindKey(isolate), kind).IsNothing())
    return {};
  return object;
}

// newSerializableObject(kind, prototype).
void NewSerializableObject(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (!info[0]->IsString() || !info[1]->IsObject())
    return ThrowError(isolate, "newSerializableObject(kind, prototype)");
  v8::Local<v8::Object> object;
  if (!NewBareObject(context, info[0].As<v8::String>()).ToLocal(&object) ||
      object->SetPrototype(context, info[1]).IsNothing()) {
    return;
  }
  info.GetReturnValue().Set(object);
}

// registerSerializable(kind, describe, revive).
void RegisterSerializable(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (!info[0]->IsString() || !info[1]->IsFunction() || !info[2]->IsFunction())
    return ThrowError(isolate, "registerSerializable(kind, describe, revive)");
  v8::Local<v8::Value> hooks[] = {info[1], info[2]};
  // A second registration of a kind replaces the first.
  KindsOf(context)->Set(context, info[0], v8::Array::New(isolate, hooks, 2)).Check();
}

// The length goes first as a varint: a run of four bytes is written as 4 and then the bytes, and
// an empty run is a lone 0.
void WriteBytes(v8::ValueSerializer* serializer, std::string_view bytes) {
  serializer->WriteUint32(static_cast<uint32_t>(bytes.size()));
  serializer->WriteRawBytes(bytes.data(), bytes.size());
}

// `out` is a view into the deserializer's input, not a copy, and lasts no longer than that input.
// A length beyond the remaining bytes fails.
bool ReadBytes(v8::ValueDeserializer* deserializer, std::string_view* out) {
  uint32_t size = 0;
  const void* data = nullptr;
  if (!deserializer->ReadUint32(&size) || !deserializer->ReadRawBytes(size, &data))
    return false;
  *out = std::string_view(static_cast<const char*>(data), size);
  return true;
}

// The description in the serialiser's own format (its nested objects of the engine are refused).
bool SerializeDescription(v8::Isolate* isolate, v8::Local<v8::Value> value, std::string* out) {
  v8::ValueSerializer serializer(isolate);
  // A header of its own makes these bytes a complete message, which DeserializeDescription() can
  // read apart from the outer one.
  serializer.WriteHeader();
  if (!serializer.WriteValue(isolate->GetCurrentContext(), value).FromMaybe(false))
    return false;
  std::pair<uint8_t*, size_t> buffer = serializer.Release();
  out->assign(reinterpret_cast<const char*>(buffer.first), buffer.second);
  // Release() hands over the buffer, which came from realloc() because this serializer has no
  // delegate.
  std::free(buffer.first);
  return true;
}

v8::MaybeLocal<v8::Value> DeserializeDescription(v8::Isolate* isolate, std::string_view bytes) {
  v8::ValueDeserializer deserializer(isolate, reinterpret_cast<const uint8_t*>(bytes.data()),
                                     bytes.size());
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (!deserializer.ReadHeader(context).FromMaybe(false))
    return {};
  return deserializer.ReadValue(context);
}

}  // namespace

// The functions belong to `context` and their callbacks work in the current context, so a kind is
// registered in the context whose natives were called.
void AddSerializableObjectNatives(v8::Local<v8::Context> context, v8::Local<v8::Object> natives) {
  v8::Isolate* isolate = context->GetIsolate();
  natives
      ->Set(context, Text(isolate, "newSerializableObject"),
            v8::Function::New(context, &NewSerializableObject).ToLocalChecked())
      .Check();
  natives
      ->Set(context, Text(isolate, "registerSerializable"),
            v8::Function::New(context, &RegisterSerializable).ToLocalChecked())
      .Check();
}

v8::Maybe<bool> WriteSerializableObject(v8::Isolate* isolate,
                                        v8::ValueSerializer* serializer,
                                        v8::Local<v8::Object> object) {
  if (!IsSerializableObject(object))
    return v8::Just(false);
  // The hooks are those of the context the object was made in, which may differ from the current
  // one. Entering it also makes SerializeDescription() work there.
  v8::Local<v8::Context> context = object->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> kind;
  v8::Local<v8::Function> describe;
  v8::Local<v8::Value> argument = object;
  v8::Local<v8::Value> description;
  if (!object->GetPrivate(context, KindKey(isolate)).ToLocal(&kind) ||
      !HookOf(context, kind, 0).ToLocal(&describe)) {
    ThrowError(isolate, "The object cannot be cloned.");
    return v8::Nothing<bool>();
  }
  if (!describe->Call(context, v8::Undefined(isolate), 1, &argument).ToLocal(&description))
    return v8::Nothing<bool>();
  v8::Local<v8::Value> value;
  v8::Local<v8::Value> handle;
  // An array of one element leaves the handle undefined, which means no key.
  if (!description->IsArray() || !description.As<v8::Array>()->Get(context, 0).ToLocal(&value) ||
      !description.As<v8::Array>()->Get(context, 1).ToLocal(&handle)) {
    ThrowError(isolate, "The object cannot be cloned.");
    return v8::Nothing<bool>();
  }
  std::string kind_text;
  std::string value_bytes;
  std::string material;
  v8::String::Utf8Value kind_utf8(isolate, kind);
  kind_text.assign(*kind_utf8, kind_utf8.length());
  if (!SerializeDescription(isolate, value, &value_bytes))
    return v8::Nothing<bool>();
  // Without a handle `material` stays empty, and the reader takes that as no key.
  if (!handle->IsUndefined() && !WriteKeyMaterial(handle, &material)) {
    ThrowError(isolate, "The key cannot be cloned.");
    return v8::Nothing<bool>();
  }
  // Nothing goes to the outer stream until the steps that can refuse the object are done, so a
  // refusal leaves no half-written record.
  serializer->WriteRawBytes(&kSerializableObjectTag, sizeof(kSerializableObjectTag));
  WriteBytes(serializer, kind_text);
  WriteBytes(serializer, value_bytes);
  WriteBytes(serializer, material);
  return v8::Just(true);
}

v8::MaybeLocal<v8::Object> ReadSerializableObject(v8::Isolate* isolate,
                                                  v8::ValueDeserializer* deserializer,
                                                  SerializableRevivals* revivals) {
  std::string_view kind;
  std::string_view description;
  std::string_view material;
  if (!ReadBytes(deserializer, &kind) || !ReadBytes(deserializer, &description) ||
      !ReadBytes(deserializer, &material)) {
    return {};
  }
  v8::Local<v8::Object> object;
  if (!NewBareObject(isolate->GetCurrentContext(), Text(isolate, kind)).ToLocal(&object))
    return {};
  // The views point into the message, so the strings are copied; the Global keeps the object
  // beyond the handle scope of the read.
  revivals->push_back({v8::Global<v8::Object>(isolate, object), std::string(kind),
                       std::string(description), std::string(material)});
  // The reader puts this same object into the value, so the revive hook has to fill it in place;
  // what the hook returns is ignored.
  return object;
}

// Goes through the objects in the order they were read and stops at the first failure, with the
// earlier ones revived and the later ones still bare. An exception from a hook or a description is
// left for the caller to catch.
bool ReviveSerializableObjects(v8::Isolate* isolate, SerializableRevivals& revivals) {
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  for (SerializableRevival& revival : revivals) {
    v8::Local<v8::Function> revive;
    // The description's slot is empty here and has to be filled before the call.
    v8::Local<v8::Value> arguments[3] = {revival.object.Get(isolate), v8::Local<v8::Value>(),
                                         v8::Undefined(isolate)};
    if (!HookOf(context, Text(isolate, revival.kind), 1).ToLocal(&revive) ||
        !DeserializeDescription(isolate, revival.description).ToLocal(&arguments[1])) {
      return false;
    }
    if (!revival.material.empty()) {
      v8::Local<v8::ArrayBuffer> handle;
      if (!ReadKeyMaterial(isolate, revival.material).ToLocal(&handle))
        return false;
      arguments[2] = handle;
    }
    if (revive->Call(context, v8::Undefined(isolate), 3, arguments).IsEmpty())
      return false;
  }
  return true;
}

}  // namespace content
