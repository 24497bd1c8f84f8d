/*
 * Registers the two things this folder offers a utility process: a factory that makes a
 * UtilityScriptService from a receiver and its `ended` closure, and the parent link's initialiser
 * under its module name. Both are callbacks, run later by their hosts.
 */
#include "src/utility/utility_process_client.h"

#include <memory>
#include <utility>

#include "engine/content/utility_service_factory.h"
#include "src/startup/builtin_modules.h"
#include "src/utility/parent_link.h"
#include "src/utility/utility_script_service.h"

namespace brindlex {

UtilityProcessClient::UtilityProcessClient() = default;
UtilityProcessClient::~UtilityProcessClient() = default;

void UtilityProcessClient::RegisterMainThreadServices(content::UtilityServiceFactory& services) {
  services.Add<UtilityScriptIpc>(
      [](ipc::PendingReceiver<UtilityScriptIpc> receiver, base::OnceClosure ended) {
        return std::make_unique<UtilityScriptService>(std::move(receiver), std::move(ended));
      });
}

void RegisterUtilityModules() {
  ProvideBuiltinModule(kParentLinkModuleName, &InitializeParentLinkModule);
}

}  // namespace brindlex
