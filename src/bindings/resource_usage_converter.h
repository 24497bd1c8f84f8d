// A renderer's memory-cache statistics as scripts see them: one object per kind of resource,
// each {count, size, liveSize} (numbers; sizes in bytes, exact up to 2^53), under the keys
// "images", "scripts", "cssStyleSheets", "xslStyleSheets", "fonts" and "other", in that order.
//
// Threading: on the isolate's thread, in a handle scope with a context entered.
#ifndef SRC_BINDINGS_RESOURCE_USAGE_CONVERTER_H_
#define SRC_BINDINGS_RESOURCE_USAGE_CONVERTER_H_

#include <v8.h>

#include "engine/renderer/web_cache_stats.h"

namespace brindlex {

v8::Local<v8::Object> ResourceUsageToScript(v8::Isolate* isolate,
                                            const content::WebCacheResourceTypeStats& stats);

}  // namespace brindlex

#endif  // SRC_BINDINGS_RESOURCE_USAGE_CONVERTER_H_
