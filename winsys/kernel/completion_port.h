// I/O completion ports: queues of completion packets that threads wait on.
//
// A packet is (byte count, completion key, overlapped pointer). PostQueuedCompletionStatus puts
// one at the end of the queue; GetQueuedCompletionStatus takes the first one, waiting for one to
// arrive when the queue is empty. The model associates no files with a port (this platform's I/O
// never completes through one): every packet on a port was posted to it.
//
// Answers:
// - CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, key, concurrency) makes a new port and
//   records its concurrency value (0 stands for one per processor); the value only limits how
//   many waiting threads the platform releases at once and changes nothing here. Associating a
//   file (any other first argument) fails with ERROR_INVALID_HANDLE; so does an existing-port
//   argument that is not a port.
// - GetQueuedCompletionStatus with a packet: true, and the packet's three values. Without one
//   within the timeout: false, the overlapped pointer set to null, last error
//   WAIT_TIMEOUT. When the port is closed while a thread waits: false, null overlapped,
//   ERROR_ABANDONED_WAIT_0. A handle that is not a port: false, ERROR_INVALID_HANDLE.
// - PostQueuedCompletionStatus: true; false with ERROR_INVALID_HANDLE for a handle that is not a
//   port.
//
// Test hooks: winsys/testing/kernel_testing.h (a port's concurrency value and queue length).
//
// Threading: any thread; several threads may wait on one port (each packet goes to one of them).
#ifndef WINSYS_KERNEL_COMPLETION_PORT_H_
#define WINSYS_KERNEL_COMPLETION_PORT_H_

#include "winsys/kernel/handle.h"

namespace winsys {

// The platform's record of an overlapped operation. Only its address travels in packets here.
struct OVERLAPPED {
  ULONG_PTR internal = 0;
  ULONG_PTR internal_high = 0;
  DWORD offset = 0;
  DWORD offset_high = 0;
  HANDLE event = nullptr;
};

// A new port (or an association, which this model refuses); null on failure.
HANDLE CreateIoCompletionPort(HANDLE file_handle,
                              HANDLE existing_port,
                              ULONG_PTR completion_key,
                              DWORD concurrency);

bool GetQueuedCompletionStatus(HANDLE port,
                               DWORD* bytes_transferred,
                               ULONG_PTR* completion_key,
                               OVERLAPPED** overlapped,
                               DWORD timeout_ms);

bool PostQueuedCompletionStatus(HANDLE port,
                                DWORD bytes_transferred,
                                ULONG_PTR completion_key,
                                OVERLAPPED* overlapped);

}  // namespace winsys

#endif  // WINSYS_KERNEL_COMPLETION_PORT_H_
