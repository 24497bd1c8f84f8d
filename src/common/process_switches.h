// The process-type switch and the process types that it names.
//
// The main process is started without the switch; every child process gets
// "--type=<process type>" from the process that launches it.
#ifndef SRC_COMMON_PROCESS_SWITCHES_H_
#define SRC_COMMON_PROCESS_SWITCHES_H_

namespace brindlex::switches {

// The switch whose value is the process type.
inline constexpr char kProcessType[] = "type";

inline constexpr char kRendererProcess[] = "renderer";
inline constexpr char kUtilityProcess[] = "utility";
inline constexpr char kGpuProcess[] = "gpu-process";
inline constexpr char kCrashHandlerProcess[] = "crash-handler";
inline constexpr char kRelauncherProcess[] = "relauncher";

}  // namespace brindlex::switches

#endif  // SRC_COMMON_PROCESS_SWITCHES_H_
