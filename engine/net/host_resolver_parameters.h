// ResolveHostParameters: how the network service resolves one host name for a caller: which
// record type it asks for, where the answer may come from, whether its cache may answer, and
// whether secure DNS may be used. A new record holds the defaults below.
//
// Threading: any; a plain record.
#ifndef ENGINE_NET_HOST_RESOLVER_PARAMETERS_H_
#define ENGINE_NET_HOST_RESOLVER_PARAMETERS_H_

#include <cstdint>

namespace net {

enum class DnsQueryType : uint8_t {
  // Both address families.
  kUnspecified = 0,
  kA = 1,
  kAAAA = 2,
};

enum class HostResolverSource : int32_t {
  // The resolver picks.
  kAny = 0,
  kSystem = 1,
  kDns = 2,
  kMulticastDns = 3,
  // Only the cache and the hosts file; never the network.
  kLocalOnly = 4,
};

enum class ResolveHostCacheUsage : int32_t {
  kAllowed = 0,
  // Even answers past their lifetime.
  kStaleAllowed = 1,
  kDisallowed = 2,
};

enum class SecureDnsPolicy : int32_t {
  kAllow = 0,
  kDisable = 1,
};

struct ResolveHostParameters {
  DnsQueryType dns_query_type = DnsQueryType::kUnspecified;
  HostResolverSource source = HostResolverSource::kAny;
  ResolveHostCacheUsage cache_usage = ResolveHostCacheUsage::kAllowed;
  SecureDnsPolicy secure_dns_policy = SecureDnsPolicy::kAllow;

  bool operator==(const ResolveHostParameters&) const = default;
};

}  // namespace net

#endif  // ENGINE_NET_HOST_RESOLVER_PARAMETERS_H_
