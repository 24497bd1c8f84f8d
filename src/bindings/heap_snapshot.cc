/*
 * Streams a V8 heap snapshot into a file the caller has opened. The engine pushes JSON chunks into
 * a stream adapter, which aborts on a short write and records whether the end was reached; that
 * record becomes the result.
 */
#include "src/bindings/heap_snapshot.h"

#include <v8-profiler.h>

namespace brindlex {
namespace {

class FileOutputStream final : public v8::OutputStream {
 public:
  explicit FileOutputStream(base::File* file) : file_(file) {}
  FileOutputStream(const FileOutputStream&) = delete;
  FileOutputStream& operator=(const FileOutputStream&) = delete;

  bool completed() const { return completed_; }

  // v8::OutputStream:
  int GetChunkSize() override { return kHeapSnapshotChunkSize; }
  // A write error or a partial write both differ from the requested size. Aborting stops the
  // serialiser before EndOfStream, so completed_ stays false.
  WriteResult WriteAsciiChunk(char* data, int size) override {
    return file_->WriteAtCurrentPos(data, size) == size ? kContinue : kAbort;
  }
  void EndOfStream() override { completed_ = true; }

 private:
  base::File* const file_;
  bool completed_ = false;
};

}  // namespace

bool WriteHeapSnapshotToFile(v8::Isolate* isolate, base::File* file) {
  if (!file || !file->IsValid())
    return false;
  const v8::HeapSnapshot* snapshot = isolate->GetHeapProfiler()->TakeHeapSnapshot();
  if (!snapshot)
    return false;
  FileOutputStream stream(file);
  snapshot->Serialize(&stream, v8::HeapSnapshot::kJSON);
  // The engine keeps snapshots until told; this one was only for the file.
  const_cast<v8::HeapSnapshot*>(snapshot)->Delete();
  return stream.completed();
}

}  // namespace brindlex
