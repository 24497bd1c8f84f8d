// Validation errors: why a received message was refused, and where that is reported.
//
// The numbers are stable (they appear in logs and in reports from other processes). A refused
// message is never dispatched; the endpoint that refused it closes its connection.
//
// Threading: ReportValidationError() may be called from any thread; observers run on the
// reporting thread.
#ifndef ENGINE_IPC_VALIDATION_ERRORS_H_
#define ENGINE_IPC_VALIDATION_ERRORS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/callback.h"

namespace ipc {

enum class ValidationError : int32_t {
  kNone = 0,
  // A record or array that does not start on an 8-byte boundary.
  kMisalignedObject = 1,
  // An object that reaches past the message's end, or lies before one already read (objects
  // must follow each other in the order they are visited, so none can be shared or loop).
  kIllegalMemoryRange = 2,
  // A record whose byte size is too small for its version (or not a multiple of 8).
  kUnexpectedRecordHeader = 3,
  // An array whose byte size cannot hold its element count.
  kUnexpectedArrayHeader = 4,
  // A handle index past the message's handles, or one used twice or out of order.
  kIllegalHandle = 5,
  // An associated interface id that cannot name an endpoint.
  kIllegalInterfaceId = 6,
  // An offset that points outside the message.
  kIllegalPointer = 7,
  // A required offset, handle or endpoint that is null (or a null list element).
  kUnexpectedNull = 8,
  // Header size, version or flags that do not fit together.
  kInvalidMessageHeader = 9,
  // A message id that the receiving interface does not have.
  kUnknownMethod = 10,
  // An answer that matches no call in progress.
  kUnexpectedResponse = 11,
  // A record that passed validation but could not be read into its native values.
  kDeserializationFailed = 17,
  // Records and arrays nested deeper than kMaxNestingDepth.
  kNestingTooDeep = 18,
};

// "illegal pointer" and so on, for logs.
const char* ValidationErrorToString(ValidationError error);

struct ValidationReport {
  ValidationError error = ValidationError::kNone;
  // The receiving interface's name, where known.
  std::string interface_name;
  // The method's position in its interface, where the message id is known.
  std::optional<uint32_t> method_ordinal;
  bool is_response = false;
  // The offending field's position in its record, counted from 1 in record order (booleans
  // included); 0 when the error is not about one field.
  uint32_t field_position = 0;
};

// Logs the report and tells every live observer.
void ReportValidationError(const ValidationReport& report);

// Sees every report while it lives. Observers nest; all of them are told.
class ScopedValidationErrorObserver {
 public:
  explicit ScopedValidationErrorObserver(
      base::RepeatingCallback<void(const ValidationReport&)> observer);
  ScopedValidationErrorObserver(const ScopedValidationErrorObserver&) = delete;
  ScopedValidationErrorObserver& operator=(const ScopedValidationErrorObserver&) = delete;
  ~ScopedValidationErrorObserver();

 private:
  base::RepeatingCallback<void(const ValidationReport&)> observer_;
};

}  // namespace ipc

#endif  // ENGINE_IPC_VALIDATION_ERRORS_H_
