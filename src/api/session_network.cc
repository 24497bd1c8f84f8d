#include "src/api/session_network.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/base/thread.h"
#include "engine/base/thread_pool.h"
#include "engine/base/values.h"
#include "engine/content/network_url_loader_factory.h"
#include "engine/content/url_loader_factory.h"
#include "engine/net/ip_endpoint.h"
#include "engine/net/net_errors.h"
#include "engine/net/proxy_config.h"
#include "src/api/application_network.h"
#include "src/api/session_names.h"
#include "src/bindings/isolate_scopes.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_promise.h"
#include "src/browser/process_network_manager.h"
#include "src/browser/session_context.h"

namespace brindlex {
namespace {

content::NetworkURLLoaderFactory* NetworkContextOf(SessionContext* session) {
  content::URLLoaderFactoryChain* chain = content::GetURLLoaderFactoryChain(session);
  return chain ? chain->network_context() : nullptr;
}

// One address of a resolved host.
struct ResolvedAddress {
  std::string address;
  bool ipv6 = false;
};

// The host's addresses, in the resolver's order without repeats; empty when it has none.
// Blocks.
std::vector<ResolvedAddress> ResolveAddresses(const std::string& host) {
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::vector<ResolvedAddress> addresses;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
    return addresses;
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    char text[NI_MAXHOST];
    if (getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof(text), nullptr, 0,
                    NI_NUMERICHOST) != 0) {
      continue;
    }
    ResolvedAddress address{text, entry->ai_family == AF_INET6};
    const bool seen = std::any_of(addresses.begin(), addresses.end(), [&](const auto& other) {
      return other.address == address.address;
    });
    if (!seen)
      addresses.push_back(std::move(address));
  }
  freeaddrinfo(found);
  return addresses;
}

// Whether `host` may be asked of the resolver: a name or an address, nothing that would make the
// lookup something else (a NUL would cut it short, a space or a slash is no host).
bool IsResolvableHost(const std::string& host) {
  if (host.empty() || host.size() > 253)
    return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == ':';
  });
}

void SettleResolvedHost(ScriptPromise promise, std::vector<ResolvedAddress> addresses) {
  if (promise.IsEmpty())
    return;
  ScopedIsolateLock lock(promise.isolate());
  v8::Isolate* isolate = promise.isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(promise.GetContext());
  if (addresses.empty()) {
    promise.RejectWithMessage(net::ErrorToString(net::ERR_NAME_NOT_RESOLVED));
    return;
  }
  v8::Local<v8::Context> context = promise.GetContext();
  v8::Local<v8::Array> endpoints = v8::Array::New(isolate);
  for (uint32_t index = 0; index < addresses.size(); ++index) {
    ScriptDictionary endpoint = ScriptDictionary::CreateEmpty(isolate);
    endpoint.Set(kResolvedAddressKey, addresses[index].address);
    endpoint.Set(kResolvedFamilyKey,
                 addresses[index].ipv6 ? kResolvedFamilyIpv6 : kResolvedFamilyIpv4);
    endpoints->CreateDataProperty(context, index, endpoint.GetHandle()).Check();
  }
  ScriptDictionary result = ScriptDictionary::CreateEmpty(isolate);
  result.Set(kResolvedEndpointsKey, endpoints.As<v8::Value>());
  promise.Resolve(result.GetHandle());
}

// Where the host names of a process without a worker pool (a utility process) resolve: one thread
// of their own, made on first use and kept for the process's life. The promises wait here, on the
// main thread, by number: only numbers and addresses cross to the thread and back, so that no
// promise is ever let go of off its thread, even when the answer comes too late to be delivered.
class HostResolverThread {
 public:
  static HostResolverThread& Get() {
    static HostResolverThread* const resolver = new HostResolverThread;
    return *resolver;
  }

  void Resolve(const std::string& host, ScriptPromise promise) {
    const uint64_t number = ++last_number_;
    waiting_.emplace(number, std::move(promise));
    thread_.task_runner()->PostTask(
        FROM_HERE, base::BindOnce(
                       [](std::shared_ptr<base::SequencedTaskRunner> reply_runner, uint64_t number,
                          std::string host) {
                         reply_runner->PostTask(
                             FROM_HERE,
                             base::BindOnce(
                                 [](uint64_t number, std::vector<ResolvedAddress> addresses) {
                                   Get().Settle(number, std::move(addresses));
                                 },
                                 number, ResolveAddresses(host)));
                       },
                       base::SequencedTaskRunner::GetCurrentDefault(), number, host));
  }

 private:
  HostResolverThread() { thread_.Start(); }

  void Settle(uint64_t number, std::vector<ResolvedAddress> addresses) {
    auto found = waiting_.find(number);
    if (found == waiting_.end())
      return;
    ScriptPromise promise = std::move(found->second);
    waiting_.erase(found);
    SettleResolvedHost(std::move(promise), std::move(addresses));
  }

  base::Thread thread_{"HostResolver"};
  // The main thread's.
  std::map<uint64_t, ScriptPromise> waiting_;
  uint64_t last_number_ = 0;
};

}  // namespace

v8::Local<v8::Value> SessionSetProxy(SessionContext* session, v8_helpers::Arguments* arguments) {
  v8::Isolate* isolate = arguments->isolate();
  base::Value::Dict settings;
  std::string rejection;
  if (!ProxySettingsFromArguments(arguments, &settings, &rejection)) {
    if (rejection.empty())
      return v8::Undefined(isolate);
    return RejectedPromise(isolate, rejection);
  }
  net::ProxyConfig config;
  std::string error;
  if (!ProxyConfigFromPrefs(settings, &config, &error))
    return RejectedPromise(isolate, std::string(kSetSessionProxyErrorPrefix) + error);
  if (content::NetworkURLLoaderFactory* network = NetworkContextOf(session))
    network->SetProxyConfig(std::move(config));
  ScriptPromise promise(isolate);
  v8::Local<v8::Value> handle = promise.GetHandle();
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&ScriptPromise::ResolveEmptyOnMainThread, std::move(promise)));
  return handle;
}

v8::Local<v8::Value> SessionResolveProxy(SessionContext* session,
                                         v8::Isolate* isolate,
                                         const std::string& url) {
  content::NetworkURLLoaderFactory* network = NetworkContextOf(session);
  if (!network)
    return RejectedPromise(isolate, kNoSessionNetworkContextError);
  return ResolveProxyWith(isolate, network->proxy_config(), url);
}

v8::Local<v8::Value> SessionForceReloadProxyConfig(SessionContext* session, v8::Isolate* isolate) {
  // Nothing is kept to read again: a session that follows the system's settings takes them as
  // each load starts, and one with its own proxy keeps it until setProxy() changes it.
  ScriptPromise promise(isolate);
  v8::Local<v8::Value> handle = promise.GetHandle();
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&ScriptPromise::ResolveEmptyOnMainThread, std::move(promise)));
  return handle;
}

void SessionEnableNetworkEmulation(SessionContext* session,
                                   v8::Isolate* isolate,
                                   v8::Local<v8::Object> options) {
  const ScriptDictionary dictionary(isolate, options);
  content::NetworkURLLoaderFactory::EmulatedConditions conditions;
  dictionary.Get(kEmulationOfflineKey, &conditions.offline);
  double latency_ms = 0;
  if (dictionary.Get(kEmulationLatencyKey, &latency_ms) && std::isfinite(latency_ms) &&
      latency_ms > 0) {
    // A latency past what a time span holds waits as long as one can.
    constexpr double kLongestMs = static_cast<double>(std::numeric_limits<int64_t>::max() / 1000);
    conditions.latency = base::TimeDelta::FromMicroseconds(
        static_cast<int64_t>(std::min(latency_ms, kLongestMs) * 1000));
  }
  if (content::NetworkURLLoaderFactory* network = NetworkContextOf(session))
    network->SetEmulatedConditions(conditions);
}

void SessionDisableNetworkEmulation(SessionContext* session) {
  if (content::NetworkURLLoaderFactory* network = NetworkContextOf(session))
    network->SetEmulatedConditions({});
}

v8::Local<v8::Value> SessionResolveHost(v8_helpers::Arguments* arguments, const std::string& host) {
  if (!IsResolvableHost(host)) {
    arguments->ThrowTypeError(kResolveHostError);
    return v8::Undefined(arguments->isolate());
  }
  ScriptPromise promise(arguments->isolate());
  v8::Local<v8::Value> handle = promise.GetHandle();
  if (!base::ThreadPoolInstance::Get()) {
    HostResolverThread::Get().Resolve(host, std::move(promise));
    return handle;
  }
  auto addresses = std::make_shared<std::vector<ResolvedAddress>>();
  base::ThreadPool::PostTaskAndReply(
      FROM_HERE,
      base::BindOnce(
          [](std::string host, std::shared_ptr<std::vector<ResolvedAddress>> out) {
            *out = ResolveAddresses(host);
          },
          host, addresses),
      base::BindOnce(
          [](ScriptPromise promise, std::shared_ptr<std::vector<ResolvedAddress>> addresses) {
            SettleResolvedHost(std::move(promise), std::move(*addresses));
          },
          std::move(promise), addresses));
  return handle;
}

}  // namespace brindlex
