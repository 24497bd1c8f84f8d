// The command-line module of every process with a script runtime (kCommandLineModuleName): the
// script reads and changes its own process's command line. Changes reach whatever reads the
// process's command line afterwards (the engine, when it builds a child's command line, copies the
// switches it passes on); nothing is relaunched.
//
//   const commandLine = process._linkedBinding('brindlex_command_line');
//   commandLine.appendSwitch('remote-debugging-port', '8315');
//   commandLine.hasSwitch('remote-debugging-port');       // true
//   commandLine.getSwitchValue('remote-debugging-port');  // '8315'
//
// Names are looked up exactly as given (no case folding) and written without their "--". A
// switch whose name ends with kPathSwitchSuffix (any letter case), or the network-log switch,
// takes its value as a file path. Text arguments that are not strings throw the argument
// cursor's TypeError and change nothing; a name that cannot be a switch (empty, or holding '=')
// throws kInvalidSwitchNameError.
//
// Threading: the process's main thread, the only one that changes the command line.
#ifndef SRC_API_COMMAND_LINE_MODULE_H_
#define SRC_API_COMMAND_LINE_MODULE_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

inline constexpr std::string_view kHasSwitchFunction = "hasSwitch";
inline constexpr std::string_view kGetSwitchValueFunction = "getSwitchValue";
inline constexpr std::string_view kAppendSwitchFunction = "appendSwitch";
inline constexpr std::string_view kRemoveSwitchFunction = "removeSwitch";
inline constexpr std::string_view kAppendArgumentFunction = "appendArgument";
static_assert(kHasSwitchFunction.size() == 9 && kGetSwitchValueFunction.size() == 14 &&
              kAppendSwitchFunction.size() == 12 && kRemoveSwitchFunction.size() == 12 &&
              kAppendArgumentFunction.size() == 14);

// Switches with this ending name a file.
inline constexpr std::string_view kPathSwitchSuffix = "-path";
static_assert(kPathSwitchSuffix.size() == 5);
// The engine's switch that names the network log's file.
inline constexpr std::string_view kNetLogSwitch = "log-net-log";

inline constexpr std::string_view kInvalidSwitchNameError =
    "A switch name may not be empty or hold '='";

void InitializeCommandLineModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context,
                                 void* priv);
// Gives the built-in module table the initialiser. Once, before the modules are registered.
void RegisterCommandLineModule();

}  // namespace brindlex

#endif  // SRC_API_COMMAND_LINE_MODULE_H_
