/*
 * Backs the script side's URL objects with the native URL parser. The functions that answer a URL
 * return its href and leave the places of its parts in one Int32Array shared with script, which
 * saves building an object for each call. Script must therefore read the array before its next
 * parse or setPart call, which writes over it. Origins and form-encoded queries pass as plain
 * strings and arrays and leave that array alone.
 */
#include "engine/renderer/url_natives.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/renderer/script_natives.h"
#include "engine/renderer/script_text.h"
#include "engine/url/url.h"

namespace content {

namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// The number of slots in the parts array. Script reads them by position, so their order in
// AnswerUrl() is part of the contract with it.
constexpr int kPartCount = 13;

// Leaves where `url`'s parts lie in the parts array (the functions' data) and answers its href.
void AnswerUrl(const Info& info, const url::Url& url) {
  v8::Isolate* isolate = info.GetIsolate();
  if (!url.is_valid()) {
    // The slots are not touched here: after a null answer they still describe the last valid URL.
    info.GetReturnValue().SetNull();
    return;
  }
  const url::UrlComponents parts = url.Components();
  v8::Local<v8::Int32Array> array = info.Data().As<v8::Int32Array>();
  // Writes straight into the array's memory. The byte offset is added because a typed array may
  // start partway into its buffer.
  auto* slots =
      reinterpret_cast<int32_t*>(static_cast<char*>(array->Buffer()->Data()) + array->ByteOffset());
  // The 0 at index 7 only holds the place of the port, which is filled in after the loop because
  // it is a number and not a position in the href.
  const size_t values[kPartCount] = {
      parts.scheme_end,    parts.username_begin, parts.username_end, parts.password_begin,
      parts.password_end,  parts.host_begin,     parts.host_end,     0,
      parts.path_begin,    parts.path_end,       parts.query_begin,  parts.query_end,
      parts.fragment_begin};
  for (int i = 0; i < kPartCount; ++i)
    slots[i] = static_cast<int32_t>(values[i]);
  slots[7] = parts.port;
  v8::Local<v8::String> href;
  if (Utf8ToScript(isolate, url.href()).ToLocal(&href))
    info.GetReturnValue().Set(href);
}

// parse(input, base): the href of `input` read against `base` (when not undefined), or null.
void Parse(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::string input;
  if (!ScriptToUtf8(isolate, info[0], &input))
    return;
  if (info.Length() < 2 || info[1]->IsUndefined()) {
    AnswerUrl(info, url::Url(input));
    return;
  }
  // Pages resolve many URLs against one base (their document's): the last base is kept parsed.
  thread_local std::string last_base_text;
  // Each thread has its own text and parsed base, so no lock is needed.
  thread_local url::Url last_base;
  std::string base_text;
  if (!ScriptToUtf8(isolate, info[1], &base_text))
    return;
  // Text and parsed base must change together, or a later call would resolve against the wrong
  // one. The text is moved only after it has been parsed. A base that fails to parse is kept too,
  // and so is not parsed again on the next call.
  if (base_text != last_base_text) {
    last_base = url::Url(base_text);
    last_base_text = std::move(base_text);
  }
  // With an invalid base the input is not tried alone, even if it is an absolute URL.
  AnswerUrl(info, last_base.is_valid() ? last_base.Resolve(input) : url::Url());
}

// setPart(href, part, value): the href after the setter of `part` (url::UrlPart's order) ran.
void SetPart(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::string href;
  std::string value;
  // A part that cannot be converted to a number becomes -1.
  const int32_t part = info[1]->Int32Value(isolate->GetCurrentContext()).FromMaybe(-1);
  if (!ScriptToUtf8(isolate, info[0], &href) || !ScriptToUtf8(isolate, info[2], &value))
    return;
  url::Url url(href);
  // Checked before the cast to the enum. A number outside the range changes nothing, and the
  // answer is the href as parsed.
  if (part >= static_cast<int32_t>(url::UrlPart::kProtocol) &&
      part <= static_cast<int32_t>(url::UrlPart::kHash)) {
    url.SetPart(static_cast<url::UrlPart>(part), value);
  }
  AnswerUrl(info, url);
}

// origin(href): the serialised origin a page's URL object shows: a tuple for the special
// schemes and for blob: URLs of them, "null" for every other scheme.
void Origin(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::string href;
  if (!ScriptToUtf8(isolate, info[0], &href))
    return;
  const url::Url url(href);
  bool tuple = url.IsSpecial();
  if (url.SchemeIs(url::kBlobScheme)) {
    const url::Url inner(url.path());
    tuple = inner.IsSpecial() && !inner.SchemeIs("ws") && !inner.SchemeIs("wss") &&
            !inner.SchemeIs("ftp");
  }
  v8::Local<v8::String> origin;
  if (Utf8ToScript(isolate, tuple ? url.GetOrigin().Serialize() : "null").ToLocal(&origin))
    info.GetReturnValue().Set(origin);
}

// parseQuery(text): [name, value, name, value, …].
void ParseQuery(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::string text;
  if (!ScriptToUtf8(isolate, info[0], &text))
    return;
  const auto pairs = url::ParseFormUrlEncoded(text);
  std::vector<v8::Local<v8::Value>> values;
  // Two entries for each pair: three pairs make an array of six.
  values.reserve(pairs.size() * 2);
  for (const auto& [name, value] : pairs) {
    v8::Local<v8::String> script_name;
    v8::Local<v8::String> script_value;
    // If either string cannot be made, the whole answer is dropped, so script never gets half a
    // list.
    if (!Utf8ToScript(isolate, name).ToLocal(&script_name) ||
        !Utf8ToScript(isolate, value).ToLocal(&script_value)) {
      return;
    }
    values.push_back(script_name);
    values.push_back(script_value);
  }
  info.GetReturnValue().Set(v8::Array::New(isolate, values.data(), values.size()));
}

// serializeQuery([name, value, …]): the form-encoded text.
void SerializeQuery(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (!info[0]->IsArray())
    return;
  v8::Local<v8::Array> flat = info[0].As<v8::Array>();
  // Rounds down, so a last name without a value is left out: five items make two pairs, and the
  // loop reads items 0 to 3.
  std::vector<std::pair<std::string, std::string>> pairs(flat->Length() / 2);
  for (uint32_t i = 0; i < pairs.size() * 2; ++i) {
    v8::Local<v8::Value> item;
    // Even items are names and odd ones values: item 3 goes to the second half of pair 1.
    std::string& slot = i % 2 ? pairs[i / 2].second : pairs[i / 2].first;
    if (!flat->Get(context, i).ToLocal(&item) || !ScriptToUtf8(isolate, item, &slot))
      return;
  }
  v8::Local<v8::String> text;
  if (Utf8ToScript(isolate, url::SerializeFormUrlEncoded(pairs)).ToLocal(&text))
    info.GetReturnValue().Set(text);
}

}  // namespace

void AddUrlNatives(v8::Local<v8::Context> context,
                   v8::Local<v8::Object> natives,
                   RenderFrame::NativeLink* /*link*/) {
  v8::Isolate* isolate = context->GetIsolate();
  // Made once for each call, so each context has its own array: 13 slots of 4 bytes, 52 in all.
  v8::Local<v8::Int32Array> parts = v8::Int32Array::New(
      v8::ArrayBuffer::New(isolate, kPartCount * sizeof(int32_t)), 0, kPartCount);
  auto set = [&](const char* name, v8::Local<v8::Value> value) {
    natives->Set(context, v8::String::NewFromUtf8(isolate, name).ToLocalChecked(), value).Check();
  };
  set("parts", parts);
  // Passing the array as the functions' data is what lets AnswerUrl() cast info.Data() without a
  // check. Script sees the same array as `parts`.
  SetNativeFunctions(context, natives,
                     {
                         {"parse", Parse},
                         {"setPart", SetPart},
                         {"origin", Origin},
                         {"parseQuery", ParseQuery},
                         {"serializeQuery", SerializeQuery},
                     },
                     parts);
}

}  // namespace content
