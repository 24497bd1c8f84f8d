/*
 * Turns validation errors into log lines and passes each report to the observers alive at that
 * moment. Scoped observers add themselves to one process-wide list and remove themselves on
 * destruction; a report walks that list under the same lock.
 */
#include "engine/ipc/validation_errors.h"

#include <algorithm>
#include <vector>

#include "engine/base/lock.h"
#include "engine/base/logging.h"

namespace ipc {
namespace {

// Holds plain pointers to callbacks owned by the ScopedValidationErrorObserver objects; `lock`
// guards the vector.
struct ObserverList {
  base::Lock lock;
  std::vector<const base::RepeatingCallback<void(const ValidationReport&)>*> observers;
};

ObserverList& Observers() {
  static ObserverList list;
  return list;
}

}  // namespace

const char* ValidationErrorToString(ValidationError error) {
  switch (error) {
    case ValidationError::kNone:
      return "no error";
    case ValidationError::kMisalignedObject:
      return "misaligned object";
    case ValidationError::kIllegalMemoryRange:
      return "illegal memory range";
    case ValidationError::kUnexpectedRecordHeader:
      return "unexpected record header";
    case ValidationError::kUnexpectedArrayHeader:
      return "unexpected array header";
    case ValidationError::kIllegalHandle:
      return "illegal handle";
    case ValidationError::kIllegalInterfaceId:
      return "illegal interface id";
    case ValidationError::kIllegalPointer:
      return "illegal pointer";
    case ValidationError::kUnexpectedNull:
      return "unexpected null";
    case ValidationError::kInvalidMessageHeader:
      return "invalid message header";
    case ValidationError::kUnknownMethod:
      return "unknown method";
    case ValidationError::kUnexpectedResponse:
      return "unexpected response";
    case ValidationError::kDeserializationFailed:
      return "deserialisation failed";
    case ValidationError::kNestingTooDeep:
      return "nesting too deep";
  }
  // Reached for a number outside the enumeration, such as 12 cast to the type.
  return "unknown validation error";
}

void ReportValidationError(const ValidationReport& report) {
  // A null in the second field of method 3's request logs as "unexpected null (8) ... method 3
  // request field 2"; an unknown ordinal prints as "?".
  LOG(ERROR) << "refused message: " << ValidationErrorToString(report.error) << " ("
             << static_cast<int>(report.error) << ") interface \"" << report.interface_name
             << "\" method "
             << (report.method_ordinal ? std::to_string(*report.method_ordinal) : "?")
             << (report.is_response ? " answer" : " request") << " field " << report.field_position;
  ObserverList& list = Observers();
  // Held while the observers run, so a destructor on another thread waits and no callback
  // disappears in mid-call. Observers therefore must not create or destroy an observer themselves.
  base::AutoLock hold(list.lock);
  for (const auto* observer : list.observers)
    observer->Run(report);
}

ScopedValidationErrorObserver::ScopedValidationErrorObserver(
    base::RepeatingCallback<void(const ValidationReport&)> observer)
    : observer_(std::move(observer)) {
  ObserverList& list = Observers();
  base::AutoLock hold(list.lock);
  list.observers.push_back(&observer_);
}

ScopedValidationErrorObserver::~ScopedValidationErrorObserver() {
  ObserverList& list = Observers();
  base::AutoLock hold(list.lock);
  // Searches by address because observers on different threads need not end in reverse order of
  // creation. The constructor added this address, so the search finds it.
  list.observers.erase(std::find(list.observers.begin(), list.observers.end(), &observer_));
}

}  // namespace ipc
