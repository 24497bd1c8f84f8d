// URLs from script strings, and back.
//
//   Url url;                                             // the platform's parsed URL type
//   if (!UrlFromValue(isolate, value, &url))
//     return args->ThrowTypeError(...);                 // not a string
//   if (!url.is_valid()) ...                            // a string that does not parse
//
// A script string always converts: its UTF-8 text goes through the URL type's parsing
// constructor, and a text that does not parse gives an invalid URL, which the caller tests where
// it matters. Anything but a string fails and leaves the destination as it was.
//
// The URL type is the platform's parsed URL: anything that parses from text, says whether it is
// valid and gives back its canonical text (ParsedUrl below). The converters are written against
// that shape so that they take the platform's type as it is.
//
// Threading: on the isolate's thread, in a handle scope with a context entered.
#ifndef SRC_BINDINGS_URL_CONVERTER_H_
#define SRC_BINDINGS_URL_CONVERTER_H_

#include <v8.h>

#include <concepts>
#include <string>
#include <string_view>
#include <utility>

#include "engine/v8/converter.h"

namespace brindlex {

template <typename Url>
concept ParsedUrl = std::constructible_from<Url, std::string_view> && std::movable<Url> &&
    requires(const Url& url) {
  { url.is_valid() } -> std::convertible_to<bool>;
  { url.href() } -> std::convertible_to<std::string_view>;
};

template <ParsedUrl Url>
bool UrlFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, Url* out) {
  std::string text;
  if (!v8_helpers::ConvertFromV8(isolate, value, &text))
    return false;
  *out = Url(std::string_view(text));
  return true;
}

// The URL's text as a script string; an empty handle when it is longer than the engine allows.
template <ParsedUrl Url>
v8::Local<v8::Value> UrlToValue(v8::Isolate* isolate, const Url& url) {
  return v8_helpers::StringToV8(isolate, std::string_view(url.href()));
}

}  // namespace brindlex

#endif  // SRC_BINDINGS_URL_CONVERTER_H_
