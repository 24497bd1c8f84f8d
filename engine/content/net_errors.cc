/*
 * Looks a net error code up in a fixed table of short names, so a code added to net_errors.h needs
 * a row here to be reported by its own name.
 */
#include "engine/content/net_errors.h"

namespace content {

std::string ErrorToShortString(int net_error) {
  static constexpr struct {
    int code;
    const char* text;
  } kTexts[] = {
      {kOk, "OK"},
      {kErrFailed, "ERR_FAILED"},
      {kErrAborted, "ERR_ABORTED"},
      {kErrInvalidArgument, "ERR_INVALID_ARGUMENT"},
      {kErrFileNotFound, "ERR_FILE_NOT_FOUND"},
      {kErrAccessDenied, "ERR_ACCESS_DENIED"},
      {kErrInvalidUrl, "ERR_INVALID_URL"},
      {kErrDisallowedUrlScheme, "ERR_DISALLOWED_URL_SCHEME"},
      {kErrUnknownUrlScheme, "ERR_UNKNOWN_URL_SCHEME"},
      {kErrInvalidResponse, "ERR_INVALID_RESPONSE"},
  };
  for (const auto& entry : kTexts) {
    if (entry.code == net_error)
      return entry.text;
  }
  // Codes without a row share kErrFailed's text, so the text does not identify the code: -7 and -2
  // both give "ERR_FAILED".
  return "ERR_FAILED";
}

}  // namespace content
