/*
 * Carries out the application object's network methods: it reads script options, checks them, and
 * hands the result to the host resolver or to the system network manager. Proxy settings travel
 * from the arguments into a dictionary and on to the manager, whose current configuration later
 * answers proxy lookups. Errors take two forms: the resolver method throws, while the proxy
 * methods mostly reject a promise. The argument reading and the lookup are separate functions that
 * take no manager, so they can serve another owner of proxy settings too.
 */
#include "src/api/application_network.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/values.h"
#include "engine/net/proxy_config.h"
#include "engine/net/stub_resolver_config.h"
#include "engine/url/url.h"
#include "src/api/application_names.h"
#include "src/bindings/named_value_table.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_promise.h"
#include "src/browser/browser_process_services.h"
#include "src/browser/lifecycle_controller.h"
#include "src/browser/process_network_manager.h"

namespace brindlex {

namespace {

// Must stay sorted by name, as the assertion below enforces at compile time: a new mode goes in
// its alphabetical place, not at the end. kSecureDnsModeError lists the same names by hand and has
// to change with the table.
constexpr auto kSecureDnsModeNames = std::to_array<NamedValue<net::SecureDnsMode>>({
    {"automatic", net::SecureDnsMode::kAutomatic},
    {"off", net::SecureDnsMode::kOff},
    {"secure", net::SecureDnsMode::kSecure},
});
static_assert(IsSortedByName(kSecureDnsModeNames));

// The modes a script may name. kProxyModeError spells them out separately, so keep the two in
// step.
constexpr std::array<std::string_view, 5> kProxyModeNames = {
    kProxyModeDirect, kProxyModeAutoDetect, kProxyModePacScript, kProxyModeFixedServers,
    kProxyModeSystem};

// A missing controller counts as not ready, so a very early call gets the ordinary before-ready
// error instead of dereferencing null.
bool IsReady() {
  LifecycleController* lifecycle = LifecycleControllerGet();
  return lifecycle && lifecycle->is_ready();
}

// The option under `key`: false when it is absent (or its read threw).
bool ReadOption(const ScriptDictionary& options, std::string_view key, v8::Local<v8::Value>* out) {
  return options.Get(key, out);
}

// The proxy preference `options` name: false for a mode that is not a known name. Without a
// mode, a PAC script selects pac_script and anything else fixed_servers.
bool ProxySettingsFromOptions(v8::Isolate* isolate,
                              v8::Local<v8::Object> object,
                              base::Value::Dict* settings) {
  const ScriptDictionary options(isolate, object);
  std::string pac_script, rules, bypass_rules;
  // The results of these three reads are ignored on purpose of the defaults: an option that is
  // absent is no error and leaves its text empty.
  options.Get(kProxyOptionPacScriptKey, &pac_script);
  options.Get(kProxyOptionRulesKey, &rules);
  options.Get(kProxyOptionBypassRulesKey, &bypass_rules);
  std::string mode;
  v8::Local<v8::Value> value;
  // A mode of undefined counts as not given, so { mode: undefined } takes the default. A null is
  // not let through here: it goes on to the name check and is refused.
  if (ReadOption(options, kProxyOptionModeKey, &value) && !value->IsUndefined()) {
    if (!options.Get(kProxyOptionModeKey, &mode) ||
        std::find(kProxyModeNames.begin(), kProxyModeNames.end(), mode) == kProxyModeNames.end()) {
      return false;
    }
  } else {
    mode = pac_script.empty() ? kProxyModeFixedServers : kProxyModePacScript;
  }
  settings->Set(kProxyModeKey, mode);
  // Only the keys that belong to the chosen mode are written. With both pacScript and proxyRules
  // given and no mode, the mode becomes pac_script and the rules are dropped without an error. The
  // remaining modes carry the mode key alone.
  if (mode == kProxyModePacScript) {
    settings->Set(kProxyPacUrlKey, pac_script);
    settings->Set(kProxyPacMandatoryKey, false);
  } else if (mode == kProxyModeFixedServers) {
    settings->Set(kProxyServerKey, rules);
    settings->Set(kProxyBypassListKey, bypass_rules);
  }
  return true;
}

}  // namespace

// Lets a caller report a failure in one return statement. The promise comes back already rejected,
// so the script sees the error through await or catch and not as an exception from the call
// itself.
v8::Local<v8::Value> RejectedPromise(v8::Isolate* isolate, std::string_view message) {
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  promise.RejectWithMessage(message);
  return handle;
}

// False has two meanings, told apart by the rejection text: empty means a TypeError is already
// pending, and filled means the caller should reject with it. The caller must therefore pass in an
// empty string.
bool ProxySettingsFromArguments(v8_helpers::Arguments* arguments,
                                base::Value::Dict* settings,
                                std::string* rejection) {
  DictionaryArgument argument;
  // The length is tested first, so PeekNext is reached only when there is an argument. An explicit
  // undefined is treated like no argument.
  const bool has_options = arguments->Length() > 0 && !arguments->PeekNext()->IsUndefined();
  if (has_options && !arguments->GetNext(&argument)) {
    arguments->ThrowError();
    return false;
  }
  if (has_options && !ProxySettingsFromOptions(arguments->isolate(), argument.object, settings)) {
    *rejection = kProxyModeError;
    return false;
  }
  // Writes the mode alone, whereas an empty options object also stores empty server and bypass
  // texts.
  if (!has_options)
    settings->Set(kProxyModeKey, kProxyModeFixedServers);
  return true;
}

// Takes the configuration by value because the system case below replaces it; the caller's own
// stays as it was.
v8::Local<v8::Value> ResolveProxyWith(v8::Isolate* isolate,
                                      net::ProxyConfig config,
                                      const std::string& url) {
  const url::Url parsed(url);
  // A valid URL is not enough, since the lookup is made by host: a data: URL has none and is
  // rejected.
  if (!parsed.is_valid() || parsed.host().empty())
    return RejectedPromise(isolate, kResolveProxyUrlError);
  switch (config.mode()) {
    case net::ProxyConfig::Mode::kSystem:
      // The replacement is not sent through the switch again; whatever it holds goes straight to
      // the PAC-style text below.
      config = net::ProxyConfig::FromEnvironment();
      break;
    case net::ProxyConfig::Mode::kPacScript:
    case net::ProxyConfig::Mode::kAutoDetect:
      // TODO: a PAC script's answer; guessing one would send the caller elsewhere.
      return RejectedPromise(isolate, kResolveProxyScriptError);
    case net::ProxyConfig::Mode::kDirect:
    case net::ProxyConfig::Mode::kFixedServers:
      break;
  }
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  promise.ResolveWith(config.ToPacString(parsed.scheme(), parsed.host(), parsed.EffectivePort()));
  return handle;
}

// Works on a local configuration and applies it only after the last option has passed. With {
// secureDnsMode: "off", enableAdditionalDnsQueryTypes: 1 } the second option throws, so "off" does
// not take effect either. Each call starts from the features again, so an option set by an earlier
// call and left out now is not carried over.
void ConfigureHostResolver(v8::Isolate* isolate, DictionaryArgument argument) {
  ScriptErrorThrower thrower(isolate);
  if (!IsReady())
    return thrower.ThrowError(kHostResolverBeforeReadyError);
  // What the options leave out stays as the engine's DNS features have it.
  net::StubResolverConfig config = StubResolverConfigFromFeatures();
  const ScriptDictionary options(isolate, argument.object);
  v8::Local<v8::Value> value;
  if (ReadOption(options, kBuiltInResolverKey, &value)) {
    // Requires a real boolean: 1 or "true" throws instead of being judged by truthiness.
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
    // Both tests are needed for the promise the error text makes: the elements must read as
    // strings and the value itself must be an array.
    if (!StringListFromValue(isolate, value, &templates) || !value->IsArray())
      return thrower.ThrowTypeError(kSecureDnsServersTypeError);
    std::vector<net::DnsOverHttpsServer> servers;
    // One template that does not parse refuses the whole list, and the error names it.
    for (const std::string& server_template : templates) {
      net::DnsOverHttpsServer server;
      if (!net::ParseDnsOverHttpsServer(server_template, &server))
        return thrower.ThrowTypeError(std::string(kDnsServerTemplateErrorPrefix) + server_template);
      servers.push_back(std::move(server));
    }
    // Replaces the list instead of adding to it, so an empty array leaves no servers.
    config.dns_over_https_servers = std::move(servers);
  }
  if (ReadOption(options, kAdditionalDnsQueryTypesKey, &value)) {
    if (!value->IsBoolean())
      return thrower.ThrowTypeError(kAdditionalDnsQueryTypesError);
    config.additional_dns_types_enabled = value->IsTrue();
  }
  net::ConfigureStubHostResolver(std::move(config));
}

// Readiness is tested before the arguments, so an early call with bad arguments gets the
// before-ready rejection and not a TypeError.
v8::Local<v8::Value> SetProxy(ApplicationObject* application, v8_helpers::Arguments* arguments) {
  v8::Isolate* isolate = arguments->isolate();
  if (!IsReady())
    return RejectedPromise(isolate, kSetProxyBeforeReadyError);
  base::Value::Dict settings;
  std::string rejection;
  if (!ProxySettingsFromArguments(arguments, &settings, &rejection)) {
    // The arguments' TypeError is already thrown: the call answers nothing else.
    if (rejection.empty())
      return v8::Undefined(isolate);
    return RejectedPromise(isolate, rejection);
  }
  ProcessNetworkManager* manager = BrowserProcessServices::SystemNetworkManagerGet();
  if (!manager)
    return RejectedPromise(isolate, kNoSystemNetworkContextError);
  std::string error;
  // The manager has the last word on the settings: when it refuses them, its own explanation
  // follows the common prefix.
  if (!manager->SetProxyPrefs(std::move(settings), &error))
    return RejectedPromise(isolate, std::string(kSetProxyErrorPrefix) + error);
  // Resolves without a value once the manager has accepted the settings.
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  promise.Resolve();
  return handle;
}

// Has no readiness test of its own; a missing manager is what makes an early call reject.
v8::Local<v8::Value> ResolveProxy(ApplicationObject* application,
                                  v8::Isolate* isolate,
                                  const std::string& url) {
  ProcessNetworkManager* manager = BrowserProcessServices::SystemNetworkManagerGet();
  if (!manager)
    return RejectedPromise(isolate, kNoProxyLookupError);
  return ResolveProxyWith(isolate, manager->proxy_config(), url);
}

}  // namespace brindlex
