// The encoding script's native functions: the Encoding standard's labels and decoders (UTF-8 and
// UTF-16 here, the single-byte encodings from tables read once from ICU, the multi-byte ones
// through ICU's converters, streaming), UTF-8 encoding into new or given buffers, and the
// forgiving base64 of atob() and btoa().
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_ENCODING_NATIVES_H_
#define ENGINE_RENDERER_ENCODING_NATIVES_H_

#include <v8.h>

#include <string>
#include <string_view>

#include "engine/renderer/render_frame.h"

namespace content {

// The encoding's name (lower case, "utf-8", "windows-1252", …) for a label, with surrounding
// ASCII whitespace ignored and letters in either case; empty for a label the standard does not
// list or whose encoding ICU cannot decode. The labels of "replacement" answer "replacement".
std::string EncodingForLabel(std::string_view label);

void AddEncodingNatives(v8::Local<v8::Context> context,
                        v8::Local<v8::Object> natives,
                        RenderFrame::NativeLink* link);

}  // namespace content

#endif  // ENGINE_RENDERER_ENCODING_NATIVES_H_
