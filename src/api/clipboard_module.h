// The clipboard module: scripts read and write the system clipboard (engine/ui/clipboard.h) of
// their thread: text, HTML, RTF, bookmarks, images, raw data under named formats, the formats
// available, and clearing. It keeps no state and has no class; every write goes through one
// clipboard writer, which puts everything the call wrote on the clipboard in one step.
//
//   const { clipboard } = require('brindlex');
//   clipboard.write({ text: 'hello', html: '<b>hello</b>' });
//   clipboard.availableFormats();          // ['text/plain', 'text/html']
//   clipboard.readText('selection');       // the selection buffer
//
// Most functions take an optional last argument, the clipboard type: exactly "selection" picks
// the selection buffer, any other string the copy-and-paste one, and anything that is not a
// string is left for the next parameter (and the copy-and-paste buffer is used). read, readBuffer
// and readBookmark always read the copy-and-paste buffer.
//
// A format name is 1 to ui::kMaxFormatNameLength characters without NUL, and raw data at most
// ui::kMaxFormatDataSize bytes: anything else throws before any of it is copied.
//
// Threading: the calling thread (the main thread of its process); readImage runs a nested loop
// of that thread until the image has been read.
#ifndef SRC_API_CLIPBOARD_MODULE_H_
#define SRC_API_CLIPBOARD_MODULE_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

inline constexpr char kClipboardModuleName[] = "brindlex_clipboard";

// Exports, in binding order.
inline constexpr std::string_view kAvailableFormatsFunction = "availableFormats";
inline constexpr std::string_view kHasFunction = "has";
inline constexpr std::string_view kReadFunction = "read";
inline constexpr std::string_view kWriteFunction = "write";
inline constexpr std::string_view kReadTextFunction = "readText";
inline constexpr std::string_view kWriteTextFunction = "writeText";
inline constexpr std::string_view kReadRtfFunction = "readRTF";
inline constexpr std::string_view kWriteRtfFunction = "writeRTF";
inline constexpr std::string_view kReadHtmlFunction = "readHTML";
inline constexpr std::string_view kWriteHtmlFunction = "writeHTML";
inline constexpr std::string_view kReadBookmarkFunction = "readBookmark";
inline constexpr std::string_view kWriteBookmarkFunction = "writeBookmark";
inline constexpr std::string_view kReadImageFunction = "readImage";
inline constexpr std::string_view kWriteImageFunction = "writeImage";
inline constexpr std::string_view kReadFindTextFunction = "readFindText";
inline constexpr std::string_view kWriteFindTextFunction = "writeFindText";
inline constexpr std::string_view kReadBufferFunction = "readBuffer";
inline constexpr std::string_view kWriteBufferFunction = "writeBuffer";
inline constexpr std::string_view kClearFunction = "clear";
static_assert(kAvailableFormatsFunction.size() == 16 && kReadRtfFunction.size() == 7 &&
              kReadBookmarkFunction.size() == 12 && kWriteBookmarkFunction.size() == 13 &&
              kReadFindTextFunction.size() == 12 && kWriteFindTextFunction.size() == 13 &&
              kReadBufferFunction.size() == 10 && kWriteBufferFunction.size() == 11);

// The keys of write()'s data, in the order they are read.
inline constexpr std::string_view kClipboardTextKey = "text";
inline constexpr std::string_view kClipboardBookmarkKey = "bookmark";
inline constexpr std::string_view kClipboardRtfKey = "rtf";
inline constexpr std::string_view kClipboardHtmlKey = "html";
inline constexpr std::string_view kClipboardImageKey = "image";
// The keys of readBookmark()'s result.
inline constexpr std::string_view kBookmarkTitleKey = "title";
inline constexpr std::string_view kBookmarkUrlKey = "url";

inline constexpr std::string_view kSelectionClipboardType = "selection";

inline constexpr std::string_view kNotABufferError = "buffer must be a node Buffer";
inline constexpr std::string_view kReadImageBeforeReadyError =
    "readImage() cannot be called in the main process before the app is ready.";
inline constexpr std::string_view kFormatDataTooLargeError =
    "The clipboard keeps at most 64 MiB under one format";
static_assert(kNotABufferError.size() == 28 && kReadImageBeforeReadyError.size() == 73);

void InitializeClipboardModule(v8::Local<v8::Object> exports,
                               v8::Local<v8::Value> module,
                               v8::Local<v8::Context> context,
                               void* priv);
// Gives the built-in module table the initialiser, for every process. Once, before the built-in
// modules are registered.
void RegisterClipboardModule();

}  // namespace brindlex

#endif  // SRC_API_CLIPBOARD_MODULE_H_
