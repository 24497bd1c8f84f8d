// UploadData: the body of a request, as the network service keeps it: elements in order, each
// bytes, a range of a file, or a stream (a data pipe, whose length is known, or a chunked data
// pipe, whose length arrives later). Offsets and lengths are 64-bit: a range may lie anywhere in
// a file of any size. A chunked stream's element carries the remote of its getter
// (chunked_data_pipe_getter.h), shared by the copies of the element; readers clone it.
//
// Threading: any; one thread at a time.
#ifndef ENGINE_NET_UPLOAD_DATA_H_
#define ENGINE_NET_UPLOAD_DATA_H_

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/time.h"
#include "engine/net/chunked_data_pipe_getter.h"

namespace net {

struct UploadElement {
  enum class Kind { kBytes = 0, kFile = 1, kDataPipe = 2, kChunkedDataPipe = 3 };
  // A file range that reaches the end of the file.
  static constexpr uint64_t kToEndOfFile = std::numeric_limits<uint64_t>::max();

  Kind kind = Kind::kBytes;
  // kBytes.
  std::vector<uint8_t> bytes;
  // kFile; a null modification time: not checked.
  base::FilePath path;
  uint64_t offset = 0;
  uint64_t length = kToEndOfFile;
  base::Time expected_modification_time;
  // kDataPipe, kChunkedDataPipe: the stream's id in the network service.
  std::string stream_id;
  // kChunkedDataPipe: the getter that streams the body; null when none was given.
  std::shared_ptr<const ChunkedDataPipeGetterRemote> chunked_data_pipe_getter;
};

class UploadData {
 public:
  void AppendBytes(std::vector<uint8_t> bytes);
  void AppendFileRange(base::FilePath path,
                       uint64_t offset,
                       uint64_t length,
                       base::Time expected_modification_time);
  void AppendStream(UploadElement::Kind kind, std::string stream_id);
  void AppendChunkedDataPipe(ChunkedDataPipeGetterRemote getter, std::string stream_id);

  const std::vector<UploadElement>& elements() const { return elements_; }

 private:
  std::vector<UploadElement> elements_;
};

}  // namespace net

#endif  // ENGINE_NET_UPLOAD_DATA_H_
