#include "engine/renderer/compression_natives.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/renderer/script_natives.h"
#include "engine/renderer/web_interfaces.h"

namespace content {

namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// Output grows in pieces of this size; each piece becomes one chunk of the readable side.
constexpr size_t kOutputPiece = 64 * 1024;

// zlib's window bits for each format: the zlib wrapper, none, or the gzip wrapper.
int WindowBitsFor(std::string_view format) {
  if (format == "deflate")
    return MAX_WBITS;
  if (format == "deflate-raw")
    return -MAX_WBITS;
  if (format == "gzip")
    return MAX_WBITS + 16;
  return 0;
}

class Codec {
 public:
  Codec(bool decompress, int window_bits) : decompress_(decompress) {
    const int status = decompress ? inflateInit2(&stream_, window_bits)
                                  : deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED,
                                                 window_bits, 8, Z_DEFAULT_STRATEGY);
    ready_ = status == Z_OK;
  }
  Codec(const Codec&) = delete;
  Codec& operator=(const Codec&) = delete;
  ~Codec() {
    if (!ready_)
      return;
    if (decompress_)
      inflateEnd(&stream_);
    else
      deflateEnd(&stream_);
  }

  bool ready() const { return ready_; }

  // Runs `input` through the codec (and, with `finish`, ends the stream), appending the pieces
  // of output to `out`; false with `error` set for input that is no stream of the format, data
  // after its end, an end before the stream's own, or more output than a page may hold.
  bool Push(std::string_view input,
            bool finish,
            std::vector<std::string>* out,
            std::string* error) {
    if (decompress_ && ended_ && !input.empty()) {
      *error = "There is data after the end of the compressed stream.";
      return false;
    }
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream_.avail_in = static_cast<uInt>(input.size());
    size_t produced = 0;
    while (true) {
      std::string piece(kOutputPiece, '\0');
      stream_.next_out = reinterpret_cast<Bytef*>(piece.data());
      stream_.avail_out = static_cast<uInt>(piece.size());
      int status;
      if (decompress_) {
        status = ended_ ? Z_STREAM_END : inflate(&stream_, Z_NO_FLUSH);
        if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR) {
          *error = "The compressed data is not valid.";
          return false;
        }
        if (status == Z_STREAM_END)
          ended_ = true;
      } else {
        status = deflate(&stream_, finish ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_ERROR) {
          *error = "The data could not be compressed.";
          return false;
        }
      }
      piece.resize(piece.size() - stream_.avail_out);
      produced += piece.size();
      if (produced > kMaxPageBufferBytes) {
        *error = "The stream's output is larger than a page may hold at once.";
        return false;
      }
      if (!piece.empty())
        out->push_back(std::move(piece));
      if (decompress_ && ended_ && stream_.avail_in > 0) {
        *error = "There is data after the end of the compressed stream.";
        return false;
      }
      // More output waits while zlib filled the whole piece; otherwise the input is used up.
      if (stream_.avail_out == 0)
        continue;
      if (!decompress_ && finish && status != Z_STREAM_END)
        continue;
      break;
    }
    if (decompress_ && finish && !ended_) {
      *error = "The compressed stream ended before its end.";
      return false;
    }
    return true;
  }

 private:
  z_stream stream_{};
  bool decompress_;
  bool ready_ = false;
  bool ended_ = false;
};

void Throw(v8::Isolate* isolate, const std::string& message) {
  isolate->ThrowException(
      v8::Exception::TypeError(v8::String::NewFromUtf8(isolate, message.c_str()).ToLocalChecked()));
}

// newCodec(format, decompress): a codec's handle; undefined for a format it does not know.
void NewCodec(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::String::Utf8Value format(isolate, info[0]);
  const int window_bits = *format ? WindowBitsFor(std::string_view(*format, format.length())) : 0;
  if (window_bits == 0)
    return;
  auto codec = std::make_unique<Codec>(info[1]->BooleanValue(isolate), window_bits);
  if (!codec->ready())
    return Throw(isolate, "The codec could not be made.");
  v8::Local<v8::Object> handle;
  if (NewOwningHandle(context, std::move(codec)).ToLocal(&handle))
    info.GetReturnValue().Set(handle);
}

// codecPush(handle, bytes or undefined, finish): an array of Uint8Arrays; throws a TypeError for
// what the codec refuses.
void CodecPush(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Codec* codec = OwnedByHandle<Codec>(info[0]);
  if (!codec)
    return Throw(isolate, "Not a codec.");
  std::string_view input;
  if (info[1]->IsArrayBufferView()) {
    v8::Local<v8::ArrayBufferView> view = info[1].As<v8::ArrayBufferView>();
    if (view->ByteLength() > 0) {
      input =
          std::string_view(static_cast<const char*>(view->Buffer()->Data()) + view->ByteOffset(),
                           view->ByteLength());
    }
  }
  std::vector<std::string> pieces;
  std::string error;
  if (!codec->Push(input, info[2]->BooleanValue(isolate), &pieces, &error))
    return Throw(isolate, error);
  std::vector<v8::Local<v8::Value>> chunks;
  chunks.reserve(pieces.size());
  for (const std::string& piece : pieces) {
    v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, piece.size());
    std::memcpy(buffer->Data(), piece.data(), piece.size());
    chunks.push_back(v8::Uint8Array::New(buffer, 0, piece.size()));
  }
  info.GetReturnValue().Set(v8::Array::New(isolate, chunks.data(), chunks.size()));
}

}  // namespace

void AddCompressionNatives(v8::Local<v8::Context> context,
                           v8::Local<v8::Object> natives,
                           RenderFrame::NativeLink* /*link*/) {
  SetNativeFunctions(context, natives, {{"newCodec", NewCodec}, {"codecPush", CodecPush}});
}

}  // namespace content
