// Event objects: a signalled flag that threads, and processes, wait for.
//
// A manual-reset event stays signalled until ResetEvent; an auto-reset event releases one waiter
// and clears itself. A named event is one object for every process of the user that opens the
// name, so two processes can meet on it; an unnamed event belongs to the process.
//
// Answers:
// - CreateEventW makes the event; for a name that an event of the user already has it opens that
//   event (its reset mode and state stay as they are) and sets the last error to
//   ERROR_ALREADY_EXISTS, else ERROR_SUCCESS. A name longer than kMaxEventNameLength, or holding a
//   NUL, fails with ERROR_INVALID_PARAMETER. Security attributes are not modelled (the caller
//   passes none).
// - SetEvent / ResetEvent: true; false with ERROR_INVALID_HANDLE for a handle that is no event.
// - Waits go through WaitForSingleObject (wait.h).
//
// Named events live in the user's shared memory ("/winsys.<uid>.event.<escaped name>") while any
// process holds a handle on them; the last close removes them. A process that dies with handles
// open leaves its share behind until the name is next removed by a last close; the mutex inside is
// robust, so a process that died while holding it blocks nobody.
//
// Threading: any thread.
#ifndef WINSYS_KERNEL_EVENT_H_
#define WINSYS_KERNEL_EVENT_H_

#include <cstddef>
#include <string_view>

#include "winsys/kernel/handle.h"

namespace winsys {

inline constexpr size_t kMaxEventNameLength = 200;

// Null on failure (the last error says why). `name` empty: an unnamed event.
HANDLE CreateEventW(const void* security_attributes,
                    bool manual_reset,
                    bool initial_state,
                    std::u16string_view name);

bool SetEvent(HANDLE event);
bool ResetEvent(HANDLE event);

}  // namespace winsys

#endif  // WINSYS_KERNEL_EVENT_H_
