/*
 * Converts network records between native structures and script values. Towards script, small
 * helpers fill fresh objects key by key, and a store that fails drops that key instead of the
 * whole record; request bodies go through UploadDataToScript, whether they come as upload data or
 * as plain bytes. From script, each reader builds its result aside and writes the destination
 * after the whole input has passed, so a false return leaves the caller's record unchanged.
 * Reading a script object directly can run getters and toString methods, so those steps can fail
 * with an exception pending.
 */
#include "src/bindings/network_record_converter.h"

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/string_util.h"
#include "engine/base/values.h"
#include "engine/v8/converter.h"
#include "src/bindings/script_runtime_buffer.h"
#include "src/bindings/upload_body_reader.h"
#include "src/bindings/value_converter.h"

namespace brindlex {
namespace {

using v8_helpers::StringToV8;

// The largest whole number a script number holds exactly.
constexpr double kMaxExactInteger = 9007199254740992.0;  // 2^53

// An empty value leaves the key out, so a caller may pass on the result of a conversion that gave
// nothing. The keys are names fixed by the native code, unlike the header names that HeaderObject
// stores.
void Set(v8::Isolate* isolate,
         v8::Local<v8::Object> object,
         std::string_view key,
         v8::Local<v8::Value> value) {
  if (value.IsEmpty())
    return;
  // A refused store leaves the key out; the conversion goes on.
  object->Set(isolate->GetCurrentContext(), StringToV8(isolate, key), value).FromMaybe(false);
}

// Header names come from pages and servers: each becomes an own property of the headers object,
// never a call of a setter that the prototype chain may hold ("__proto__" stays a header).
template <typename Headers>
v8::Local<v8::Object> HeaderObject(v8::Isolate* isolate, const Headers& headers) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // A name that occurs twice in `headers` ends up as one property holding the later value.
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  for (const auto& [name, value] : headers) {
    // A refused store leaves the header out; the conversion goes on.
    object->CreateDataProperty(context, StringToV8(isolate, name), StringToV8(isolate, value))
        .FromMaybe(false);
  }
  return object;
}

// Text is made by the script rules for strings: the number 5 gives "5", an object runs its
// toString, and a symbol throws. `out` is written on success alone.
bool ToUtf8(v8::Isolate* isolate, v8::Local<v8::Value> value, std::string* out) {
  v8::Local<v8::String> text;
  if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&text))
    return false;
  // The length is passed on explicitly below, so a zero character inside the text survives: "a\0b"
  // stays three bytes. If the copy stopped at the zero, the header checks in
  // ResponseHeadersFromValue would see just "a" and accept it.
  v8::String::Utf8Value utf8(isolate, text);
  if (!*utf8)
    return false;
  *out = std::string(*utf8, utf8.length());
  return true;
}

// A script runtime buffer where the runtime has one, else a plain byte array.
v8::Local<v8::Value> BytesToScript(v8::Isolate* isolate, const std::vector<uint8_t>& bytes) {
  {
    // An exception from making the buffer is swallowed here, so that it does not stay pending
    // while the plain array below is returned as a success.
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Object> buffer;
    if (ScriptRuntimeMakeBufferCopy(isolate, bytes).ToLocal(&buffer))
      return buffer;
  }
  v8::Local<v8::ArrayBuffer> array_buffer = v8::ArrayBuffer::New(isolate, bytes.size());
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!bytes.empty())
    memcpy(array_buffer->GetBackingStore()->Data(), bytes.data(), bytes.size());
  return v8::Uint8Array::New(array_buffer, 0, bytes.size());
}

// A whole number from 0 to 2^53; `fallback` when absent.
bool ReadRangeNumber(const base::Value::Dict& dict,
                     std::string_view key,
                     uint64_t fallback,
                     uint64_t* out) {
  const base::Value* value = dict.Find(key);
  if (!value) {
    *out = fallback;
    return true;
  }
  // These tests must come before the cast, since casting a double outside the target's range is
  // undefined. Infinity fails the upper bound, 1.5 differs from its floor of 1, and NaN passes
  // both range tests but is refused because it is unequal to itself. -1 is refused too: a range to
  // the end of the file is asked for by leaving the length out.
  std::optional<double> number = value->GetIfDouble();
  if (!number || *number < 0 || *number > kMaxExactInteger || std::floor(*number) != *number)
    return false;
  *out = static_cast<uint64_t>(*number);
  return true;
}

// Adds one element to `upload`, or skips a type it does not handle and still answers true. False
// makes UploadBodyFromValue drop the whole body, including elements added before this one.
bool AppendElement(const base::Value::Dict& dict, net::UploadData& upload) {
  const std::string* type = dict.FindString("type");
  if (!type)
    return false;
  if (*type == kUploadBytesType) {
    const base::Value* bytes = dict.Find("bytes");
    if (!bytes || !bytes->is_blob())
      return false;
    const base::Value::BlobStorage& blob = bytes->GetBlob();
    upload.AppendBytes(std::vector<uint8_t>(blob.begin(), blob.end()));
    return true;
  }
  if (*type == kUploadFileType) {
    const std::string* path = dict.FindString("filePath");
    if (!path)
      return false;
    uint64_t offset = 0;
    uint64_t length = 0;
    // Both numbers are read before anything is appended, so a bad length does not leave a
    // half-described file in `upload`.
    if (!ReadRangeNumber(dict, kUploadOffsetKey, 0, &offset) ||
        !ReadRangeNumber(dict, kUploadLengthKey, net::UploadElement::kToEndOfFile, &length)) {
      return false;
    }
    // 0 is no time; a time beyond the range of times stops at its end.
    base::Time modified;
    // A time that is missing or is not a number counts as 0 and sets no time, whereas a bad offset
    // or length refuses the element.
    const double seconds = dict.FindDouble(kUploadModificationTimeKey).value_or(0);
    if (seconds != 0)
      modified = base::Time::FromSecondsSinceUnixEpoch(seconds);
    // The path ends at its first zero character, as the platform reads it.
    upload.AppendFileRange(base::FilePath(std::string(path->c_str())), offset, length, modified);
    return true;
  }
  // Other types are not for this body.
  return true;
}

// A missing key (undefined) or a name not in `table` keeps the field as it was; false only when
// reading the key threw.
template <typename Value, size_t N>
bool ReadNamedOption(v8::Isolate* isolate,
                     v8::Local<v8::Object> object,
                     std::string_view key,
                     const NamedValueTable<Value, N>& table,
                     Value* field) {
  v8::Local<v8::Value> value;
  // Get() may run a getter of the script's; an empty result means that it threw.
  if (!object->Get(isolate->GetCurrentContext(), StringToV8(isolate, key)).ToLocal(&value))
    return false;
  // The result is dropped on purpose: undefined is not a string and an unknown name is not found,
  // and in both cases `field` is untouched. No normaliser is passed, so "aaaa" does not match
  // "AAAA".
  LookupEnumByName(isolate, value, table, field);
  return true;
}

}  // namespace

v8::Local<v8::Value> NetworkValueToScript(v8::Isolate* isolate,
                                          const net::HttpResponseHeaders* headers) {
  base::Value::Dict dict;
  if (headers) {
    for (const auto& [name, value] : headers->lines()) {
      // Lower-casing joins lines whose names differ in case: "Set-Cookie: a" and "set-cookie: b"
      // become one key "set-cookie" with the list ["a", "b"].
      const std::string key = base::ToLowerASCII(name);
      // The existing list has to be looked for first, because setting the key again would replace
      // the values gathered so far.
      base::Value::List* list = dict.FindList(key);
      if (!list)
        list = &dict.Set(key, base::Value::List())->GetList();
      list->Append(value);
    }
  }
  return NativeValueToScript(isolate, base::Value(std::move(dict)));
}

bool ResponseHeadersFromValue(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              net::HttpResponseHeaders* headers) {
  if (!value->IsObject())
    return false;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Array> names;
  // Keys are converted to strings so that a property such as 1, which the engine keeps as an
  // index, is also listed as text.
  if (!object
           ->GetOwnPropertyNames(context, v8::PropertyFilter::ONLY_ENUMERABLE,
                                 v8::KeyConversionMode::kConvertToString)
           .ToLocal(&names)) {
    return false;
  }
  // Collected first: a refused line leaves the destination as it was.
  std::vector<std::pair<std::string, std::string>> lines;
  for (uint32_t i = 0; i < names->Length(); ++i) {
    v8::Local<v8::Value> name_value;
    v8::Local<v8::Value> property;
    std::string name;
    // The property is read with the original key and not with its UTF-8 copy, so a key whose text
    // changes in the conversion still finds its own value.
    if (!names->Get(context, i).ToLocal(&name_value) || !ToUtf8(isolate, name_value, &name) ||
        !object->Get(context, name_value).ToLocal(&property)) {
      return false;
    }
    std::vector<v8::Local<v8::Value>> values;
    // An array adds one line per element: {"set-cookie": ["a", "b"]} gives two lines, and an empty
    // array gives none. Its elements are gathered before they become text, because ToUtf8 can run
    // script that changes the array.
    if (property->IsArray()) {
      v8::Local<v8::Array> array = property.As<v8::Array>();
      for (uint32_t j = 0; j < array->Length(); ++j) {
        v8::Local<v8::Value> element;
        if (!array->Get(context, j).ToLocal(&element))
          return false;
        values.push_back(element);
      }
    } else {
      values.push_back(property);
    }
    for (v8::Local<v8::Value> line_value : values) {
      std::string text;
      // ToUtf8 has to come first, as it fills the text that the last test examines. A value that
      // is not a string is judged by its text, so 5 passes as "5".
      if (!ToUtf8(isolate, line_value, &text) || !net::IsValidHeaderName(name) ||
          !net::IsValidHeaderValue(text)) {
        return false;
      }
      // The name is copied, not moved, because the next value of the same property needs it again.
      lines.emplace_back(name, std::move(text));
    }
  }
  // Lines are added to `headers` without clearing it first.
  for (const auto& [name, text] : lines)
    headers->AddHeader(name, text);
  return true;
}

v8::Local<v8::Object> RequestHeadersToScript(v8::Isolate* isolate,
                                             const net::HttpRequestHeaders& headers) {
  return HeaderObject(isolate, headers.headers());
}

bool RequestHeadersFromValue(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             net::HttpRequestHeaders* headers) {
  base::Value::Dict dict;
  if (!ScriptToNativeDictionary(isolate, value, &dict))
    return false;
  // Starting from a copy keeps the headers that the script does not mention, and lets a refused
  // header discard the changes made before it.
  net::HttpRequestHeaders result = *headers;
  for (const auto [name, entry] : dict) {
    // A value that is not a string is skipped, not turned into text as ResponseHeadersFromValue
    // does: {"Accept": "x", "Age": 5} sets just Accept.
    if (!entry.is_string())
      continue;
    if (!result.SetHeader(name, entry.GetString()))
      return false;
  }
  *headers = std::move(result);
  return true;
}

v8::Local<v8::Array> UploadDataToScript(v8::Isolate* isolate,
                                        std::shared_ptr<const net::UploadData> upload) {
  // `upload` must not be null here; HeldObjectToScript is the entry that accepts null.
  const std::vector<net::UploadElement>& elements = upload->elements();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(elements.size()));
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  for (size_t i = 0; i < elements.size(); ++i) {
    const net::UploadElement& element = elements[i];
    v8::Local<v8::Object> object = v8::Object::New(isolate);
    switch (element.kind) {
      case net::UploadElement::Kind::kBytes:
        Set(isolate, object, "type", StringToV8(isolate, kUploadBytesType));
        Set(isolate, object, "bytes", BytesToScript(isolate, element.bytes));
        break;
      case net::UploadElement::Kind::kFile: {
        Set(isolate, object, "type", StringToV8(isolate, kUploadFileType));
        // The path is given under two keys, but AppendElement reads it back from "filePath" alone.
        Set(isolate, object, "file", StringToV8(isolate, element.path.value()));
        Set(isolate, object, "filePath", StringToV8(isolate, element.path.value()));
        Set(isolate, object, kUploadOffsetKey,
            v8::Number::New(isolate, static_cast<double>(element.offset)));
        // The native marker for "to the end of the file" becomes -1, which no real length can
        // equal.
        const double length = element.length == net::UploadElement::kToEndOfFile
                                  ? -1.0
                                  : static_cast<double>(element.length);
        Set(isolate, object, kUploadLengthKey, v8::Number::New(isolate, length));
        const double modified = element.expected_modification_time.is_null()
                                    ? 0.0
                                    : element.expected_modification_time.InSecondsFSinceUnixEpoch();
        Set(isolate, object, kUploadModificationTimeKey, v8::Number::New(isolate, modified));
        break;
      }
      case net::UploadElement::Kind::kDataPipe:
        Set(isolate, object, "type", StringToV8(isolate, kUploadDataPipeType));
        // TODO: the pipe holder's script object under "dataPipe", with the sessions module.
        Set(isolate, object, "blobUUID", StringToV8(isolate, element.stream_id));
        break;
      // The reader receives a pointer into the element vector, so it needs `upload` kept alive and
      // its elements left in place for as long as it reads.
      case net::UploadElement::Kind::kChunkedDataPipe: {
        Set(isolate, object, "type", StringToV8(isolate, kUploadChunkedDataPipeType));
        // The wrapper owns the reader from here on (GetWrapper() deletes it when none is made).
        auto* reader = new UploadBodyReader(isolate, upload, &element);
        v8::Local<v8::Object> wrapper;
        // Without a wrapper the object still carries its type but has no body key. The reader is
        // already deleted then and must not be used after this call.
        if (reader->GetWrapper(isolate).ToLocal(&wrapper))
          Set(isolate, object, kUploadBodyKey, wrapper);
        break;
      }
    }
    // The index is the element's position in the upload, so a store that fails leaves a gap and
    // does not shift the later elements.
    array->Set(context, static_cast<uint32_t>(i), object).FromMaybe(false);
  }
  return array;
}

bool UploadBodyFromValue(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         std::unique_ptr<net::UploadData>* upload) {
  // The whole value is made native first, so no script runs while the elements are checked and
  // added.
  base::Value native;
  if (!ScriptToNativeValue(isolate, value, &native) || !native.is_list())
    return false;
  // An empty array, or one holding just skipped types, succeeds with an upload that has no
  // elements. [{type: "rawData", bytes}, {type: "blob"}] gives one element, while a "file" without
  // "filePath" fails the whole body.
  auto result = std::make_unique<net::UploadData>();
  for (const base::Value& element : native.GetList()) {
    if (!element.is_dict() || !AppendElement(element.GetDict(), *result))
      return false;
  }
  *upload = std::move(result);
  return true;
}

v8::Local<v8::Value> HeldObjectToScript(v8::Isolate* isolate,
                                        std::shared_ptr<const net::UploadData> upload) {
  if (!upload)
    return v8::Null(isolate);
  return UploadDataToScript(isolate, std::move(upload));
}

v8::Local<v8::Value> PostDataToScript(v8::Isolate* isolate, std::string_view post_data) {
  if (post_data.empty())
    return HeldObjectToScript(isolate, nullptr);
  auto upload = std::make_shared<net::UploadData>();
  // The bytes are copied, so the upload does not depend on the memory behind `post_data`.
  upload->AppendBytes(std::vector<uint8_t>(post_data.begin(), post_data.end()));
  return HeldObjectToScript(isolate, std::move(upload));
}

v8::Local<v8::Object> ResourceRequestToScript(v8::Isolate* isolate,
                                              const content::ResourceRequest& request) {
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  Set(isolate, object, kRequestMethodKey, StringToV8(isolate, request.method));
  Set(isolate, object, kRequestUrlKey, StringToV8(isolate, request.url.href()));
  Set(isolate, object, "referrer", StringToV8(isolate, request.referrer.href()));
  Set(isolate, object, kRequestHeadersKey, HeaderObject(isolate, request.headers));
  // A chunked body takes precedence over plain bytes. With neither, the key is absent, not null,
  // so scripts can test for its presence.
  if (request.chunked_body)
    Set(isolate, object, kRequestUploadDataKey, UploadDataToScript(isolate, request.chunked_body));
  else if (!request.body.empty())
    Set(isolate, object, kRequestUploadDataKey, PostDataToScript(isolate, request.body));
  return object;
}

v8::Local<v8::Object> RedirectInfoToScript(v8::Isolate* isolate,
                                           const net::RedirectInfo& redirect) {
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  Set(isolate, object, kRedirectStatusCodeKey, v8::Integer::New(isolate, redirect.status_code));
  Set(isolate, object, "newMethod", StringToV8(isolate, redirect.new_method));
  Set(isolate, object, "newUrl", StringToV8(isolate, redirect.new_url.href()));
  Set(isolate, object, kRedirectSiteForCookiesKey,
      StringToV8(isolate, redirect.new_site_for_cookies.href()));
  Set(isolate, object, "newReferrer", StringToV8(isolate, redirect.new_referrer));
  Set(isolate, object, kRedirectSchemeUpgradedKey,
      v8::Boolean::New(isolate, redirect.insecure_scheme_was_upgraded));
  Set(isolate, object, kRedirectSignedExchangeFallbackKey,
      v8::Boolean::New(isolate, redirect.is_signed_exchange_fallback_redirect));
  return object;
}

v8::Local<v8::Object> HttpVersionToScript(v8::Isolate* isolate, net::HttpVersion version) {
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  // The parts are separate numbers, so version 1.1 gives {major: 1, minor: 1}.
  Set(isolate, object, "major", v8::Integer::NewFromUnsigned(isolate, version.major_value()));
  Set(isolate, object, "minor", v8::Integer::NewFromUnsigned(isolate, version.minor_value()));
  return object;
}

v8::Local<v8::Object> IpEndpointToScript(v8::Isolate* isolate, const net::IPEndPoint& endpoint) {
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  Set(isolate, object, "address", StringToV8(isolate, endpoint.ToStringWithoutPort()));
  const net::IPAddress& address = endpoint.address();
  // An address of neither kind still gets a family name, so "family" is a string in all three
  // cases.
  const std::string_view family = address.IsIPv4()   ? kIpv4FamilyName
                                  : address.IsIPv6() ? kIpv6FamilyName
                                                     : kUnspecifiedFamilyName;
  Set(isolate, object, "family", StringToV8(isolate, family));
  return object;
}

bool ResolveHostOptionsFromValue(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 std::unique_ptr<net::ResolveHostParameters>* parameters) {
  // The empty test must come first, because calling a method through an empty handle would
  // dereference null.
  if (value.IsEmpty() || !value->IsObject())
    return false;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  // The record starts from its own defaults, not from what `parameters` held: {source: "dns"}
  // changes the source and resets the rest. The keys are read in the order written below, and the
  // first getter that throws stops the later ones from running.
  auto result = std::make_unique<net::ResolveHostParameters>();
  // A getter that throws ends the reading: its exception stays pending for the calling script.
  if (!ReadNamedOption(isolate, object, "queryType", kDnsQueryTypeNames, &result->dns_query_type) ||
      !ReadNamedOption(isolate, object, kResolveSourceKey, kHostResolverSourceNames,
                       &result->source) ||
      !ReadNamedOption(isolate, object, "cacheUsage", kResolveHostCacheUsageNames,
                       &result->cache_usage) ||
      !ReadNamedOption(isolate, object, "secureDnsPolicy", kSecureDnsPolicyNames,
                       &result->secure_dns_policy)) {
    return false;
  }
  *parameters = std::move(result);
  return true;
}

}  // namespace brindlex
