// Writing a heap snapshot of an isolate into an open file, in the engine's JSON snapshot format
// (what developer tools load).
//
//   base::File file(path, base::File::FLAG_CREATE_ALWAYS | base::File::FLAG_WRITE);
//   bool written = WriteHeapSnapshotToFile(isolate, &file);
//
// Threading: on the isolate's thread, which it blocks until the whole snapshot is written; the
// thread must be allowed to block on files. The file stays the caller's.
#ifndef SRC_BINDINGS_HEAP_SNAPSHOT_H_
#define SRC_BINDINGS_HEAP_SNAPSHOT_H_

#include <v8.h>

#include "engine/base/file.h"

namespace brindlex {

// The engine hands the snapshot over in chunks of this size.
inline constexpr int kHeapSnapshotChunkSize = 65536;

// True when the whole snapshot was written at the file's current position. False, without taking
// a snapshot, for a null or invalid file; false when a write falls short (a full disk), in which
// case the file holds a truncated snapshot. The snapshot is released either way.
bool WriteHeapSnapshotToFile(v8::Isolate* isolate, base::File* file);

}  // namespace brindlex

#endif  // SRC_BINDINGS_HEAP_SNAPSHOT_H_
