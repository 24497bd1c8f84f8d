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

// The key of the client-certificate answer that holds the certificate's PEM text, and the error
// of an answer that is no object.
inline constexpr std::string_view kClientCertificateDataKey = "data";
inline constexpr std::string_view kClientCertificateAnswerError =
    "Expected an object with a data text";
static_assert(kClientCertificateDataKey.size() == 4 && kClientCertificateAnswerError.size() == 35);
static_assert(kBeforeQuitEvent.size() == 11 && kWillQuitEvent.size() == 9 &&
              kWindowAllClosedEvent.size() == 17 && kQuitEvent.size() == 4 &&
              kWillFinishLaunchingEvent.size() == 21 && kReadyEvent.size() == 5 &&
              kAccessibilityChangedEvent.size() == 29 && kSecondInstanceEvent.size() == 15);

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

// The relaunch options' keys: the program to start instead of this one, and its arguments.
inline constexpr std::string_view kRelaunchExecPathKey = "execPath";
inline constexpr std::string_view kRelaunchArgsKey = "args";
static_assert(kRelaunchExecPathKey.size() == 8 && kRelaunchArgsKey.size() == 4);

// The argument that the sandbox-disabling switch is written as.
inline constexpr std::string_view kNoSandboxArgument = "--no-sandbox";
static_assert(kNoSandboxArgument.size() == 12);

}  // namespace brindlex

#endif  // SRC_API_APPLICATION_NAMES_H_
