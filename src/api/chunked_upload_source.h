// ScriptChunkedUploadSource: a request body that the application's script produces piece by
// piece, for a script URL request whose body option is a function (script_url_request.h). The
// request's body is a chunked data pipe whose getter is this object: when the network side starts
// reading, the function is called with the source, and the script pushes the body through it.
//
//   body: async (source) => {
//     for (const piece of pieces) await source.write(piece);   // one write at a time
//     source.done();                                            // the body's length is now known
//   }
//
// kChunkedUploadWriteMethod(chunk) answers a promise that resolves once the chunk went into the
// body's pipe: the pipe holds a bounded amount, so a script that waits for each write sends no
// faster than the network takes. The chunk is copied at once (the script may change its buffer as
// soon as the call returns). A write is rejected, and changes nothing, when the chunk is no byte
// view (kChunkNotBytesError), another write waits (kWritePendingError) or the body was done
// (kUploadDoneError); a pipe whose reader went rejects with kWriteFailedPrefix and the pipe's
// result code, and ends the source. kChunkedUploadDoneMethod() tells the network side the body's
// length (the sum of the chunks accepted) and ends the source, once a write under way is in;
// later, it does nothing.
//
// A start of reading after the source ended is logged (kReadAfterEndLog) and the pipe is closed;
// one before it calls the function again with a fresh pipe (an authenticated retry reads the body
// again).
//
// Ownership: its wrapper owns it; the request pins the wrapper while it runs. Threading: the main
// thread of the process (the pipe's answers arrive there).
#ifndef SRC_API_CHUNKED_UPLOAD_SOURCE_H_
#define SRC_API_CHUNKED_UPLOAD_SOURCE_H_

#include <v8.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/base/weak_ptr.h"
#include "engine/ipc/data_pipe.h"
#include "engine/net/chunked_data_pipe_getter.h"
#include "engine/v8/arguments.h"
#include "engine/v8/wrapper_info.h"
#include "src/bindings/script_promise.h"
#include "src/bindings/wrapped_native_object.h"

namespace brindlex {

inline constexpr char kChunkedUploadSourceTypeName[] = "ChunkedUploadSource";
inline constexpr std::string_view kChunkedUploadWriteMethod = "write";
inline constexpr std::string_view kChunkedUploadDoneMethod = "done";

inline constexpr std::string_view kChunkNotBytesError = "A chunk must be a byte view";
inline constexpr std::string_view kWritePendingError = "Only one write may be pending at a time";
inline constexpr std::string_view kUploadDoneError = "The upload body was already done";
inline constexpr std::string_view kWriteFailedPrefix = "Writing failed with ";
inline constexpr std::string_view kReadAfterEndLog =
    "The upload body was asked for again after it ended";
static_assert(kChunkNotBytesError.size() == 27 && kWritePendingError.size() == 39 &&
              kUploadDoneError.size() == 32 && kWriteFailedPrefix.size() == 20 &&
              kReadAfterEndLog.size() == 50);

class ScriptChunkedUploadSource : public WrappedNativeObject, public net::ChunkedDataPipeGetter {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kChunkedUploadSourceTypeName};

  // A source around `body_function`, with its wrapper; null when the wrapper cannot be made.
  static ScriptChunkedUploadSource* Create(v8::Isolate* isolate,
                                           v8::Local<v8::Function> body_function);

  ~ScriptChunkedUploadSource() override;

  // net::ChunkedDataPipeGetter:
  void GetSize(GetSizeCallback callback) override;
  void StartReading(ipc::DataPipeProducer producer) override;

 private:
  ScriptChunkedUploadSource(v8::Isolate* isolate, v8::Local<v8::Function> body_function);

  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);

  v8::Local<v8::Promise> Write(v8_helpers::Arguments* arguments);
  void Done();
  // Writes what fits of the pending chunk; waits for room for the rest.
  void WritePending();
  void OnWriteComplete(ipc::DataPipeResult result);
  void Finish();

  GetSizeCallback size_callback_;
  ipc::DataPipeProducer data_producer_;
  ipc::DataPipeWatcher producer_watcher_;
  bool writing_ = false;
  // Done() came while a write was under way.
  bool done_after_write_ = false;
  uint64_t bytes_written_ = 0;
  v8::Isolate* const isolate_;
  v8::Global<v8::Function> body_function_;
  // The chunk being written and how much of it went.
  std::vector<uint8_t> chunk_;
  size_t chunk_offset_ = 0;
  ScriptPromise write_promise_;
  base::WeakPtrFactory<ScriptChunkedUploadSource> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_API_CHUNKED_UPLOAD_SOURCE_H_
