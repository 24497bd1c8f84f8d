/*
 * Builds a request body as an ordered list: each append fills a fresh element with its kind and
 * the fields that kind uses, leaves the rest at their defaults, and moves it to the end of the
 * shared vector. Call order is therefore body order.
 */
#include "engine/net/upload_data.h"

#include <utility>

namespace net {

void UploadData::AppendBytes(std::vector<uint8_t> bytes) {
  UploadElement element;
  element.kind = UploadElement::Kind::kBytes;
  element.bytes = std::move(bytes);
  elements_.push_back(std::move(element));
}

void UploadData::AppendFileRange(base::FilePath path,
                                 uint64_t offset,
                                 uint64_t length,
                                 base::Time expected_modification_time) {
  UploadElement element;
  element.kind = UploadElement::Kind::kFile;
  element.path = std::move(path);
  element.offset = offset;
  element.length = length;
  element.expected_modification_time = expected_modification_time;
  elements_.push_back(std::move(element));
}

// Sets no getter, so an element appended here with kChunkedDataPipe has a null one.
void UploadData::AppendStream(UploadElement::Kind kind, std::string stream_id) {
  UploadElement element;
  element.kind = kind;
  element.stream_id = std::move(stream_id);
  elements_.push_back(std::move(element));
}

void UploadData::AppendChunkedDataPipe(ChunkedDataPipeGetterRemote getter, std::string stream_id) {
  UploadElement element;
  element.kind = UploadElement::Kind::kChunkedDataPipe;
  element.stream_id = std::move(stream_id);
  // The remote is moved in and lives until the last element copy pointing to it is gone.
  element.chunked_data_pipe_getter =
      std::make_shared<const ChunkedDataPipeGetterRemote>(std::move(getter));
  elements_.push_back(std::move(element));
}

}  // namespace net
