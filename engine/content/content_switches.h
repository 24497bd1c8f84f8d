// The switches and process types of the engine's content layer.
//
// Switch names are given without their "--" prefix. They are defined here only: the runtime
// reads them from this header, and keeps its own switches in src/common.
#ifndef ENGINE_CONTENT_CONTENT_SWITCHES_H_
#define ENGINE_CONTENT_CONTENT_SWITCHES_H_

namespace content::switches {

// The process type of a child process; the main process has none.
inline constexpr char kProcessType[] = "type";

// The child process types that the content main runner has a main function for, in the order of
// its table.
inline constexpr char kPluginProcess[] = "plugin";
inline constexpr char kUtilityProcess[] = "utility";
inline constexpr char kRendererProcess[] = "renderer";
inline constexpr char kGpuProcess[] = "gpu-process";

// The descriptor number of a child's inherited end of its channel to the main process.
inline constexpr char kIpcChannelHandle[] = "ipc-channel-handle";
// The name of the service a utility process runs on its channel.
inline constexpr char kUtilitySubType[] = "utility-sub-type";
// The render process host's id, for a renderer's logs and crash keys.
inline constexpr char kRendererClientId[] = "renderer-client-id";

// Runs the renderer, GPU and utility work inside the main process.
inline constexpr char kSingleProcess[] = "single-process";
// Runs the GPU work inside the main process.
inline constexpr char kInProcessGpu[] = "in-process-gpu";
// Turns the sandbox of child processes off.
inline constexpr char kNoSandbox[] = "no-sandbox";
// Lets pages loaded from files read other files.
inline constexpr char kAllowFileAccessFromFiles[] = "allow-file-access-from-files";
// The locale of the user interface ("en-US").
inline constexpr char kLang[] = "lang";

// Logging: switches logging on (its value names the destination), names the log file, sets the
// lowest severity written, and sets the verbosity of VLOG(n) lines (n up to the value are
// written).
inline constexpr char kEnableLogging[] = "enable-logging";
inline constexpr char kLogFile[] = "log-file";
inline constexpr char kLogLevel[] = "log-level";
inline constexpr char kVerbosity[] = "v";
// The value of kEnableLogging that asks for a log file.
inline constexpr char kLogToFileWord[] = "file";

// The profile folder; the crash handler is given it too, with the client's start-up data.
inline constexpr char kUserDataDir[] = "user-data-dir";
inline constexpr char kInitialClientData[] = "initial-client-data";

// Flags for the script engine, in its own syntax; renderers are given them too.
inline constexpr char kJavaScriptFlags[] = "js-flags";

// Lets pages reach HID devices that the engine's blocklist excludes (security keys among them).
inline constexpr char kDisableHidBlocklist[] = "disable-hid-blocklist";

// The web origins (comma-separated, or "*") whose pages may open a WebSocket to the
// remote-debugging server; without it a request that carries an Origin is refused.
inline constexpr char kRemoteAllowOrigins[] = "remote-allow-origins";

}  // namespace content::switches

#endif  // ENGINE_CONTENT_CONTENT_SWITCHES_H_
