/*
 * Streams a request body from script into a data pipe, one chunk at a time. The network side first
 * leaves a size callback and a pipe, and the start of reading calls the script's function with
 * this object's wrapper. Each write then copies its chunk, pushes it as the pipe has room and
 * settles its promise on completion. The stored size callback doubles as the sign that the body is
 * open: ending the source clears it, together with the function and the pipe.
 */
#include "src/api/chunked_upload_source.h"

#include <string>
#include <utility>

#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/net/net_errors.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/object_template_builder.h"

namespace brindlex {

// static
ScriptChunkedUploadSource* ScriptChunkedUploadSource::Create(
    v8::Isolate* isolate,
    v8::Local<v8::Function> body_function) {
  v8::Local<v8::FunctionTemplate> class_template = GetOrCreateClassTemplate(
      isolate, &kWrapperInfo, /*constructor=*/nullptr, &BuildClassTemplate);
  auto* source = new ScriptChunkedUploadSource(isolate, body_function);
  v8::Local<v8::Object> wrapper;
  // Without a wrapper nothing else owns the object, so it is deleted here; after success it must
  // not be.
  if (!source->CreateWrapper(isolate, class_template).ToLocal(&wrapper)) {
    delete source;
    return nullptr;
  }
  return source;
}

ScriptChunkedUploadSource::ScriptChunkedUploadSource(v8::Isolate* isolate,
                                                     v8::Local<v8::Function> body_function)
    : isolate_(isolate), body_function_(isolate, body_function) {}

ScriptChunkedUploadSource::~ScriptChunkedUploadSource() = default;

// static
void ScriptChunkedUploadSource::BuildClassTemplate(v8::Isolate* isolate,
                                                   v8::Local<v8::FunctionTemplate> class_template) {
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(),
                              kChunkedUploadSourceTypeName)
      .SetMethod(kChunkedUploadWriteMethod, &ScriptChunkedUploadSource::Write)
      .SetMethod(kChunkedUploadDoneMethod, &ScriptChunkedUploadSource::Done);
}

void ScriptChunkedUploadSource::GetSize(GetSizeCallback callback) {
  size_callback_ = std::move(callback);
}

void ScriptChunkedUploadSource::StartReading(ipc::DataPipeProducer producer) {
  // Finish() empties the function, so an empty one means that the source has ended.
  if (body_function_.IsEmpty()) {
    LOG(ERROR) << kReadAfterEndLog;
    return;
  }
  // The watch belongs to the pipe that the next line replaces, so it ends first.
  producer_watcher_.Cancel();
  data_producer_ = std::move(producer);
  RunWithWrapper([&](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    CallScriptFunction(isolate, body_function_.Get(isolate), context->Global(), {wrapper});
  });
}

v8::Local<v8::Promise> ScriptChunkedUploadSource::Write(v8_helpers::Arguments* arguments) {
  ScriptPromise promise(arguments->isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  v8::Local<v8::Value> chunk = arguments->PeekNext();
  if (chunk.IsEmpty() || !chunk->IsArrayBufferView()) {
    promise.RejectWithMessage(kChunkNotBytesError);
    return handle;
  }
  if (writing_) {
    promise.RejectWithMessage(kWritePendingError);
    return handle;
  }
  // There is no size callback before GetSize() or after Finish(), and no valid pipe before
  // StartReading().
  if (!size_callback_ || !data_producer_.is_valid()) {
    promise.RejectWithMessage(kUploadDoneError);
    return handle;
  }
  v8::Local<v8::ArrayBufferView> view = chunk.As<v8::ArrayBufferView>();
  // Sized by the view, not by its whole buffer: a 4-byte view into a 16-byte buffer gives a chunk
  // of 4.
  chunk_.resize(view->ByteLength());
  view->CopyContents(chunk_.data(), chunk_.size());
  chunk_offset_ = 0;
  writing_ = true;
  // Counted before the pipe has taken it. Done() reports no total while writing_ is set, and a
  // failed write drops the callback unrun, so a partly written chunk is never reported.
  bytes_written_ += chunk_.size();
  // Stored before WritePending(), which on a pipe error reaches OnWriteComplete() within this call
  // and settles the promise from there.
  write_promise_ = std::move(promise);
  WritePending();
  return handle;
}

void ScriptChunkedUploadSource::WritePending() {
  // With 100 bytes pending and room for 60, count goes in as 100 and comes back as 60; the next
  // round offers the remaining 40. An empty chunk skips the loop and still completes through the
  // posted task.
  while (chunk_offset_ < chunk_.size()) {
    size_t count = chunk_.size() - chunk_offset_;
    const ipc::DataPipeResult result =
        data_producer_.WriteData(chunk_.data() + chunk_offset_, &count);
    if (result == ipc::DataPipeResult::kShouldWait) {
      producer_watcher_.Watch(data_producer_,
                              base::BindRepeating(
                                  [](ScriptChunkedUploadSource* source, ipc::DataPipeResult) {
                                    // Null once the source is gone, since the callback holds it
                                    // weakly.
                                    if (source) {
                                      source->producer_watcher_.Cancel();
                                      source->WritePending();
                                    }
                                  },
                                  weak_factory_.GetWeakPtr()));
      return;
    }
    if (result != ipc::DataPipeResult::kOk)
      return OnWriteComplete(result);
    chunk_offset_ += count;
  }
  // Not inside the write call: the script sees one write in flight until its promise settles.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&ScriptChunkedUploadSource::OnWriteComplete,
                                weak_factory_.GetWeakPtr(), ipc::DataPipeResult::kOk));
}

void ScriptChunkedUploadSource::OnWriteComplete(ipc::DataPipeResult result) {
  // Cleared before Done() can run below, which would otherwise defer itself again.
  writing_ = false;
  chunk_.clear();
  ScriptPromise promise = std::move(write_promise_);
  if (result == ipc::DataPipeResult::kOk) {
    promise.Resolve();
    if (done_after_write_)
      Done();
    return;
  }
  promise.RejectWithMessage(std::string(kWriteFailedPrefix) +
                            std::to_string(static_cast<int>(result)));
  Finish();
}

void ScriptChunkedUploadSource::Done() {
  if (!size_callback_)
    return;
  // The length counts the chunk being written: the body ends once it is in.
  if (writing_) {
    done_after_write_ = true;
    return;
  }
  // Writes of 3 and 5 bytes report 8. The callback runs before Finish() replaces it.
  std::move(size_callback_).Run(net::OK, bytes_written_);
  Finish();
}

// Both callers arrive with writing_ false, so no write promise is left unsettled.
void ScriptChunkedUploadSource::Finish() {
  body_function_.Reset();
  producer_watcher_.Cancel();
  data_producer_ = ipc::DataPipeProducer();
  size_callback_ = GetSizeCallback();
}

}  // namespace brindlex
