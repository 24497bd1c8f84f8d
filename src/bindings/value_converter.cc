/*
 * Converts script values to generic values and back by walking them recursively. On the way in,
 * one reader serves one call: it keeps the containers it is currently inside on a path, which both
 * limits the depth and cuts cycles, and it remembers a termination so that the whole conversion
 * fails. Property reads can run script, so they pass through a helper that catches what the script
 * throws. The public functions assign their destination only once a complete result exists. On the
 * way out, properties are defined rather than assigned, and the finished root is the one handle
 * kept.
 */
#include "src/bindings/value_converter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/base/logging.h"
#include "engine/v8/converter.h"

namespace brindlex {
namespace {

// One conversion from script: remembers the objects on the way down, to cut cycles.
class ScriptValueReader {
 public:
  ScriptValueReader(v8::Isolate* isolate, v8::Local<v8::Context> context)
      : isolate_(isolate), context_(context) {}
  ScriptValueReader(const ScriptValueReader&) = delete;
  ScriptValueReader& operator=(const ScriptValueReader&) = delete;

  // True once script run by a getter was terminated: the conversion has no result then, and the
  // termination goes on to the caller.
  bool terminated() const { return terminated_; }

  // Nothing when `value` has no generic value.
  std::optional<base::Value> Read(v8::Local<v8::Value> value) {
    // The path holds the containers open around this value, so its size is the nesting depth. With
    // 100 open, even a plain number is refused, and the caller decides whether that means null
    // (lists) or no entry (dictionaries).
    if (terminated_ || path_.size() >= static_cast<size_t>(kMaxValueConversionDepth))
      return std::nullopt;
    if (value->IsNull())
      return base::Value();
    if (value->IsBoolean())
      return base::Value(value->IsTrue());
    // Tested before IsNumber(), which is also true for these: 3.0 becomes INTEGER 3, while
    // 2147483648 falls through to DOUBLE.
    if (value->IsInt32())
      return base::Value(value.As<v8::Int32>()->Value());
    if (value->IsNumber()) {
      const double number = value.As<v8::Number>()->Value();
      if (!std::isfinite(number))
        return std::nullopt;
      return base::Value(number);
    }
    if (value->IsString()) {
      std::string text;
      v8_helpers::Converter<std::string>::FromV8(isolate_, value, &text);
      return base::Value(std::move(text));
    }
    // Buffers and views are objects too, so this has to come before the object branch, which would
    // read them as dictionaries.
    if (value->IsArrayBuffer() || value->IsArrayBufferView())
      return ReadBinary(value);
    if (value->IsFunction() || !value->IsObject())
      return std::nullopt;  // undefined, symbols, BigInts, functions

    v8::Local<v8::Object> object = value.As<v8::Object>();
    // Compares object identity against the ancestors only. For o.list = [o] the path is o, then
    // the array, and the inner o is found and becomes null.
    if (std::find(path_.begin(), path_.end(), object) != path_.end())
      return base::Value();
    path_.push_back(object);
    std::optional<base::Value> result =
        value->IsArray() ? ReadList(value.As<v8::Array>()) : ReadDict(object);
    // Leaving the path lets a sibling refer to the same object again: [shared, {again: shared}]
    // yields two full copies. An early return between push and pop would leave a stale entry that
    // cuts later values as cycles.
    path_.pop_back();
    return result;
  }

 private:
  base::Value ReadBinary(v8::Local<v8::Value> value) {
    base::Value::BlobStorage bytes;
    if (value->IsArrayBuffer()) {
      // Holding the shared pointer keeps the memory alive while it is copied.
      std::shared_ptr<v8::BackingStore> store = value.As<v8::ArrayBuffer>()->GetBackingStore();
      const auto* data = static_cast<const uint8_t*>(store->Data());
      bytes.assign(data, data + store->ByteLength());
    } else {
      v8::Local<v8::ArrayBufferView> view = value.As<v8::ArrayBufferView>();
      // CopyContents() fills memory that already exists, so the size comes first. It counts bytes,
      // not elements, and covers just the viewed part of the buffer.
      bytes.resize(view->ByteLength());
      view->CopyContents(bytes.data(), bytes.size());
    }
    return base::Value(std::move(bytes));
  }

  std::optional<base::Value> ReadList(v8::Local<v8::Array> array) {
    // Read once: if an element's getter shortens the array, the lost indexes read as holes, and
    // elements it appends are not visited.
    const uint32_t length = array->Length();
    // Longer arrays are sparse: reading them would walk billions of holes.
    if (length > v8_helpers::kMaxConvertibleArrayLength)
      return std::nullopt;
    base::Value::List list;
    for (uint32_t index = 0; index < length; ++index) {
      // Frees the handles of each element in turn, so a long array does not pile them up. Nothing
      // outlives the scope: the element is a native value, and whatever Read() put on the path is
      // popped by then.
      v8::HandleScope scope(isolate_);
      // A hole reads as null, as JSON.stringify writes it.
      if (!array->HasRealIndexedProperty(context_, index).FromMaybe(false)) {
        list.Append(base::Value());
        continue;
      }
      std::optional<base::Value> element =
          Read(GetOrNull(array, v8::Integer::New(isolate_, index)));
      // Each turn appends exactly one entry, with null for an element without a value, so native
      // indexes match the script's.
      list.Append(element ? std::move(*element) : base::Value());
    }
    return base::Value(std::move(list));
  }

  std::optional<base::Value> ReadDict(v8::Local<v8::Object> object) {
    base::Value::Dict dict;
    v8::Local<v8::Array> keys;
    {
      // Listing keys can run script, as with a Proxy's ownKeys trap. If it throws, the object
      // counts as an empty dictionary; if it was terminated, the flag makes the conversion fail
      // whatever is returned here.
      v8::TryCatch try_catch(isolate_);
      if (!object
               ->GetOwnPropertyNames(
                   context_,
                   static_cast<v8::PropertyFilter>(v8::ONLY_ENUMERABLE | v8::SKIP_SYMBOLS),
                   v8::KeyConversionMode::kConvertToString)
               .ToLocal(&keys)) {
        NoteTermination(&try_catch);
        return base::Value(std::move(dict));
      }
    }
    const uint32_t count = keys->Length();
    // The key list is fixed before any getter runs. A property that an earlier getter deleted
    // normally reads as undefined and is left out.
    for (uint32_t index = 0; index < count; ++index) {
      v8::HandleScope scope(isolate_);
      v8::Local<v8::Value> key;
      std::string key_text;
      // Index keys arrive as strings because of kConvertToString; as numbers they would fail this
      // conversion and be skipped.
      if (!keys->Get(context_, index).ToLocal(&key) ||
          !v8_helpers::Converter<std::string>::FromV8(isolate_, key, &key_text)) {
        continue;
      }
      std::optional<base::Value> property = Read(GetOrNull(object, key));
      if (property)
        dict.Set(key_text, std::move(*property));
    }
    return base::Value(std::move(dict));
  }

  // The property, with null in place of a getter's exception.
  v8::Local<v8::Value> GetOrNull(v8::Local<v8::Object> object, v8::Local<v8::Value> key) {
    // No handle scope is opened here, so the returned handle belongs to the scope of the caller's
    // loop turn.
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Value> property;
    if (!object->Get(context_, key).ToLocal(&property)) {
      NoteTermination(&try_catch);
      return v8::Null(isolate_);
    }
    return property;
  }

  // A caught exception is dropped. A termination outlives the TryCatch by itself (ReThrow()
  // would turn it into a null that scripts can catch); the conversion stops.
  void NoteTermination(v8::TryCatch* try_catch) {
    if (try_catch->HasTerminated())
      terminated_ = true;
  }

  v8::Isolate* const isolate_;
  const v8::Local<v8::Context> context_;
  // Open containers, outermost first. Entries are valid only while the scope they were pushed in
  // is open.
  std::vector<v8::Local<v8::Object>> path_;
  // Goes from false to true once and is not reset, so a reader cannot be reused for a second
  // conversion.
  bool terminated_ = false;
};

// Always answers a usable handle, with null for a string the engine refuses, so nested results can
// go straight into CreateDataProperty(). Handles pile up in the caller's scope.
v8::Local<v8::Value> ToScript(v8::Isolate* isolate,
                              v8::Local<v8::Context> context,
                              const base::Value& value) {
  switch (value.type()) {
    case base::Value::Type::NONE:
      return v8::Null(isolate);
    case base::Value::Type::BOOLEAN:
      return v8::Boolean::New(isolate, value.GetBool());
    case base::Value::Type::INTEGER:
      return v8::Integer::New(isolate, value.GetInt());
    case base::Value::Type::DOUBLE:
      return v8::Number::New(isolate, value.GetDouble());
    case base::Value::Type::STRING: {
      v8::Local<v8::Value> text = v8_helpers::StringToV8(isolate, value.GetString());
      if (text.IsEmpty())
        return v8::Null(isolate);
      return text;
    }
    case base::Value::Type::BINARY: {
      const base::Value::BlobStorage& bytes = value.GetBlob();
      v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, bytes.size());
      // An empty blob may have a null data pointer, which memcpy must not be given even for zero
      // bytes.
      if (!bytes.empty())
        std::memcpy(buffer->GetBackingStore()->Data(), bytes.data(), bytes.size());
      return buffer;
    }
    case base::Value::Type::DICT: {
      v8::Local<v8::Object> object = v8::Object::New(isolate);
      for (const auto [key, item] : value.GetDict()) {
        v8::Local<v8::String> name = v8_helpers::StringToV8(isolate, key);
        // Unlike a value, a key has no substitute, so the entry is dropped with it.
        if (name.IsEmpty())
          continue;
        // A failed definition leaves the property out.
        std::ignore = object->CreateDataProperty(context, name, ToScript(isolate, context, item));
      }
      return object;
    }
    case base::Value::Type::LIST: {
      const base::Value::List& list = value.GetList();
      v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(list.size()));
      for (size_t index = 0; index < list.size(); ++index) {
        // Defining the element keeps setters on Array.prototype from running. A failed definition
        // leaves a hole at that index, and the length stays that of the list.
        std::ignore = array->CreateDataProperty(context, static_cast<uint32_t>(index),
                                                ToScript(isolate, context, list[index]));
      }
      return array;
    }
  }
  NOTREACHED();
  return v8::Null(isolate);
}

}  // namespace

bool ScriptToNativeValue(v8::Isolate* isolate, v8::Local<v8::Value> value, base::Value* out) {
  if (value.IsEmpty())
    return false;
  ScriptValueReader reader(isolate, isolate->GetCurrentContext());
  std::optional<base::Value> result = reader.Read(value);
  // Both tests are needed: a getter terminated inside a nested object still leaves a partly filled
  // result behind, and only the flag tells that it is not complete.
  if (!result || reader.terminated())
    return false;
  *out = std::move(*result);
  return true;
}

// Converts into a local first, so a list or a string is turned down without touching the
// destination. The value is converted in full before its type is known, so getters in a rejected
// array have already run.
bool ScriptToNativeDictionary(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              base::Value::Dict* out) {
  base::Value result;
  if (!ScriptToNativeValue(isolate, value, &result) || !result.is_dict())
    return false;
  *out = std::move(result).TakeDict();
  return true;
}

v8::Local<v8::Value> NativeValueToScript(v8::Isolate* isolate, const base::Value& value) {
  // Releases the handles made for nested values and passes only the root to the caller's scope,
  // which keeps the rest reachable.
  v8::EscapableHandleScope scope(isolate);
  return scope.Escape(ToScript(isolate, isolate->GetCurrentContext(), value));
}

}  // namespace brindlex
