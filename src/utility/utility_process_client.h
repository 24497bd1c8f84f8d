// UtilityProcessClient: the runtime's client of the engine in a utility process. It offers the
// script service (UtilityScriptIpc) that a utility process started by the application's script
// runs.
//
// Ownership: the start-up delegate owns it for the life of the process. Threading: the process's
// main thread.
#ifndef SRC_UTILITY_UTILITY_PROCESS_CLIENT_H_
#define SRC_UTILITY_UTILITY_PROCESS_CLIENT_H_

#include "engine/content/content_utility_client.h"

namespace brindlex {

class UtilityProcessClient : public content::ContentUtilityClient {
 public:
  UtilityProcessClient();
  ~UtilityProcessClient() override;

  // content::ContentUtilityClient:
  void RegisterMainThreadServices(content::UtilityServiceFactory& services) override;
};

// The utility process's built-in modules of this folder, provided to the module table. Once, before
// the built-in modules are registered.
void RegisterUtilityModules();

}  // namespace brindlex

#endif  // SRC_UTILITY_UTILITY_PROCESS_CLIENT_H_
