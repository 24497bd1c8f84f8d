#include "src/bindings/upload_body_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/ipc/data_pipe.h"
#include "engine/net/chunked_data_pipe_getter.h"
#include "engine/net/net_errors.h"
#include "engine/net/upload_data.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/bindings/network_record_converter.h"

namespace brindlex {
namespace {

enum class SizeAnswer { kAtOnce, kAfterWriting, kNever };

// A body that a slow producer writes: one chunk per task, waiting whenever the pipe is full.
class SlowBody : public net::ChunkedDataPipeGetter {
 public:
  struct Options {
    std::string bytes;
    size_t chunk = 1000;
    SizeAnswer size_answer = SizeAnswer::kAtOnce;
    int32_t size_status = net::OK;
    // The size it reports; the length of `bytes` when unset.
    std::optional<uint64_t> reported_size;
    // It closes the pipe after this many bytes; all of them when unset.
    std::optional<size_t> close_after;
  };

  explicit SlowBody(Options options) : options_(std::move(options)) {}

  // Runs once the producer has closed its pipe.
  void set_on_written(base::OnceClosure on_written) { on_written_ = std::move(on_written); }
  // Runs right after the first chunk went into the pipe, before anyone could be told of it.
  void set_on_first_chunk(base::OnceClosure on_first_chunk) {
    on_first_chunk_ = std::move(on_first_chunk);
  }

  // net::ChunkedDataPipeGetter:
  void GetSize(GetSizeCallback callback) override {
    if (options_.size_answer == SizeAnswer::kAtOnce)
      return AnswerSize(std::move(callback));
    size_callback_ = std::move(callback);
  }
  void StartReading(ipc::DataPipeProducer producer) override {
    producer_ = std::move(producer);
    written_ = 0;
    PostWrite();
  }

 private:
  void AnswerSize(GetSizeCallback callback) {
    const uint64_t size = options_.reported_size.value_or(options_.bytes.size());
    std::move(callback).Run(options_.size_status, options_.size_status == net::OK ? size : 0);
  }

  void PostWrite() {
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(&SlowBody::WriteChunk, weak_factory_.GetWeakPtr()));
  }

  void WriteChunk() {
    const size_t end =
        std::min(options_.close_after.value_or(options_.bytes.size()), options_.bytes.size());
    if (written_ >= end)
      return Finish();
    size_t count = std::min(options_.chunk, end - written_);
    const ipc::DataPipeResult result =
        producer_.WriteData(options_.bytes.data() + written_, &count);
    if (result == ipc::DataPipeResult::kShouldWait) {
      watcher_.Watch(producer_,
                     base::BindRepeating(&SlowBody::OnWritable, weak_factory_.GetWeakPtr()));
      return;
    }
    if (result != ipc::DataPipeResult::kOk)
      return Finish();
    written_ += count;
    if (on_first_chunk_)
      std::move(on_first_chunk_).Run();
    PostWrite();
  }

  void OnWritable(ipc::DataPipeResult) {
    watcher_.Cancel();
    PostWrite();
  }

  void Finish() {
    watcher_.Cancel();
    producer_.Close();
    if (size_callback_ && options_.size_answer == SizeAnswer::kAfterWriting)
      AnswerSize(std::move(size_callback_));
    if (on_written_)
      std::move(on_written_).Run();
  }

  const Options options_;
  GetSizeCallback size_callback_;
  ipc::DataPipeProducer producer_;
  ipc::DataPipeWatcher watcher_;
  size_t written_ = 0;
  base::OnceClosure on_written_;
  base::OnceClosure on_first_chunk_;
  base::WeakPtrFactory<SlowBody> weak_factory_{this};
};

// 150,000 bytes of letters: more than twice the pipe's capacity.
std::string LongBody() {
  std::string body(150000, 'a');
  for (size_t i = 0; i < body.size(); ++i)
    body[i] = static_cast<char>('a' + (i * 7) % 26);
  return body;
}

class UploadBodyReaderTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    RunScript(R"(
      globalThis.readAll = async (reader, viewSize) => {
        const view = new Uint8Array(viewSize);
        let text = '';
        for (let n; (n = await reader.read(view)) > 0;)
          text += String.fromCharCode.apply(null, view.subarray(0, n));
        return text;
      };
    )");
  }

  void TearDown() override {
    body_.reset();
    RunUntilIdle();
    V8Test::TearDown();
  }

  // Gives the script `upload`, a body of one chunked stream served by `body_` (none: a stream
  // element without a getter).
  void ExposeUpload(std::optional<SlowBody::Options> options) {
    auto upload = std::make_shared<net::UploadData>();
    upload->AppendBytes({'x'});
    if (options) {
      body_ = std::make_unique<SlowBody>(std::move(*options));
      upload->AppendChunkedDataPipe(body_->BindNewRemote(), "stream-1");
    } else {
      upload->AppendStream(net::UploadElement::Kind::kChunkedDataPipe, "stream-1");
    }
    SetGlobal("upload", UploadDataToScript(isolate(), std::move(upload)));
  }

  // Runs the tasks until the promise that `expression` answers settles: "ok <value>" or
  // "error <message>".
  std::string Await(const std::string& expression) {
    RunScript("globalThis.outcome = undefined; Promise.resolve(" + expression +
              ").then(v => outcome = 'ok ' + v, e => outcome = 'error ' + e.message);");
    for (int i = 0; i < 10000; ++i) {
      isolate()->PerformMicrotaskCheckpoint();
      if (!RunScript("outcome")->IsUndefined())
        break;
      RunUntilIdle();
    }
    return RunScriptToString("outcome");
  }

  // Runs `source` when it is run.
  base::OnceClosure ScriptRun(std::string source) {
    return base::BindOnce(
        [](UploadBodyReaderTest* test, const std::string& source) { test->RunScript(source); },
        this, std::move(source));
  }

  std::unique_ptr<SlowBody> body_;
};

TEST_F(UploadBodyReaderTest, ReadsAStreamedBodyInChunks) {
  const std::string long_body = LongBody();
  // Made whole here: GCC's optimiser takes the brace-initialised options of a case table for
  // strings read before they are set.
  auto body = [](std::string bytes, size_t chunk, SizeAnswer size_answer) {
    SlowBody::Options options;
    options.bytes = std::move(bytes);
    options.chunk = chunk;
    options.size_answer = size_answer;
    return options;
  };
  struct Case {
    const char* name;
    SlowBody::Options options;
    int view_size;
    std::string expected;
  } cases[] = {
      {"the size first, a slow producer", body(long_body, 1000, SizeAnswer::kAtOnce), 4096,
       "ok " + long_body},
      {"the size after the writing", body(long_body, 777, SizeAnswer::kAfterWriting), 5000,
       "ok " + long_body},
      {"an empty body", body("", 10, SizeAnswer::kAtOnce), 16, "ok "},
      {"an empty body whose size comes last", body("", 10, SizeAnswer::kAfterWriting), 16, "ok "},
      {"a view larger than the body", body("abc", 10, SizeAnswer::kAtOnce), 4096, "ok abc"},
      {"one byte at a time", body("streamed", 1, SizeAnswer::kAfterWriting), 1, "ok streamed"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ExposeUpload(test.options);
    EXPECT_EQ(Await("readAll(upload[1].body, " + std::to_string(test.view_size) + ")"),
              test.expected);
    // The end stays the end, without the pipe.
    EXPECT_EQ(Await("upload[1].body.read(new Uint8Array(8))"), "ok 0");
  }
}

TEST_F(UploadBodyReaderTest, ABrokenStreamRejectsWithTheNetworkErrorText) {
  struct Case {
    const char* name;
    std::optional<SlowBody::Options> options;
    bool getter_goes_after_writing;
    const char* expected;
  } cases[] = {
      {"a size smaller than what was read",
       SlowBody::Options{"abcdef", 10, SizeAnswer::kAfterWriting, net::OK, 3}, false,
       "error net::ERR_FAILED"},
      {"a pipe that ends short of the size",
       SlowBody::Options{"abcdef", 1, SizeAnswer::kAfterWriting, net::OK, std::nullopt, 3}, false,
       "error net::ERR_FAILED"},
      {"the getter's own error",
       SlowBody::Options{"abcdef", 10, SizeAnswer::kAtOnce, net::ERR_ABORTED}, false,
       "error net::ERR_ABORTED"},
      {"the getter gone before the size", SlowBody::Options{"abcdef", 10, SizeAnswer::kNever}, true,
       "error net::ERR_FAILED"},
      {"a stream element without a getter", std::nullopt, false, "error net::ERR_FAILED"},
  };
  for (Case& test : cases) {
    SCOPED_TRACE(test.name);
    ExposeUpload(test.options);
    if (test.getter_goes_after_writing) {
      body_->set_on_written(base::BindOnce(
          [](std::unique_ptr<SlowBody>* body) {
            base::SequencedTaskRunner::GetCurrentDefault()->DeleteSoon(FROM_HERE, std::move(*body));
          },
          &body_));
    }
    EXPECT_EQ(Await("readAll(upload[1].body, 4)"), test.expected);
    // A failed body stays failed.
    EXPECT_EQ(Await("upload[1].body.read(new Uint8Array(8))"), test.expected);
  }
}

TEST_F(UploadBodyReaderTest, AReadThatIsReplacedIsRejected) {
  ExposeUpload(SlowBody::Options{"replaced", 100, SizeAnswer::kAfterWriting});
  EXPECT_EQ(Await(R"((async () => {
      const reader = upload[1].body;
      const first = reader.read(new Uint8Array(4)).catch(e => e.message);
      const second = reader.read(new Uint8Array(4));
      return [await first, await second].join('|');
    })())"),
            "ok " + std::string(kUploadBodyReadReplacedError) + "|4");
}

TEST_F(UploadBodyReaderTest, AReadThatFindsBytesWhileAnotherWaitsReplacesIt) {
  ExposeUpload(SlowBody::Options{"abcdefgh", 4, SizeAnswer::kAfterWriting});
  // The first read waits for the producer, which writes its first chunk in a task of its own.
  RunScript(R"(
      globalThis.reader = upload[1].body;
      globalThis.first = reader.read(new Uint8Array(4)).then(n => 'got ' + n, e => e.message);
  )");
  // The second read comes right after that chunk, before the pipe's watcher has told the
  // reader: it takes the chunk at once, and the first read could only have had what follows.
  body_->set_on_first_chunk(ScriptRun(R"(
      const view = new Uint8Array(4);
      globalThis.second = reader.read(view).then(n => String.fromCharCode(...view.subarray(0, n)));
  )"));
  RunUntilIdle();
  EXPECT_EQ(Await("Promise.all([first, second]).then(r => r.join('|'))"),
            "ok " + std::string(kUploadBodyReadReplacedError) + "|abcd");
}

TEST_F(UploadBodyReaderTest, ReadNeedsAByteView) {
  ExposeUpload(SlowBody::Options{"abc"});
  for (const char* bad : {"upload[1].body.read(42)", "upload[1].body.read()",
                          "upload[1].body.read(new ArrayBuffer(4))"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(RunScriptExpectingException(bad).rfind("TypeError: ", 0), 0u);
  }
  EXPECT_EQ(RunScriptExpectingException("upload[1].body.read.call({}, new Uint8Array(1))")
                .rfind("TypeError: ", 0),
            0u);
  EXPECT_EQ(Await("readAll(upload[1].body, 2)"), "ok abc");
}

}  // namespace
}  // namespace brindlex
