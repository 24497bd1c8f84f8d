// Script runs in any script world of a page's frame, for black-box tests of what the runtime
// installs in its own isolated world: a test's main script can put a listener there, or read
// what one heard, as the runtime's page-side scripts will.
//
// Only when the main process starts with kWorldScriptsSwitch: InstallWorldScriptsIfAsked() then
// links the module kWorldTestingModuleName, whose one function
//   executeInWorld(frame, worldId, script)
// runs `script` in world `worldId` of the frame object `frame` and answers a promise of the
// completion value (as JSON carries it), rejected with an Error when the script throws, the world
// has no context or the frame is gone. Without the switch the module does not exist.
//
// Threading: the main process's UI thread, which runs the main script.
#ifndef SRC_API_TESTING_WORLD_SCRIPTS_H_
#define SRC_API_TESTING_WORLD_SCRIPTS_H_

#include <string_view>

namespace brindlex::testing {

inline constexpr std::string_view kWorldScriptsSwitch = "world-scripts-for-testing";
inline constexpr char kWorldTestingModuleName[] = "brindlex_world_testing";
inline constexpr std::string_view kExecuteInWorldName = "executeInWorld";
// The rejection of a run whose first argument is no live frame object.
inline constexpr std::string_view kNoLiveFrameError = "executeInWorld needs a live frame";

// Links the module when the process's command line has the switch; does nothing otherwise.
// Before the built-in modules are registered.
void InstallWorldScriptsIfAsked();

}  // namespace brindlex::testing

#endif  // SRC_API_TESTING_WORLD_SCRIPTS_H_
