// UtilityScriptService: the UtilityScriptIpc service of a utility process that the application's
// script started: on StartScriptService it links the process to its parent (ParentLink), makes
// the process's script engine and Node environment on the main thread, and runs the script with
// its arguments. When the script exits (process.exit(), an uncaught exception) the environment
// stops and the service closes its connection with the exit code as the reason, which is how the
// main process learns the code; the process then ends.
//
// The script sees process.argv as [program, ...arguments]; the script's path reaches the
// process's init script under kEntryScriptKey, a hidden value of the process object. Node's loop
// running out of work does not end the script: like a page, a utility process lives until it
// exits, is killed, or its parent goes (the parent closing the service ends it too).
//
// Ownership: the utility main's service factory owns the service until its connection is over
// (`ended`). Threading: the utility process's main thread.
#ifndef SRC_UTILITY_UTILITY_SCRIPT_SERVICE_H_
#define SRC_UTILITY_UTILITY_SCRIPT_SERVICE_H_

#include <memory>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/content/utility_service_factory.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/ipc/receiver.h"
#include "src/ipc/utility_script_ipc.h"
#include "src/startup/node_environment.h"
#include "src/startup/node_integration.h"
#include "src/startup/script_engine_environment.h"

namespace brindlex {

// The hidden key (script_utility_module.h) under which the process object holds the script path.
inline constexpr std::string_view kEntryScriptKey = "brindlex:entry-script";
static_assert(kEntryScriptKey.size() == 21);

class UtilityScriptService final : public content::UtilityService, public UtilityScriptIpc {
 public:
  // An invalid `receiver` leaves the service unbound; `ended` runs once its connection is over.
  UtilityScriptService(ipc::PendingReceiver<UtilityScriptIpc> receiver, base::OnceClosure ended);
  UtilityScriptService(const UtilityScriptService&) = delete;
  UtilityScriptService& operator=(const UtilityScriptService&) = delete;
  // Stops a script that has not exited, then lets go of the environment, the engine and the loop.
  ~UtilityScriptService() override;

  // UtilityScriptIpc: at most once per process; a later request is dropped.
  void StartScriptService(UtilityScriptParams params) override;

  bool exited() const { return exited_; }

 private:
  // The environment's process-exit handler.
  void OnScriptExit(int exit_code);
  // The parent closed its end: the script has no one left to work for.
  void OnParentGone();
  void End();
  bool CreateEnvironment(UtilityScriptParams& params);

  ipc::Receiver<UtilityScriptIpc> receiver_{this};
  bool exited_ = false;
  std::unique_ptr<NodeIntegration> loop_poller_;
  std::unique_ptr<ScriptEngineEnvironment> engine_environment_;
  NodeEnvironmentHandle node_environment_;
  base::OnceClosure ended_;
};

}  // namespace brindlex

#endif  // SRC_UTILITY_UTILITY_SCRIPT_SERVICE_H_
