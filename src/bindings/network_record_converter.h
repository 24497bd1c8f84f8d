// The network service's records as scripts see them, and back: a response's headers, a
// request's headers and its upload data.
//
// Response headers to script: one property per distinct name, lower-cased, holding the array of
// that name's values in line order (properties in byte order of the names). From script: each
// own enumerable property adds one line per array element, or one line for any other value (its
// text).
// Request headers: one property per header, named as set, holding its value text.
// Upload data: an array with one object per element, each with "type" first:
//   "rawData": "bytes" (a buffer holding a copy of the bytes);
//   "file": "file" and "filePath" (the path), kUploadOffsetKey and kUploadLengthKey (numbers:
//     the whole 64-bit values, exact up to 2^53; -1 as the length of a range that reaches the
//     end of the file), kUploadModificationTimeKey (seconds since 1970, 0 for none);
//   "blob": "blobUUID" (the stream's id);
//   "stream": a chunked stream, its reader (upload_body_reader.h) under kUploadBodyKey.
// Upload body from script: an array of such objects; "rawData" takes "bytes", "file" takes
// "filePath" (required) with the optional offset (default 0), length (default: to the end) and
// modification time; other types are skipped.
//
// A header name that is not an HTTP token, or a name or value that holds CR, LF or NUL, fails
// the conversion from script: no text from a script can add header lines of its own. So do an
// offset or length that is not a whole number from 0 to 2^53.
//
// Conversions from script return false on a value of the wrong shape and leave the destination
// as it was. Threading: on the isolate's thread, in a handle scope with a context entered.
#ifndef SRC_BINDINGS_NETWORK_RECORD_CONVERTER_H_
#define SRC_BINDINGS_NETWORK_RECORD_CONVERTER_H_

#include <v8.h>

#include <memory>
#include <string_view>

#include "engine/net/http_headers.h"
#include "engine/net/upload_data.h"

namespace brindlex {

// Upload data keys: offset (6 characters), length (6), modification time (16).
inline constexpr std::string_view kUploadOffsetKey = "offset";
inline constexpr std::string_view kUploadLengthKey = "length";
inline constexpr std::string_view kUploadModificationTimeKey = "modificationTime";
// The reader of a chunked stream (4 characters).
inline constexpr std::string_view kUploadBodyKey = "body";
// Element kinds: bytes (7 characters), data pipe (4), chunked data pipe (6).
inline constexpr std::string_view kUploadBytesType = "rawData";
inline constexpr std::string_view kUploadFileType = "file";
inline constexpr std::string_view kUploadDataPipeType = "blob";
inline constexpr std::string_view kUploadChunkedDataPipeType = "stream";

// `headers` may be null: an empty object.
v8::Local<v8::Value> NetworkValueToScript(v8::Isolate* isolate,
                                          const net::HttpResponseHeaders* headers);
bool ResponseHeadersFromValue(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              net::HttpResponseHeaders* headers);
v8::Local<v8::Object> RequestHeadersToScript(v8::Isolate* isolate,
                                             const net::HttpRequestHeaders& headers);
bool RequestHeadersFromValue(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             net::HttpRequestHeaders* headers);
// A chunked stream's reader keeps `upload` alive.
v8::Local<v8::Array> UploadDataToScript(v8::Isolate* isolate,
                                        std::shared_ptr<const net::UploadData> upload);
bool UploadBodyFromValue(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         std::unique_ptr<net::UploadData>* upload);

}  // namespace brindlex

#endif  // SRC_BINDINGS_NETWORK_RECORD_CONVERTER_H_
