// The script-visible texts of the application object: its class name, its events, the keys of
// its options and the messages of its errors (docs/api/app.md lists them all).
#ifndef SRC_API_APPLICATION_NAMES_H_
#define SRC_API_APPLICATION_NAMES_H_

#include <string_view>

namespace brindlex {

// The class name of the wrapper, which errors of its methods name.
inline constexpr char kApplicationTypeName[] = "App";

inline constexpr std::string_view kBeforeQuitEvent = "before-quit";
inline constexpr std::string_view kWillQuitEvent = "will-quit";
inline constexpr std::string_view kWindowAllClosedEvent = "window-all-closed";
inline constexpr std::string_view kQuitEvent = "quit";
inline constexpr std::string_view kWillFinishLaunchingEvent = "will-finish-launching";
inline constexpr std::string_view kReadyEvent = "ready";
inline constexpr std::string_view kAccessibilityChangedEvent = "accessibility-support-changed";
inline constexpr std::string_view kSecondInstanceEvent = "second-instance";
inline constexpr std::string_view kCertificateErrorEvent = "certificate-error";
inline constexpr std::string_view kSelectClientCertificateEvent = "select-client-certificate";
static_assert(kCertificateErrorEvent.size() == 17 && kSelectClientCertificateEvent.size() == 25);

// The key of the client-certificate answer that holds the certificate's PEM text, the error of an
// answer that is no object with a certificate there, and that of a certificate the server was not
// offered.
inline constexpr std::string_view kClientCertificateDataKey = "data";
inline constexpr std::string_view kClientCertificateAnswerError =
    "Expected an object with a data text";
inline constexpr std::string_view kClientCertificateNotOfferedError =
    "The certificate is not one of those offered";
static_assert(kClientCertificateDataKey.size() == 4 && kClientCertificateAnswerError.size() == 35);
static_assert(kBeforeQuitEvent.size() == 11 && kWillQuitEvent.size() == 9 &&
              kWindowAllClosedEvent.size() == 17 && kQuitEvent.size() == 4 &&
              kWillFinishLaunchingEvent.size() == 21 && kReadyEvent.size() == 5 &&
              kAccessibilityChangedEvent.size() == 29 && kSecondInstanceEvent.size() == 15);

// A child process other than a renderer ended badly (crashed or killed), and the keys of its
// details beside the reason and the exit code of every process-gone record (contents_names.h).
inline constexpr std::string_view kChildProcessGoneEvent = "child-process-gone";
inline constexpr std::string_view kProcessTypeKey = "type";
inline constexpr std::string_view kServiceNameKey = "serviceName";
inline constexpr std::string_view kProcessNameKey = "name";
static_assert(kChildProcessGoneEvent.size() == 18 && kProcessTypeKey.size() == 4 &&
              kServiceNameKey.size() == 11 && kProcessNameKey.size() == 4);

// The keys of a process's record in getAppMetrics() (its type, service name and name keys are
// those of the child-process-gone details).
inline constexpr std::string_view kMetricCpuKey = "cpu";
inline constexpr std::string_view kMetricCpuPercentKey = "percentCPUUsage";
inline constexpr std::string_view kMetricIdleWakeupsKey = "idleWakeupsPerSecond";
inline constexpr std::string_view kMetricPidKey = "pid";
inline constexpr std::string_view kMetricCreationTimeKey = "creationTime";
inline constexpr std::string_view kMetricMemoryKey = "memory";
inline constexpr std::string_view kMetricWorkingSetKey = "workingSetSize";
inline constexpr std::string_view kMetricPeakWorkingSetKey = "peakWorkingSetSize";
inline constexpr std::string_view kMetricPrivateBytesKey = "privateBytes";
inline constexpr std::string_view kMetricIntegrityLevelKey = "integrityLevel";
inline constexpr std::string_view kMetricSandboxedKey = "sandboxed";
static_assert(kMetricCpuKey.size() == 3 && kMetricCpuPercentKey.size() == 15 &&
              kMetricIdleWakeupsKey.size() == 20 && kMetricPidKey.size() == 3 &&
              kMetricCreationTimeKey.size() == 12 && kMetricMemoryKey.size() == 6 &&
              kMetricWorkingSetKey.size() == 14 && kMetricPeakWorkingSetKey.size() == 18 &&
              kMetricPrivateBytesKey.size() == 12 && kMetricIntegrityLevelKey.size() == 14 &&
              kMetricSandboxedKey.size() == 9);

// Error texts of the methods.
inline constexpr std::string_view kPathNotAbsoluteError = "Path must be absolute";
inline constexpr std::string_view kSetPathError = "Failed to set path";
inline constexpr std::string_view kGetPathErrorPrefix = "Failed to get '";
inline constexpr std::string_view kGetPathErrorSuffix = "' path";
inline constexpr std::string_view kSystemLocaleBeforeReadyError =
    "getSystemLocale() cannot be called before the app is ready.";
inline constexpr std::string_view kAccessibilityBeforeReadyError =
    "setAccessibilitySupportEnabled() cannot be called before the app is ready.";
inline constexpr std::string_view kSandboxAfterReadyError =
    "enableSandbox() can only be called before the app is ready";
static_assert(kPathNotAbsoluteError.size() == 21 && kSetPathError.size() == 18 &&
              kGetPathErrorSuffix.size() == 6 && kSystemLocaleBeforeReadyError.size() == 59 &&
              kAccessibilityBeforeReadyError.size() == 74 && kSandboxAfterReadyError.size() == 58);
// Thrown (a TypeError) by the userAgentFallback setter for a text no request could send.
inline constexpr std::string_view kUserAgentFallbackError =
    "userAgentFallback must not contain CR, LF or NUL";

// The jump list: the keys of its settings, the texts of setJumpList()'s results (by result code)
// and the error of an argument that is no list of categories.
inline constexpr std::string_view kJumpListMinItemsKey = "minItems";
inline constexpr std::string_view kJumpListRemovedItemsKey = "removedItems";
inline constexpr std::string_view kJumpListResultTexts[] = {
    "ok",
    "argumentError",
    "error",
    "invalidSeparatorError",
    "fileTypeRegistrationError",
    "customCategoryAccessDeniedError",
};
inline constexpr std::string_view kJumpListArgumentError =
    "Argument must be null or an array of categories";
inline constexpr std::string_view kJumpListBeginFailedLog =
    "Failed to begin the jump list session.";
inline constexpr std::string_view kJumpListCommitFailedLog =
    "Failed to commit the changes to the jump list";
static_assert(kJumpListMinItemsKey.size() == 8 && kJumpListRemovedItemsKey.size() == 12 &&
              kJumpListResultTexts[3].size() == 21 && kJumpListResultTexts[4].size() == 25 &&
              kJumpListResultTexts[5].size() == 31 && kJumpListArgumentError.size() == 47 &&
              kJumpListBeginFailedLog.size() == 38 && kJumpListCommitFailedLog.size() == 45);

// getApplicationInfoForProtocol(): the keys of its answer (the icon is an image object) and its
// rejections when no program handles the protocol or the program has no name; an icon that cannot
// be loaded rejects with kFileIconError.
inline constexpr std::string_view kProtocolApplicationIconKey = "icon";
inline constexpr std::string_view kProtocolApplicationNameKey = "name";
inline constexpr std::string_view kProtocolApplicationPathKey = "path";
inline constexpr std::string_view kNoProtocolProgramError =
    "No program is registered for this protocol.";
inline constexpr std::string_view kNoProtocolNameError = "No display name for the protocol's app";
static_assert(kProtocolApplicationNameKey.size() == 4 && kProtocolApplicationPathKey.size() == 4 &&
              kNoProtocolProgramError.size() == 43 && kNoProtocolNameError.size() == 38);

// The GPU: the GPU-process event (its argument is always true), the information's group keys,
// the kinds of getGPUInfo() and the errors of the GPU methods.
inline constexpr std::string_view kGpuInfoUpdateEvent = "gpu-info-update";
inline constexpr std::string_view kGpuProcessCrashedEvent = "gpu-process-crashed";
inline constexpr char kGpuDeviceKey[] = "gpuDevice";
inline constexpr char kVideoDecodeProfileKey[] = "videoDecodeAcceleratorSupportedProfile";
inline constexpr char kVideoEncodeProfileKey[] = "videoEncodeAcceleratorSupportedProfile";
inline constexpr char kImageDecodeProfileKey[] = "imageDecodeAcceleratorSupportedProfile";
inline constexpr char kAuxAttributesKey[] = "auxAttributes";
inline constexpr char kOverlayInfoKey[] = "overlayInfo";
inline constexpr std::string_view kGpuInfoComplete = "complete";
inline constexpr std::string_view kGpuInfoBasic = "basic";
inline constexpr std::string_view kGpuInfoKindError =
    "Invalid info type. Use 'basic' or 'complete'";
inline constexpr std::string_view kGpuAccessDeniedPrefix = "GPU access not allowed. Reason: ";
inline constexpr std::string_view kHardwareAccelerationAfterReadyError =
    "app.disableHardwareAcceleration() can only be called before app is ready";
inline constexpr std::string_view kDomainBlockingAfterReadyError =
    "app.disableDomainBlockingFor3DAPIs() can only be called before app is ready";
static_assert(kGpuInfoUpdateEvent.size() == 15 && kGpuProcessCrashedEvent.size() == 19 &&
              std::string_view(kGpuDeviceKey).size() == 9 &&
              std::string_view(kVideoDecodeProfileKey).size() == 38 &&
              std::string_view(kVideoEncodeProfileKey).size() == 38 &&
              std::string_view(kImageDecodeProfileKey).size() == 38 &&
              std::string_view(kAuxAttributesKey).size() == 13 && kGpuInfoKindError.size() == 44 &&
              kHardwareAccelerationAfterReadyError.size() == 72 &&
              kDomainBlockingAfterReadyError.size() == 75);

// The host-resolver options, the names of the secure-DNS modes, and the errors of
// configureHostResolver().
inline constexpr std::string_view kBuiltInResolverKey = "enableBuiltInResolver";
inline constexpr std::string_view kSecureDnsModeKey = "secureDnsMode";
inline constexpr std::string_view kSecureDnsServersKey = "secureDnsServers";
inline constexpr std::string_view kAdditionalDnsQueryTypesKey = "enableAdditionalDnsQueryTypes";
inline constexpr std::string_view kHostResolverBeforeReadyError =
    "configureHostResolver() can only be called after app is ready.";
inline constexpr std::string_view kBuiltInResolverTypeError =
    "enableBuiltInResolver must be a boolean";
inline constexpr std::string_view kSecureDnsModeError =
    "secureDnsMode must be one of: off, automatic, secure";
inline constexpr std::string_view kSecureDnsServersTypeError =
    "secureDnsServers must be an array of strings";
inline constexpr std::string_view kDnsServerTemplateErrorPrefix = "Not a valid DoH template: ";
inline constexpr std::string_view kAdditionalDnsQueryTypesError =
    "enableAdditionalDnsQueryTypes must be a boolean";
static_assert(kBuiltInResolverKey.size() == 21 && kSecureDnsModeKey.size() == 13 &&
              kSecureDnsServersKey.size() == 16 && kAdditionalDnsQueryTypesKey.size() == 29 &&
              kHostResolverBeforeReadyError.size() == 62 &&
              kBuiltInResolverTypeError.size() == 39 && kSecureDnsModeError.size() == 52 &&
              kSecureDnsServersTypeError.size() == 44 &&
              kDnsServerTemplateErrorPrefix.size() == 26 &&
              kAdditionalDnsQueryTypesError.size() == 47);

// The proxy options, and the rejections of setProxy().
inline constexpr std::string_view kProxyOptionModeKey = "mode";
inline constexpr std::string_view kProxyOptionPacScriptKey = "pacScript";
inline constexpr std::string_view kProxyOptionRulesKey = "proxyRules";
inline constexpr std::string_view kProxyOptionBypassRulesKey = "proxyBypassRules";
inline constexpr std::string_view kSetProxyBeforeReadyError =
    "setProxy() can only be called after the app is ready.";
inline constexpr std::string_view kNoSystemNetworkContextError =
    "Failed to set proxy: no network context yet.";
inline constexpr std::string_view kProxyModeError =
    "The proxy mode must be one of: direct, auto_detect, pac_script, fixed_servers, system";
// What a settings text setProxy() cannot read is told after this.
inline constexpr std::string_view kSetProxyErrorPrefix = "Failed to set proxy: ";
// resolveProxy() while the runtime has no network context, for a URL without a host, and while
// the proxy comes from a script.
inline constexpr std::string_view kNoProxyLookupError =
    "Failed to resolve proxy: no network context yet.";
inline constexpr std::string_view kResolveProxyUrlError = "Failed to resolve proxy: invalid URL.";
inline constexpr std::string_view kResolveProxyScriptError =
    "Failed to resolve proxy: proxy scripts and auto-detection are not supported yet.";
static_assert(kProxyOptionModeKey.size() == 4 && kProxyOptionPacScriptKey.size() == 9 &&
              kProxyOptionRulesKey.size() == 10 && kProxyOptionBypassRulesKey.size() == 16 &&
              kSetProxyBeforeReadyError.size() == 53 && kNoSystemNetworkContextError.size() == 44 &&
              kProxyModeError.size() == 85);

// getFileIcon(): the option that names the size, its two names besides the normal size, and the
// rejection when the system has no icon.
inline constexpr std::string_view kFileIconSizeKey = "size";
inline constexpr std::string_view kFileIconSmall = "small";
inline constexpr std::string_view kFileIconLarge = "large";
inline constexpr std::string_view kFileIconError = "Failed to get file icon.";
static_assert(kFileIconSizeKey.size() == 4 && kFileIconSmall.size() == 5 &&
              kFileIconLarge.size() == 5 && kFileIconError.size() == 24);

// The relaunch options' keys: the program to start instead of this one, and its arguments.
inline constexpr std::string_view kRelaunchExecPathKey = "execPath";
inline constexpr std::string_view kRelaunchArgsKey = "args";
static_assert(kRelaunchExecPathKey.size() == 8 && kRelaunchArgsKey.size() == 4);

// The argument that the sandbox-disabling switch is written as.
inline constexpr std::string_view kNoSandboxArgument = "--no-sandbox";
static_assert(kNoSandboxArgument.size() == 12);

}  // namespace brindlex

#endif  // SRC_API_APPLICATION_NAMES_H_
