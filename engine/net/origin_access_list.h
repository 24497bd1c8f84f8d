// OriginAccessList: which other origins the documents of a source origin may reach across the
// cross-origin rules, and which they may not: per source origin, a list of allowed and a list of
// blocked origin patterns. A browser context keeps one, shared by its storage partitions
// (content::BrowserContext::GetSharedCorsOriginAccessList); each network context is made with a
// copy of it as records (CreateCorsOriginAccessPatternsList).
//
//   net::OriginAccessList list;
//   list.SetForOrigin(url::Origin("app", "main", -1),
//                     {{.protocol = "https", .domain = "example.com",
//                       .domain_match_mode = net::CorsDomainMatchMode::kAllowSubdomains}},
//                     {});
//
// An opaque source origin names no documents that could be told apart: nothing is kept for it.
//
// Threading: thread-compatible.
#ifndef ENGINE_NET_ORIGIN_ACCESS_LIST_H_
#define ENGINE_NET_ORIGIN_ACCESS_LIST_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/url/url.h"

namespace net {

enum class CorsDomainMatchMode : int32_t {
  // The domain and every domain under it.
  kAllowSubdomains = 0,
  // The domain alone.
  kDisallowSubdomains = 1,
};

enum class CorsPortMatchMode : int32_t {
  kAllowAnyPort = 0,
  kAllowOnlySpecifiedPort = 1,
};

// One pattern of destination origins.
struct CorsOriginPattern {
  friend bool operator==(const CorsOriginPattern&, const CorsOriginPattern&) = default;

  // A scheme ("https").
  std::string protocol;
  std::string domain;
  // Compared only with kAllowOnlySpecifiedPort.
  uint16_t port = 0;
  CorsDomainMatchMode domain_match_mode = CorsDomainMatchMode::kDisallowSubdomains;
  CorsPortMatchMode port_match_mode = CorsPortMatchMode::kAllowAnyPort;
};

// The patterns of one source origin, as a network context is given them.
struct CorsOriginAccessPatterns {
  CorsOriginAccessPatterns();
  CorsOriginAccessPatterns(const CorsOriginAccessPatterns&);
  CorsOriginAccessPatterns& operator=(const CorsOriginAccessPatterns&);
  ~CorsOriginAccessPatterns();

  url::Origin source_origin;
  std::vector<CorsOriginPattern> allow_patterns;
  std::vector<CorsOriginPattern> block_patterns;
};

class OriginAccessList {
 public:
  OriginAccessList();
  OriginAccessList(const OriginAccessList&);
  OriginAccessList& operator=(const OriginAccessList&);
  ~OriginAccessList();

  // Replaces both lists of `source_origin`; two empty lists forget it.
  void SetForOrigin(const url::Origin& source_origin,
                    std::vector<CorsOriginPattern> allow_patterns,
                    std::vector<CorsOriginPattern> block_patterns);
  void ClearForOrigin(const url::Origin& source_origin);
  void Clear();

  // One record per source origin that has patterns, ordered by the origin's serialisation.
  std::vector<CorsOriginAccessPatterns> CreateCorsOriginAccessPatternsList() const;

 private:
  // By the source origin's serialisation.
  std::map<std::string, CorsOriginAccessPatterns> entries_;
};

}  // namespace net

#endif  // ENGINE_NET_ORIGIN_ACCESS_LIST_H_
