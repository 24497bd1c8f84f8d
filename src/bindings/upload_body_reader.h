// UploadBodyReader: a request body element that streams through a chunked data pipe, as scripts
// see it. Its length arrives only later, so it cannot be handed over as bytes; instead the script
// reads it chunk by chunk:
//
//   const view = new Uint8Array(16384);
//   for (let n; (n = await element.body.read(view)) > 0;) consume(view.subarray(0, n));
//
// kUploadBodyReadMethodName takes a byte view (a typed array or a data view) and answers a promise
// of the number of bytes written into it: 0 at the end of the body (and for every read after it),
// or a rejection with an Error whose message is the network error's text (net::ErrorToString):
// kUploadBodyFailedError when the getter went before the size was known, the size was smaller
// than what was read, or the pipe failed before the size arrived; the text of the size's own error
// when the getter answered one; the insufficient-resources text when no pipe could be made. A
// call without a byte view throws a TypeError naming the argument.
//
// The first read starts the stream: the reader clones the element's getter
// (net::ChunkedDataPipeGetterRemote), asks it for the total size, makes a data pipe and has the
// getter write into it; reads take what has arrived, or wait for the pipe. Sizes and counts are
// 64-bit throughout. At most one read waits at a time: a read while another waits replaces it, and
// the replaced read is rejected with kUploadBodyReadReplacedError rather than left unsettled. A
// waiting read keeps its reader alive (the script may drop the element meanwhile); settling lets
// go.
//
// Ownership: made by the upload-data converter and owned by its wrapper (deleted when the wrapper
// is collected); it keeps a counted reference on the request's body, so the element it streams
// lives as long as it does. Threading: the isolate's thread (the main thread of the main process),
// which also runs the pipe's watcher and the getter's answers.
#ifndef SRC_BINDINGS_UPLOAD_BODY_READER_H_
#define SRC_BINDINGS_UPLOAD_BODY_READER_H_

#include <v8.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/base/weak_ptr.h"
#include "engine/ipc/data_pipe.h"
#include "engine/net/chunked_data_pipe_getter.h"
#include "engine/net/upload_data.h"
#include "engine/v8/wrappable.h"
#include "engine/v8/wrapper_info.h"
#include "src/bindings/script_promise.h"

namespace brindlex {

inline constexpr char kUploadBodyReaderTypeName[] = "UploadBodyReader";
inline constexpr std::string_view kUploadBodyReadMethodName = "read";
// The text of net::ERR_FAILED, which ends a body whose stream broke.
inline constexpr std::string_view kUploadBodyFailedError = "net::ERR_FAILED";
inline constexpr std::string_view kUploadBodyReadReplacedError =
    "A later read of the upload body replaced this one";
// The capacity of the pipe the getter writes into.
inline constexpr size_t kUploadBodyPipeCapacity = 64 * 1024;

class UploadBodyReader : public v8_helpers::Wrappable<UploadBodyReader> {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kUploadBodyReaderTypeName};

  // `element` is one of `body`'s elements, of the chunked data-pipe kind.
  UploadBodyReader(v8::Isolate* isolate,
                   std::shared_ptr<const net::UploadData> body,
                   const net::UploadElement* element);

  // The script method (see the file comment).
  v8::Local<v8::Promise> Read(v8::Isolate* isolate, v8::Local<v8::ArrayBufferView> view);

 private:
  ~UploadBodyReader() override;

  // v8_helpers::WrappableBase:
  void BuildClassTemplate(v8::Isolate* isolate,
                          v8::Local<v8::FunctionTemplate> class_template) override;

  // A count of bytes read (0 at the end), a network error, or net::ERR_IO_PENDING when the read
  // waits for the pipe or the size.
  int64_t ReadStep(v8::Local<v8::ArrayBufferView> view);
  // 0, or the error that ends the body before it started.
  int32_t StartStream();
  void WatchConsumer();
  void OnReadable(ipc::DataPipeResult result);
  void OnSize(int32_t status, uint64_t size);
  void OnGetterDisconnected();
  // Ends the waiting read with `status` (a count or an error) and lets the stream go.
  void FinishPending(int64_t status);
  // Settles the waiting read's promise; a count resolves, an error rejects.
  void SettlePending(int64_t result);
  static void Settle(ScriptPromise promise, int64_t result);

  bool read_pending() const { return !pending_promise_.IsEmpty(); }

  v8::Isolate* const isolate_;
  int32_t status_ = 0;
  const std::shared_ptr<const net::UploadData> body_;
  const net::UploadElement* const element_;
  net::ChunkedDataPipeGetterRemote getter_;
  // Set once the stream was started: a failed pipe does not start it again.
  bool started_ = false;
  ipc::DataPipeConsumer consumer_;
  ipc::DataPipeWatcher watcher_;
  uint64_t total_size_ = 0;
  bool size_known_ = false;
  uint64_t bytes_read_ = 0;
  bool done_ = false;
  v8::Global<v8::ArrayBufferView> pending_buffer_;
  ScriptPromise pending_promise_;
  // The reader's own wrapper while a read waits.
  v8::Global<v8::Object> pending_self_;
  base::WeakPtrFactory<UploadBodyReader> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_BINDINGS_UPLOAD_BODY_READER_H_
