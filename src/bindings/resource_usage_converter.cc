/*
 * Builds a two-level script object from the cache statistics: ResourceUsageToScript makes the
 * outer object and asks StatToScript for one inner object per kind. Both write through the local
 * Set helper, which converts the key and uses the isolate's current context. Script engines list
 * text keys in insertion order, so the order of the Set calls is the order scripts see.
 */
#include "src/bindings/resource_usage_converter.h"

#include <string_view>

#include "engine/v8/converter.h"

namespace brindlex {
namespace {

void Set(v8::Isolate* isolate,
         v8::Local<v8::Object> object,
         std::string_view key,
         v8::Local<v8::Value> value) {
  // A refused store leaves the key out; the others are still set.
  object->Set(isolate->GetCurrentContext(), v8_helpers::StringToV8(isolate, key), value)
      .FromMaybe(false);
}

v8::Local<v8::Object> StatToScript(v8::Isolate* isolate,
                                   const content::WebCacheResourceTypeStat& stat) {
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  Set(isolate, object, "count", v8::Number::New(isolate, stat.count));
  // A Number is a double, so a size beyond 32 bits survives: 5 << 32 arrives as 21474836480.
  Set(isolate, object, "size", v8::Number::New(isolate, static_cast<double>(stat.size)));
  Set(isolate, object, "liveSize", v8::Number::New(isolate, static_cast<double>(stat.live_size)));
  return object;
}

}  // namespace

v8::Local<v8::Object> ResourceUsageToScript(v8::Isolate* isolate,
                                            const content::WebCacheResourceTypeStats& stats) {
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  Set(isolate, object, "images", StatToScript(isolate, stats.images));
  Set(isolate, object, "scripts", StatToScript(isolate, stats.scripts));
  Set(isolate, object, "cssStyleSheets", StatToScript(isolate, stats.css_style_sheets));
  Set(isolate, object, "xslStyleSheets", StatToScript(isolate, stats.xsl_style_sheets));
  Set(isolate, object, "fonts", StatToScript(isolate, stats.fonts));
  Set(isolate, object, "other", StatToScript(isolate, stats.other));
  return object;
}

}  // namespace brindlex
