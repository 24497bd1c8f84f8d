// The engine's network error codes and their short texts (as pages and the embedder's events
// report them).
#ifndef ENGINE_CONTENT_NET_ERRORS_H_
#define ENGINE_CONTENT_NET_ERRORS_H_

#include <string>

namespace content {

inline constexpr int kOk = 0;
inline constexpr int kErrFailed = -2;
inline constexpr int kErrAborted = -3;
inline constexpr int kErrInvalidArgument = -4;
inline constexpr int kErrFileNotFound = -6;
inline constexpr int kErrAccessDenied = -10;
inline constexpr int kErrInvalidUrl = -300;
inline constexpr int kErrDisallowedUrlScheme = -301;
inline constexpr int kErrUnknownUrlScheme = -302;
inline constexpr int kErrInvalidResponse = -320;

// "ERR_ABORTED", "ERR_FILE_NOT_FOUND", … ("ERR_FAILED" for a code it does not know).
std::string ErrorToShortString(int net_error);

}  // namespace content

#endif  // ENGINE_CONTENT_NET_ERRORS_H_
