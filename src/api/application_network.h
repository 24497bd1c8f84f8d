// The application-wide network calls of the application object: configuring the network
// service's host resolver, setting the system network's proxy and resolving the proxy of a URL
// (docs/api/app.md).
//
// Threading: UI thread, in a handle scope with a context entered.
#ifndef SRC_API_APPLICATION_NETWORK_H_
#define SRC_API_APPLICATION_NETWORK_H_

#include <v8.h>

#include <string>

#include "engine/base/values.h"
#include "engine/net/proxy_config.h"
#include "engine/v8/arguments.h"
#include "src/bindings/script_dictionary.h"

namespace brindlex {

class ApplicationObject;

// An options argument: any object.
struct DictionaryArgument {
  v8::Local<v8::Object> object;
};

// (options) Validates every option first; a call that throws changes nothing.
void ConfigureHostResolver(v8::Isolate* isolate, DictionaryArgument options);
// ([options]) A promise settled once the proxy applies.
v8::Local<v8::Value> SetProxy(ApplicationObject* application, v8_helpers::Arguments* arguments);
// (url) A promise of the proxy list text.
v8::Local<v8::Value> ResolveProxy(ApplicationObject* application,
                                  v8::Isolate* isolate,
                                  const std::string& url);

// The proxy settings (a kProxyPrefName dictionary) that setProxy()'s arguments ([options]) name,
// for the application's and a session's setProxy(). False either after throwing through
// `arguments` (options that are no object; `rejection` stays empty) or with `rejection` the
// message the call's promise rejects with (a mode that is no known name).
bool ProxySettingsFromArguments(v8_helpers::Arguments* arguments,
                                base::Value::Dict* settings,
                                std::string* rejection);
// A promise of the proxy list text that `config` gives `url`, or rejected with why there is none.
v8::Local<v8::Value> ResolveProxyWith(v8::Isolate* isolate,
                                      net::ProxyConfig config,
                                      const std::string& url);
// A promise already rejected with `message`.
v8::Local<v8::Value> RejectedPromise(v8::Isolate* isolate, std::string_view message);

}  // namespace brindlex

namespace v8_helpers {

template <>
struct Converter<brindlex::DictionaryArgument> {
  static constexpr std::string_view kExpected = "an object";
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     brindlex::DictionaryArgument* out) {
    if (value.IsEmpty() || !value->IsObject())
      return false;
    out->object = value.As<v8::Object>();
    return true;
  }
};

}  // namespace v8_helpers

#endif  // SRC_API_APPLICATION_NETWORK_H_
