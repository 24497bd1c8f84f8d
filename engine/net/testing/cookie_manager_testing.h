// What tests do to a cookie manager that the network service would: restart, which closes the
// pipe of every cookie-change listener.
#ifndef ENGINE_NET_TESTING_COOKIE_MANAGER_TESTING_H_
#define ENGINE_NET_TESTING_COOKIE_MANAGER_TESTING_H_

#include "engine/net/cookie_manager.h"

namespace net {

class CookieManagerTesting {
 public:
  static void RestartNetworkService(CookieManager* manager) { manager->DisconnectAllListeners(); }
};

}  // namespace net

#endif  // ENGINE_NET_TESTING_COOKIE_MANAGER_TESTING_H_
