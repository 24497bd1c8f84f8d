// The network service's configuration of its own (stub) host resolver: whether it is used
// instead of the system's, the secure-DNS mode and DNS-over-HTTPS servers, and whether it asks
// for the additional record types (HTTPS, SVCB). Process-wide: the main process sets it, the
// loaders read it when they resolve.
//
// Threading: UI thread.
#ifndef ENGINE_NET_STUB_RESOLVER_CONFIG_H_
#define ENGINE_NET_STUB_RESOLVER_CONFIG_H_

#include <string>
#include <string_view>
#include <vector>

namespace net {

enum class SecureDnsMode : int {
  kOff = 0,
  // Secure where a server answers, plain DNS otherwise.
  kAutomatic = 1,
  kSecure = 2,
};

// One DNS-over-HTTPS server: an https URL template, either with the "{?dns}" variable (queries
// go as GET) or without any variable (queries go as POST).
struct DnsOverHttpsServer {
  std::string server_template;
  bool use_post = false;

  bool operator==(const DnsOverHttpsServer&) const = default;
};

// False for a template that is not an https URL with a host, or that holds a variable other than
// "{?dns}".
bool ParseDnsOverHttpsServer(std::string_view server_template, DnsOverHttpsServer* server);

// The servers of a text of templates separated by white space, in their order; false (and
// `servers` untouched) when one of them does not parse.
bool ParseDnsOverHttpsServerList(std::string_view templates,
                                 std::vector<DnsOverHttpsServer>* servers);

struct StubResolverConfig {
  bool insecure_stub_resolver_enabled = false;
  SecureDnsMode secure_dns_mode = SecureDnsMode::kOff;
  std::vector<DnsOverHttpsServer> dns_over_https_servers;
  bool additional_dns_types_enabled = true;

  bool operator==(const StubResolverConfig&) const = default;
};

// The network service's current configuration (the defaults above until one is set).
const StubResolverConfig& GetStubResolverConfig();
void ConfigureStubHostResolver(StubResolverConfig config);

}  // namespace net

#endif  // ENGINE_NET_STUB_RESOLVER_CONFIG_H_
