// A session's network members that reach its own network context: the proxy its loads go through
// (setProxy, resolveProxy, forceReloadProxyConfig), the network conditions it emulates
// (enableNetworkEmulation, disableNetworkEmulation) and the addresses of a host (resolveHost),
// as docs/api/sessions.md lists them. Every one answers a promise; only a bad argument throws.
//
//   await session.setProxy({proxyRules: 'http=proxy.internal:3128', proxyBypassRules: '<local>'});
//   await session.resolveProxy('http://a.example/');   // "PROXY proxy.internal:3128"
//   const {endpoints} = await session.resolveHost('localhost');
//
// Threading: the main thread, in a handle scope with a context entered; a host is resolved on a
// background runner that may block.
#ifndef SRC_API_SESSION_NETWORK_H_
#define SRC_API_SESSION_NETWORK_H_

#include <v8.h>

#include <string>

#include "engine/v8/arguments.h"

namespace brindlex {

class SessionContext;

// ([options]) The session's loads from now on go through the proxy the options name (the
// application's setProxy() options); rejects for a mode that is no known name.
v8::Local<v8::Value> SessionSetProxy(SessionContext* session, v8_helpers::Arguments* arguments);
// (url) The proxy list text the session's proxy gives `url` ("DIRECT", "PROXY host:port"...).
v8::Local<v8::Value> SessionResolveProxy(SessionContext* session,
                                         v8::Isolate* isolate,
                                         const std::string& url);
// () Settled once the session's proxy is read again (the system's settings as they are now).
v8::Local<v8::Value> SessionForceReloadProxyConfig(SessionContext* session, v8::Isolate* isolate);
// ({offline, latency}) The session's loads from now on meet the network the options describe:
// offline every load fails with net::ERR_INTERNET_DISCONNECTED; `latency` (milliseconds) holds
// each request back that long. Options that are no object throw (the template method's
// conversion).
void SessionEnableNetworkEmulation(SessionContext* session,
                                   v8::Isolate* isolate,
                                   v8::Local<v8::Object> options);
// () The session's network as it is again.
void SessionDisableNetworkEmulation(SessionContext* session);
// (host) {endpoints: [{address, family}]} of the host's addresses, or rejected with the network
// error text (net::ERR_NAME_NOT_RESOLVED). A host that is empty or holds a character no host
// name has throws a TypeError. The lookup blocks on the system's resolver: a worker of the pool
// runs it, or, in a process without one (a utility process), a resolver thread of its own.
v8::Local<v8::Value> SessionResolveHost(v8_helpers::Arguments* arguments, const std::string& host);

}  // namespace brindlex

#endif  // SRC_API_SESSION_NETWORK_H_
