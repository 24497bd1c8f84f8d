// WebCacheResourceTypeStats: what a renderer's memory cache holds, per kind of resource: how many
// entries, the bytes they take, and the bytes of those that a live document still uses.
//
// Threading: a plain record.
#ifndef ENGINE_RENDERER_WEB_CACHE_STATS_H_
#define ENGINE_RENDERER_WEB_CACHE_STATS_H_

#include <cstdint>

namespace content {

struct WebCacheResourceTypeStat {
  int32_t count = 0;
  uint64_t size = 0;
  uint64_t live_size = 0;
};

// In the engine's order.
struct WebCacheResourceTypeStats {
  WebCacheResourceTypeStat images;
  WebCacheResourceTypeStat css_style_sheets;
  WebCacheResourceTypeStat scripts;
  WebCacheResourceTypeStat xsl_style_sheets;
  WebCacheResourceTypeStat fonts;
  WebCacheResourceTypeStat other;
};

}  // namespace content

#endif  // ENGINE_RENDERER_WEB_CACHE_STATS_H_
