#include "src/bindings/upload_body_reader.h"

#include <algorithm>
#include <utility>

#include "engine/base/logging.h"
#include "engine/net/net_errors.h"
#include "src/bindings/isolate_scopes.h"
#include "src/bindings/object_template_builder.h"

namespace brindlex {

UploadBodyReader::UploadBodyReader(v8::Isolate* isolate,
                                   std::shared_ptr<const net::UploadData> body,
                                   const net::UploadElement* element)
    : isolate_(isolate), body_(std::move(body)), element_(element) {}

UploadBodyReader::~UploadBodyReader() = default;

void UploadBodyReader::BuildClassTemplate(v8::Isolate* isolate,
                                          v8::Local<v8::FunctionTemplate> class_template) {
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(),
                              kUploadBodyReaderTypeName)
      .SetMethod(kUploadBodyReadMethodName, &UploadBodyReader::Read);
}

v8::Local<v8::Promise> UploadBodyReader::Read(v8::Isolate* isolate,
                                              v8::Local<v8::ArrayBufferView> view) {
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  // A read replaces the one that waits, whether or not it must wait itself: bytes that have come
  // meanwhile go to the newer view, so the older read could only get bytes that follow them.
  // Nothing else would ever settle the read it replaces.
  ScriptPromise replaced = std::move(pending_promise_);
  pending_buffer_.Reset();
  const int64_t result = ReadStep(view);
  if (result == net::ERR_IO_PENDING) {
    pending_promise_ = std::move(promise);
    v8::Local<v8::Object> wrapper;
    if (GetWrapper(isolate).ToLocal(&wrapper))
      pending_self_.Reset(isolate, wrapper);
  } else {
    pending_self_.Reset();
  }
  ScopedIsolateLock lock(isolate);
  if (!replaced.IsEmpty())
    replaced.RejectWithMessage(kUploadBodyReadReplacedError);
  if (result != net::ERR_IO_PENDING)
    Settle(std::move(promise), result);
  return handle;
}

int64_t UploadBodyReader::ReadStep(v8::Local<v8::ArrayBufferView> view) {
  if (!started_) {
    started_ = true;
    status_ = StartStream();
  }
  if (status_ != 0)
    return status_;
  if (size_known_ && bytes_read_ == total_size_) {
    done_ = true;
    return 0;
  }
  if (!watcher_.IsWatching())
    WatchConsumer();

  size_t wanted = view->ByteLength();
  if (size_known_)
    wanted = static_cast<size_t>(std::min<uint64_t>(wanted, total_size_ - bytes_read_));
  // An empty view has nothing to take: it neither waits nor touches the pipe.
  if (wanted == 0)
    return 0;
  uint8_t* data = static_cast<uint8_t*>(view->Buffer()->Data()) + view->ByteOffset();
  size_t count = wanted;
  const ipc::DataPipeResult result = consumer_.is_valid()
                                         ? consumer_.ReadData(data, &count)
                                         : ipc::DataPipeResult::kFailedPrecondition;
  if (result == ipc::DataPipeResult::kShouldWait) {
    pending_buffer_.Reset(isolate_, view);
    return net::ERR_IO_PENDING;
  }
  if (result != ipc::DataPipeResult::kOk) {
    if (size_known_)
      return net::ERR_FAILED;
    // The pipe ended before the size came: the size decides whether that was the whole body.
    pending_buffer_.Reset(isolate_, view);
    watcher_.Cancel();
    consumer_.Close();
    return net::ERR_IO_PENDING;
  }
  bytes_read_ += count;
  if (size_known_ && bytes_read_ == total_size_)
    done_ = true;
  return static_cast<int64_t>(count);
}

int32_t UploadBodyReader::StartStream() {
  for (const net::UploadElement& element : body_->elements()) {
    if (element.kind != net::UploadElement::Kind::kChunkedDataPipe || &element != element_)
      continue;
    if (element.chunked_data_pipe_getter)
      getter_ = element.chunked_data_pipe_getter->Clone();
  }
  // Without a getter nothing would ever answer the read.
  if (!getter_.is_bound())
    return net::ERR_FAILED;
  getter_.set_disconnect_handler(
      base::BindOnce(&UploadBodyReader::OnGetterDisconnected, weak_factory_.GetWeakPtr()));
  getter_.GetSize(base::BindOnce(&UploadBodyReader::OnSize, weak_factory_.GetWeakPtr()));

  ipc::DataPipeProducer producer;
  ipc::DataPipeConsumer consumer;
  if (!ipc::CreateDataPipe(kUploadBodyPipeCapacity, &producer, &consumer)) {
    producer.Close();
    consumer.Close();
    return net::ERR_INSUFFICIENT_RESOURCES;
  }
  getter_.StartReading(std::move(producer));
  consumer_.Close();
  consumer_ = std::move(consumer);
  return 0;
}

void UploadBodyReader::WatchConsumer() {
  if (!consumer_.is_valid())
    return;
  watcher_.Watch(consumer_,
                 base::BindRepeating(&UploadBodyReader::OnReadable, weak_factory_.GetWeakPtr()));
}

void UploadBodyReader::OnReadable(ipc::DataPipeResult result) {
  // The platform's watcher re-arms itself; the reader arms it only while a read waits, so that
  // a ready pipe with no read waiting does not call back again and again.
  watcher_.Cancel();
  if (pending_buffer_.IsEmpty())
    return;
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::ArrayBufferView> view = pending_buffer_.Get(isolate_);
  pending_buffer_.Reset();
  const int64_t read = ReadStep(view);
  if (read != net::ERR_IO_PENDING)
    SettlePending(read);
}

void UploadBodyReader::OnSize(int32_t status, uint64_t size) {
  status_ = status;
  bool finishing = status != 0;
  if (!finishing) {
    total_size_ = size;
    size_known_ = true;
    if (bytes_read_ == total_size_) {
      if (read_pending())
        done_ = true;
    } else if (bytes_read_ > total_size_) {
      status_ = net::ERR_FAILED;
      finishing = true;
    } else if (read_pending() && !consumer_.is_valid()) {
      // The pipe already ended short of the size.
      status_ = net::ERR_FAILED;
      finishing = true;
    }
  }
  if (!read_pending() || (!done_ && !finishing))
    return;
  FinishPending(status_);
}

void UploadBodyReader::OnGetterDisconnected() {
  if (status_ != 0 || size_known_)
    return;
  status_ = net::ERR_FAILED;
  if (read_pending())
    FinishPending(status_);
}

void UploadBodyReader::FinishPending(int64_t status) {
  watcher_.Cancel();
  consumer_.Close();
  pending_buffer_.Reset();
  getter_.reset();
  SettlePending(status);
}

void UploadBodyReader::SettlePending(int64_t result) {
  ScriptPromise promise = std::move(pending_promise_);
  // Settling may run script (microtasks) that drops the last reference to this reader: keep the
  // wrapper until the promise is settled.
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> self;
  if (!pending_self_.IsEmpty())
    self = pending_self_.Get(isolate_);
  pending_self_.Reset();
  ScopedIsolateLock lock(isolate_);
  Settle(std::move(promise), result);
}

// static
void UploadBodyReader::Settle(ScriptPromise promise, int64_t result) {
  if (result < 0) {
    promise.RejectWithMessage(net::ErrorToString(static_cast<int>(result)));
    return;
  }
  promise.ResolveWith(static_cast<double>(result));
}

}  // namespace brindlex
