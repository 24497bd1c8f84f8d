/*
 * Joins the crypto script to the native operations. A call to run turns the script's request
 * object into a plain WebCryptoRequest on the render thread, a worker thread computes the result,
 * and a task posted back to the render thread hands it to the context's completion function under
 * the id the script chose. Keys cross into script only as opaque array buffers that each own a
 * reference to shared, constant key material. The same handles can be flattened to bytes and
 * rebuilt, which is how a structured clone carries a key. The natives and the completion slot are
 * set up before the installer script runs.
 */
#include "engine/renderer/web_crypto.h"

#include <node.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstring>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/renderer/render_thread.h"
#include "engine/renderer/serializable_objects.h"
#include "engine/renderer/web_crypto_operations.h"
#include "engine/renderer/web_crypto_script.h"
#include "engine/renderer/web_interfaces.h"
#include "engine/v8/converter.h"

namespace content {

namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

using v8_helpers::StringToV8;

// Holds only for natives created with the link as their External data, as InstallWebCrypto does
// for its table; setCompletion carries a slot number instead and must not come through here.
RenderFrame::NativeLink* LinkOf(const Info& info) {
  return static_cast<RenderFrame::NativeLink*>(info.Data().As<v8::External>()->Value());
}

// Key handles: array buffers whose memory is a WebCryptoKey, released with the buffer. Only the
// crypto script holds them (in CryptoKey's private fields), so no page script can read or
// change that memory.
v8::Local<v8::ArrayBuffer> MakeKeyHandle(v8::Isolate* isolate, WebCryptoKey key) {
  // What the buffer owns is a heap-allocated shared pointer, not the key itself. The deleter drops
  // that one reference when the backing store goes, so an operation that copied the pointer
  // earlier still has its key.
  auto* held = new WebCryptoKey(std::move(key));
  std::unique_ptr<v8::BackingStore> store = v8::ArrayBuffer::NewBackingStore(
      held, sizeof(WebCryptoKey),
      [](void* data, size_t, void*) { delete static_cast<WebCryptoKey*>(data); }, nullptr);
  // The buffer takes over the store, and with it the duty to run the deleter; nothing here may
  // free the held pointer as well.
  return v8::ArrayBuffer::New(isolate, std::move(store));
}

// Returns a new reference to the key, so a worker can go on using it after the script has dropped
// the handle. Undefined, as read from a request without a key, and other values that are no buffer
// give null, which callers take to mean that no key was given.
WebCryptoKey KeyOfHandle(v8::Local<v8::Value> value) {
  if (!value->IsArrayBuffer())
    return nullptr;
  // The size must match exactly, because the bytes are about to be read as a shared pointer
  // object.
  std::shared_ptr<v8::BackingStore> store = value.As<v8::ArrayBuffer>()->GetBackingStore();
  if (store->ByteLength() != sizeof(WebCryptoKey) || !store->Data())
    return nullptr;
  return *static_cast<const WebCryptoKey*>(store->Data());
}

// The bytes of an array buffer or a view, shared with the script's buffer: the crypto script
// hands over copies of its own, which nothing else writes.
CryptoInput SharedBytes(v8::Local<v8::Value> value) {
  std::shared_ptr<v8::BackingStore> store;
  size_t offset = 0;
  size_t length = 0;
  if (value->IsArrayBufferView()) {
    v8::Local<v8::ArrayBufferView> view = value.As<v8::ArrayBufferView>();
    store = view->Buffer()->GetBackingStore();
    offset = view->ByteOffset();
    length = view->ByteLength();
  } else if (value->IsArrayBuffer()) {
    store = value.As<v8::ArrayBuffer>()->GetBackingStore();
    length = store->ByteLength();
  } else {
    return CryptoInput();
  }
  // The address has to be taken before the store is moved into the result. A view that starts at
  // byte 4 with length 8 gives a pointer 4 bytes in and a size of 8. A buffer without memory keeps
  // a null pointer, since adding an offset to null is not allowed.
  const uint8_t* bytes = static_cast<const uint8_t*>(store->Data());
  return CryptoInput(std::move(store), bytes ? bytes + offset : nullptr, length);
}

// For parameters that the request owns outright. A value that is neither a buffer nor a view, such
// as a member the script left out, comes back as no bytes.
CryptoBytes CopiedBytes(v8::Local<v8::Value> value) {
  return SharedBytes(value).ToBytes();
}

// The copy is skipped for no bytes because both pointers may then be null, which memcpy does not
// permit even for a length of zero.
v8::Local<v8::Uint8Array> ToUint8Array(v8::Isolate* isolate, const CryptoBytes& bytes) {
  v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, bytes.size());
  if (!bytes.empty())
    std::memcpy(buffer->GetBackingStore()->Data(), bytes.data(), bytes.size());
  return v8::Uint8Array::New(buffer, 0, bytes.size());
}

// Reads the members of the crypto script's request object.
class RequestReader {
 public:
  RequestReader(v8::Local<v8::Context> context, v8::Local<v8::Object> object)
      : isolate_(context->GetIsolate()), context_(context), object_(object) {}

  // A lookup that fails reads as undefined, so the typed readers below handle it exactly like a
  // member that was never set.
  v8::Local<v8::Value> Get(const char* name) {
    v8::Local<v8::Value> value;
    if (!object_->Get(context_, StringToV8(isolate_, name)).ToLocal(&value))
      return v8::Undefined(isolate_);
    return value;
  }
  // Leaves the target as it was when the member is no string, so the default of the request's
  // field stands.
  void String(const char* name, std::string* out) {
    v8::Local<v8::Value> value = Get(name);
    if (value->IsString())
      v8_helpers::ConvertFromV8(isolate_, value, out);
  }
  void Bytes(const char* name, CryptoBytes* out) { *out = CopiedBytes(Get(name)); }
  void Number(const char* name, uint32_t* out) {
    v8::Local<v8::Value> value = Get(name);
    if (value->IsNumber())
      *out = value->Uint32Value(context_).FromMaybe(0);
  }
  // Keeps an absent number apart from zero. ECDH needs the difference: with no length it returns
  // the whole shared secret, with a length of 0 it returns no bytes.
  void OptionalNumber(const char* name, std::optional<uint32_t>* out) {
    v8::Local<v8::Value> value = Get(name);
    if (value->IsNumber())
      *out = value->Uint32Value(context_).FromMaybe(0);
  }
  // Collects the key's members as raw bytes, so the script must already have decoded their text. A
  // member that is no buffer is stored as empty bytes rather than left out, and the importers then
  // refuse it by its size.
  void Jwk(const char* name, std::map<std::string, CryptoBytes>* out) {
    v8::Local<v8::Value> value = Get(name);
    v8::Local<v8::Array> names;
    if (!value->IsObject() ||
        !value.As<v8::Object>()->GetOwnPropertyNames(context_).ToLocal(&names)) {
      return;
    }
    for (uint32_t i = 0; i < names->Length(); ++i) {
      v8::Local<v8::Value> key;
      v8::Local<v8::Value> member;
      if (names->Get(context_, i).ToLocal(&key) &&
          value.As<v8::Object>()->Get(context_, key).ToLocal(&member)) {
        std::string member_name;
        if (v8_helpers::ConvertFromV8(isolate_, key, &member_name))
          (*out)[member_name] = CopiedBytes(member);
      }
    }
  }

 private:
  v8::Isolate* const isolate_;
  v8::Local<v8::Context> context_;
  v8::Local<v8::Object> object_;
};

// Pairs each script-side name with a pointer to the request's field, so one loop per type fills
// them. A new plain field needs just a row in its table; data, the keys, length and jwk are read
// separately because they share memory, hold references or may be absent.
WebCryptoRequest ReadRequest(v8::Local<v8::Context> context, v8::Local<v8::Object> object) {
  static constexpr std::pair<const char*, std::string WebCryptoRequest::*> kStrings[] = {
      {"operation", &WebCryptoRequest::operation},
      {"algorithm", &WebCryptoRequest::algorithm},
      {"hash", &WebCryptoRequest::hash},
      {"format", &WebCryptoRequest::format},
      {"namedCurve", &WebCryptoRequest::named_curve},
  };
  static constexpr std::pair<const char*, CryptoBytes WebCryptoRequest::*> kBytes[] = {
      {"signature", &WebCryptoRequest::signature},
      {"iv", &WebCryptoRequest::iv},
      {"additionalData", &WebCryptoRequest::additional_data},
      {"counter", &WebCryptoRequest::counter},
      {"salt", &WebCryptoRequest::salt},
      {"info", &WebCryptoRequest::info},
      {"label", &WebCryptoRequest::label},
      {"publicExponent", &WebCryptoRequest::public_exponent},
  };
  static constexpr std::pair<const char*, uint32_t WebCryptoRequest::*> kNumbers[] = {
      {"tagLength", &WebCryptoRequest::tag_length},
      {"counterLength", &WebCryptoRequest::counter_length},
      {"saltLength", &WebCryptoRequest::salt_length},
      {"iterations", &WebCryptoRequest::iterations},
      {"modulusLength", &WebCryptoRequest::modulus_length},
  };
  RequestReader reader(context, object);
  WebCryptoRequest request;
  for (const auto& [name, member] : kStrings)
    reader.String(name, &(request.*member));
  for (const auto& [name, member] : kBytes)
    reader.Bytes(name, &(request.*member));
  for (const auto& [name, member] : kNumbers)
    reader.Number(name, &(request.*member));
  // The input is read where the script's own copy lies.
  request.data = SharedBytes(reader.Get("data"));
  // Copies the shared pointers, so the request keeps both keys alive by itself for the whole
  // operation.
  request.key = KeyOfHandle(reader.Get("key"));
  request.public_key = KeyOfHandle(reader.Get("publicKey"));
  reader.OptionalNumber("length", &request.length);
  reader.Jwk("jwk", &request.jwk);
  return request;
}

// Needs an entered context, since the arrays and objects are made in the current one. Key handles
// are created here and not on the worker, because the isolate belongs to the render thread.
v8::Local<v8::Value> ResultValue(v8::Isolate* isolate, const WebCryptoResult& result) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  switch (result.kind) {
    case WebCryptoResult::Kind::kBoolean:
      return v8::Boolean::New(isolate, result.boolean);
    case WebCryptoResult::Kind::kKeys: {
      v8::Local<v8::Array> keys = v8::Array::New(isolate);
      // Order carries meaning: a generated pair arrives with the public key at index 0 and the
      // private key at index 1.
      for (uint32_t i = 0; i < result.keys.size(); ++i)
        keys->Set(context, i, MakeKeyHandle(isolate, result.keys[i])).Check();
      return keys;
    }
    case WebCryptoResult::Kind::kJwk: {
      v8::Local<v8::Object> members = v8::Object::New(isolate);
      for (const auto& [name, bytes] : result.jwk)
        members->Set(context, StringToV8(isolate, name), ToUint8Array(isolate, bytes)).Check();
      return members;
    }
    // Bytes are the plain case and fall out of the switch to the shared end. They become an
    // ArrayBuffer, whereas the members of a JSON Web Key become Uint8Arrays.
    case WebCryptoResult::Kind::kBytes:
      break;
  }
  v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, result.bytes.size());
  if (!result.bytes.empty())
    std::memcpy(buffer->GetBackingStore()->Data(), result.bytes.data(), result.bytes.size());
  return buffer;
}

// On the render thread, in a task of its own: hands `result` to the completion function of the
// context that asked, while its document lives.
void Complete(RenderFrame::NativeLink* link, double id, WebCryptoResult result) {
  // A task starts with no script frame below it, so it has to open its own scope before it makes
  // any handle.
  v8::HandleScope handle_scope(RenderThread::Get()->isolate());
  v8::Local<v8::Context> context = LiveContextOf(link);
  // The document may have gone while the worker ran. The result, with any keys in it, is then
  // simply dropped.
  if (context.IsEmpty())
    return;
  // The arguments are the id, then undefined and the value on success, or the error's name and its
  // message on failure. Script can therefore tell the outcomes apart by the second argument alone,
  // even when the value is false.
  CallSlotFunction(context, kWebCryptoCompletionSlot, [&](v8::Isolate* isolate) {
    const bool ok = result.ok();
    return std::vector<v8::Local<v8::Value>>{
        v8::Number::New(isolate, id),
        ok ? v8::Local<v8::Value>(v8::Undefined(isolate))
           : v8::Local<v8::Value>(StringToV8(isolate, result.error_name)),
        ok ? ResultValue(isolate, result)
           : v8::Local<v8::Value>(StringToV8(isolate, result.error_message))};
  });
}

// run(id, request): starts the operation on a worker thread; its result reaches the completion
// function.
void Run(const Info& info) {
  RenderFrame::NativeLink* link = LinkOf(info);
  RenderThread* thread = RenderThread::Get();
  // On these early returns no task is posted, so no completion call follows for this id.
  if (!link->frame || !thread || !info[1]->IsObject())
    return;
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  const double id = info[0]->NumberValue(context).FromMaybe(0);
  // ReadRequest runs here, on the render thread, because script values cannot be read on the
  // worker. What travels is plain data, shared buffers and key references; the link is passed
  // along untouched and is looked at again only in Complete.
  PostToWorkerThread(base::BindOnce(
      [](WebCryptoRequest request, RenderFrame::NativeLink* link, double id,
         std::shared_ptr<base::SingleThreadTaskRunner> reply_runner) {
        WebCryptoResult result = RunWebCryptoOperation(request);
        // Links live as long as the process (RenderThread::NewNativeLink).
        reply_runner->PostTask(FROM_HERE, base::BindOnce(&Complete, link, id, std::move(result)));
      },
      ReadRequest(context, info[1].As<v8::Object>()), link, id, thread->task_runner()));
}

// randomFill(view): fills the integer array `view` in place.
void RandomFill(const Info& info) {
  if (!info[0]->IsArrayBufferView())
    return;
  v8::Local<v8::ArrayBufferView> view = info[0].As<v8::ArrayBufferView>();
  std::shared_ptr<v8::BackingStore> store = view->Buffer()->GetBackingStore();
  // An empty buffer may have no memory. The null pointer then goes on unchanged with a length of
  // 0, which FillRandomBytes accepts.
  uint8_t* bytes = static_cast<uint8_t*>(store->Data());
  // The generator failing leaves the page nothing safe to use: the renderer ends.
  CHECK(FillRandomBytes(bytes ? bytes + view->ByteOffset() : nullptr, view->ByteLength()));
}

// keyFacts(handle): what the key's algorithm object shows of it.
void KeyFacts(const Info& info) {
  // Returns undefined for a value that is no key handle. For a secret key the object still has
  // every member, with the defaults that DescribeWebCryptoKey leaves.
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  WebCryptoKey key = KeyOfHandle(info[0]);
  if (!key)
    return;
  const WebCryptoKeyFacts facts = DescribeWebCryptoKey(*key);
  v8::Local<v8::Object> out = v8::Object::New(isolate);
  out->Set(context, StringToV8(isolate, "private"), v8::Boolean::New(isolate, key->is_private()))
      .Check();
  out->Set(context, StringToV8(isolate, "modulusLength"),
           v8::Integer::NewFromUnsigned(isolate, facts.modulus_length))
      .Check();
  out->Set(context, StringToV8(isolate, "publicExponent"),
           ToUint8Array(isolate, facts.public_exponent))
      .Check();
  out->Set(context, StringToV8(isolate, "namedCurve"), StringToV8(isolate, facts.named_curve))
      .Check();
  info.GetReturnValue().Set(out);
}

}  // namespace

namespace {

// The first byte of a key's material in a clone.
enum class MaterialKind : uint8_t { kSecret = 0, kPrivateKey = 1, kPublicKey = 2 };

}  // namespace

// Appends to `out`, so a caller may already have put its own bytes there; on failure nothing has
// been added, because the kind byte is written only after the encoding succeeded.
bool WriteKeyMaterial(v8::Local<v8::Value> handle, std::string* out) {
  const WebCryptoKey key = KeyOfHandle(handle);
  if (!key)
    return false;
  // Material without an EVP_PKEY is a secret. A 32-byte secret therefore gives 33 bytes: the kind
  // byte 0 and the secret.
  if (!key->key()) {
    out->push_back(static_cast<char>(MaterialKind::kSecret));
    out->append(reinterpret_cast<const char*>(key->secret().data()), key->secret().size());
    return true;
  }
  // Starting from null makes the i2d functions allocate the output themselves, so it must be
  // released below.
  unsigned char* der = nullptr;
  int length = 0;
  if (key->is_private()) {
    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key->key());
    if (!info)
      return false;
    length = i2d_PKCS8_PRIV_KEY_INFO(info, &der);
    PKCS8_PRIV_KEY_INFO_free(info);
  } else {
    length = i2d_PUBKEY(key->key(), &der);
  }
  if (length <= 0)
    return false;
  out->push_back(
      static_cast<char>(key->is_private() ? MaterialKind::kPrivateKey : MaterialKind::kPublicKey));
  out->append(reinterpret_cast<const char*>(der), static_cast<size_t>(length));
  // Wiped before it is freed, as it may hold a private key in the clear.
  OPENSSL_clear_free(der, static_cast<size_t>(length));
  return true;
}

// The inverse of WriteKeyMaterial, with the kind byte choosing the decoder. The result is a fresh
// handle whose material is separate from that of the key that was written.
v8::MaybeLocal<v8::ArrayBuffer> ReadKeyMaterial(v8::Isolate* isolate, std::string_view material) {
  if (material.empty())
    return {};
  const auto kind = static_cast<MaterialKind>(material[0]);
  const auto* bytes = reinterpret_cast<const unsigned char*>(material.data() + 1);
  const long length = static_cast<long>(material.size() - 1);
  // No length is required of a secret: a lone kind byte gives a key with an empty secret.
  if (kind == MaterialKind::kSecret) {
    return MakeKeyHandle(
        isolate, std::make_shared<const WebCryptoKeyMaterial>(CryptoBytes(bytes, bytes + length)));
  }
  EVP_PKEY* key = nullptr;
  if (kind == MaterialKind::kPrivateKey) {
    PKCS8_PRIV_KEY_INFO* info = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &bytes, length);
    if (info) {
      key = EVP_PKCS82PKEY(info);
      PKCS8_PRIV_KEY_INFO_free(info);
    }
  } else if (kind == MaterialKind::kPublicKey) {
    key = d2i_PUBKEY(nullptr, &bytes, length);
  }
  // Reached with null both when decoding failed and when the kind byte is none of the known ones.
  if (!key)
    return {};
  auto held = std::make_shared<const WebCryptoKeyMaterial>(key, kind == MaterialKind::kPrivateKey);
  // The material took a reference of its own, so the one from decoding is given back here.
  EVP_PKEY_free(key);
  return MakeKeyHandle(isolate, std::move(held));
}

void InstallWebCrypto(v8::Local<v8::Context> context,
                      RenderFrame::NativeLink* link,
                      bool secure_context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> natives = v8::Object::New(isolate);
  // One External serves the whole table below, so every native in it sees the same link.
  v8::Local<v8::External> data = v8::External::New(isolate, link);
  const struct {
    const char* name;
    v8::FunctionCallback callback;
  } kNatives[] = {
      {"run", &Run},
      {"randomFill", &RandomFill},
      {"keyFacts", &KeyFacts},
  };
  AddSerializableObjectNatives(context, natives);
  for (const auto& entry : kNatives) {
    natives
        ->Set(context, StringToV8(isolate, entry.name),
              v8::Function::New(context, entry.callback, data).ToLocalChecked())
        .Check();
  }
  // Lets the script register the function that Complete will call. The slot number travels as the
  // function's data, which is what makes the general SetSlotFunction store it in the right place.
  natives
      ->Set(context, StringToV8(isolate, "setCompletion"),
            v8::Function::New(context, &SetSlotFunction,
                              v8::Integer::New(isolate, kWebCryptoCompletionSlot))
                .ToLocalChecked())
      .Check();
  // Comes last, because the script receives the natives object as its argument and may use any
  // member of it at once.
  RunInstallerScript(context, kWebCryptoScript,
                     {natives, v8::Boolean::New(isolate, secure_context)}, "crypto");
}

}  // namespace content
