#include "src/api/application_network.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/stub_resolver_config.h"
#include "src/api/application_names.h"
#include "src/bindings/named_value_table.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_promise.h"
#include "src/browser/lifecycle_controller.h"

namespace brindlex {

namespace {

constexpr auto kSecureDnsModeNames = std::to_array<NamedValue<net::SecureDnsMode>>({
    {"automatic", net::SecureDnsMode::kAutomatic},
    {"off", net::SecureDnsMode::kOff},
    {"secure", net::SecureDnsMode::kSecure},
});
static_assert(IsSortedByName(kSecureDnsModeNames));

bool IsReady() {
  LifecycleController* lifecycle = LifecycleControllerGet();
  return lifecycle && lifecycle->is_ready();
}

// The option under `key`: false when it is absent (or its read threw).
bool ReadOption(const ScriptDictionary& options, std::string_view key, v8::Local<v8::Value>* out) {
  return options.Get(key, out);
}

v8::Local<v8::Value> RejectedPromise(v8::Isolate* isolate, std::string_view message) {
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  promise.RejectWithMessage(message);
  return handle;
}

}  // namespace

void ConfigureHostResolver(v8::Isolate* isolate, DictionaryArgument argument) {
  ScriptErrorThrower thrower(isolate);
  if (!IsReady())
    return thrower.ThrowError(kHostResolverBeforeReadyError);
  // TODO: the defaults of the engine's asynchronous-DNS and secure-DNS feature switches, once the
  // network service has them; until then: the system's resolver, no secure DNS.
  net::StubResolverConfig config;
  const ScriptDictionary options(isolate, argument.object);
  v8::Local<v8::Value> value;
  if (ReadOption(options, kBuiltInResolverKey, &value)) {
    if (!value->IsBoolean())
      return thrower.ThrowTypeError(kBuiltInResolverTypeError);
    config.insecure_stub_resolver_enabled = value->IsTrue();
  }
  if (ReadOption(options, kSecureDnsModeKey, &value) &&
      !LookupEnumByName(isolate, value, kSecureDnsModeNames, &config.secure_dns_mode)) {
    return thrower.ThrowTypeError(kSecureDnsModeError);
  }
  if (ReadOption(options, kSecureDnsServersKey, &value)) {
    std::vector<std::string> templates;
    if (!StringListFromValue(isolate, value, &templates) || !value->IsArray())
      return thrower.ThrowTypeError(kSecureDnsServersTypeError);
    std::vector<net::DnsOverHttpsServer> servers;
    for (const std::string& server_template : templates) {
      net::DnsOverHttpsServer server;
      if (!net::ParseDnsOverHttpsServer(server_template, &server))
        return thrower.ThrowTypeError(std::string(kDnsServerTemplateErrorPrefix) + server_template);
      servers.push_back(std::move(server));
    }
    config.dns_over_https_servers = std::move(servers);
  }
  if (ReadOption(options, kAdditionalDnsQueryTypesKey, &value)) {
    if (!value->IsBoolean())
      return thrower.ThrowTypeError(kAdditionalDnsQueryTypesError);
    config.additional_dns_types_enabled = value->IsTrue();
  }
  net::ConfigureStubHostResolver(std::move(config));
}

v8::Local<v8::Value> SetProxy(ApplicationObject* application, v8_helpers::Arguments* arguments) {
  v8::Isolate* isolate = arguments->isolate();
  if (!IsReady())
    return RejectedPromise(isolate, kSetProxyBeforeReadyError);
  // TODO: the system network context manager of the browser process services: the mode
  // (kProxyOptionModeKey, an unknown name rejected with kProxyModeError; kProxyOptionPacScriptKey
  // alone selects the script), kProxyOptionRulesKey and kProxyOptionBypassRulesKey go into the
  // proxy settings, which are stored in the local state before the system network reloads them.
  // This runtime has no system network context yet.
  return RejectedPromise(isolate, kNoSystemNetworkContextError);
}

v8::Local<v8::Value> ResolveProxy(ApplicationObject* application,
                                  v8::Isolate* isolate,
                                  const std::string& url) {
  // TODO: the process-wide proxy lookup queue of the shared URL loader factory, whose reply is the
  // proxy list text for `url`. This runtime has no network context to ask yet, and an answer
  // without one would only be a guess.
  return RejectedPromise(isolate, kNoProxyLookupError);
}

}  // namespace brindlex
