/*
 * Checks DNS-over-HTTPS server templates and holds the process's one resolver configuration. The
 * list parser passes each piece to the single-server parser and gives up at the first bad one. The
 * configuration is replaced whole, and readers get a reference to it rather than a copy.
 */
#include "engine/net/stub_resolver_config.h"

#include <utility>

#include "engine/base/string_split.h"
#include "engine/url/url.h"

namespace net {

namespace {

constexpr std::string_view kDnsVariable = "{?dns}";

StubResolverConfig& CurrentConfig() {
  // Never deleted, so it stays usable while the process exits.
  static StubResolverConfig* config = new StubResolverConfig;
  return *config;
}

}  // namespace

bool ParseDnsOverHttpsServer(std::string_view server_template, DnsOverHttpsServer* server) {
  std::string without_variable(server_template);
  const size_t variable = without_variable.find(kDnsVariable);
  // Only the first "{?dns}" is cut out before the URL is parsed; a second one leaves its braces
  // behind and is refused below.
  if (variable != std::string::npos)
    without_variable.erase(variable, kDnsVariable.size());
  // One variable at most, and only the one the protocol defines.
  if (without_variable.find_first_of("{}") != std::string::npos)
    return false;
  const url::Url parsed(without_variable);
  if (!parsed.is_valid() || !parsed.SchemeIs("https") || parsed.host().empty())
    return false;
  server->server_template = std::string(server_template);
  server->use_post = variable == std::string::npos;
  return true;
}

bool ParseDnsOverHttpsServerList(std::string_view templates,
                                 std::vector<DnsOverHttpsServer>* servers) {
  // Collected apart, so that a failure leaves the caller's list as it was.
  std::vector<DnsOverHttpsServer> parsed;
  for (std::string_view server_template : base::SplitStringPiece(
           templates, " \t\r\n", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    DnsOverHttpsServer server;
    if (!ParseDnsOverHttpsServer(server_template, &server))
      return false;
    parsed.push_back(std::move(server));
  }
  *servers = std::move(parsed);
  return true;
}

const StubResolverConfig& GetStubResolverConfig() {
  return CurrentConfig();
}

void ConfigureStubHostResolver(StubResolverConfig config) {
  CurrentConfig() = std::move(config);
}

}  // namespace net
