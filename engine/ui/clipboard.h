// Clipboard: the system clipboard as the toolkit sees it, one per thread that asks, with its two
// buffers (copy-and-paste, and the selection).
//
//   ui::ScopedClipboardWriter writer(ui::ClipboardBuffer::kCopyPaste);
//   writer.WriteText(u"hello");
//   writer.WriteHtml(u"<b>hello</b>", "");
//   // ...the writer's end puts both on the clipboard in one step.
//   ui::Clipboard::GetForCurrentThread()->ReadText(ui::ClipboardBuffer::kCopyPaste);
//
// The model keeps each buffer's data as bytes by format name, in the order it was written. The
// standard formats have the names below; any other name is a format registered under that name
// (the same name always gives the same format), so raw data written under a standard name is read
// back by that format's reader. How the standard formats hold their data:
// - kMimeTypeText: the Unicode text as UTF-8; kMimeTypeAnsiText: 8-bit text (other applications
//   write it; the reader takes it as ASCII);
// - kMimeTypeHtml: the platform's HTML layout, a header of byte offsets ("Version:0.9",
//   "StartHTML:", "EndHTML:", "StartFragment:", "EndFragment:", optionally "SourceURL:", each
//   ending in CR LF) and then the document, whose fragment lies between the two fragment offsets;
// - kMimeTypeRtf: the RTF bytes; kMimeTypePng: a PNG file;
// - kBookmarkFormat: the URL, a NUL, then the title as UTF-8;
// - kWebCustomFormatMap: a JSON object from custom format names to the registered formats that
//   hold their data.
// What one thread writes another thread's clipboard does not see, as with the toolkit's
// per-thread clipboards.
//
// Threading: the clipboard of the calling thread, used on that thread only.
#ifndef ENGINE_UI_CLIPBOARD_H_
#define ENGINE_UI_CLIPBOARD_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/ui/bitmap.h"

namespace ui {

enum class ClipboardBuffer { kCopyPaste, kSelection };

inline constexpr std::string_view kMimeTypeText = "text/plain";
inline constexpr std::string_view kMimeTypeAnsiText = "text/plain;charset=ansi";
inline constexpr std::string_view kMimeTypeHtml = "text/html";
inline constexpr std::string_view kMimeTypeRtf = "text/rtf";
inline constexpr std::string_view kMimeTypePng = "image/png";
inline constexpr std::string_view kBookmarkFormat = "text/x-bookmark";
inline constexpr std::string_view kWebCustomFormatMap = "application/web-custom-format-map";

// The system registers format names of 1 to kMaxFormatNameLength characters without NUL, and
// keeps at most kMaxFormatDataSize bytes under one format. Callers check both before they copy
// data for the clipboard.
inline constexpr size_t kMaxFormatNameLength = 255;
inline constexpr size_t kMaxFormatDataSize = size_t{64} << 20;

class ClipboardFormatType {
 public:
  static ClipboardFormatType PlainText() { return ClipboardFormatType(kMimeTypeText); }
  static ClipboardFormatType AnsiText() { return ClipboardFormatType(kMimeTypeAnsiText); }
  // The format of `name`: a standard one when the name is one of theirs, else the one registered
  // under it. The name must be valid (IsValidFormatName).
  static ClipboardFormatType FromName(std::string_view name) { return ClipboardFormatType(name); }
  static bool IsValidFormatName(std::string_view name);

  const std::string& name() const { return name_; }
  bool operator==(const ClipboardFormatType&) const = default;

 private:
  explicit ClipboardFormatType(std::string_view name) : name_(name) {}
  std::string name_;
};

// The document of the HTML format and where its fragment lies, as UTF-16 offsets into `markup`.
struct HtmlFragment {
  std::u16string markup;
  std::string source_url;
  uint32_t fragment_start = 0;
  uint32_t fragment_end = 0;
};

class Clipboard {
 public:
  static Clipboard* GetForCurrentThread();

  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  bool HasFormat(const ClipboardFormatType& format, ClipboardBuffer buffer) const;
  // The names of the formats the buffer holds, in the order they were written.
  std::vector<std::u16string> ListFormats(ClipboardBuffer buffer) const;
  // The same in UTF-8.
  std::vector<std::string> GetStandardFormats(ClipboardBuffer buffer) const;

  // Every reader answers empty when the buffer does not hold its format.
  std::u16string ReadText(ClipboardBuffer buffer) const;
  std::string ReadAnsiText(ClipboardBuffer buffer) const;
  // A document without the header counts as all fragment.
  HtmlFragment ReadHtml(ClipboardBuffer buffer) const;
  std::string ReadRtf(ClipboardBuffer buffer) const;
  // The PNG bytes, handed to `done` from a later task of this thread.
  void ReadPng(ClipboardBuffer buffer, base::OnceCallback<void(std::vector<uint8_t>)> done) const;
  void ReadBookmark(std::u16string* title, std::string* url) const;
  std::vector<uint8_t> ReadData(const ClipboardFormatType& format) const;
  // The custom format map of the buffer (kWebCustomFormatMap); empty when there is none or it is
  // not a JSON object of texts.
  std::map<std::string, std::string> ExtractCustomFormatNames(ClipboardBuffer buffer) const;

  // Replaces the buffer's contents with one text.
  void WriteText(ClipboardBuffer buffer, std::u16string_view text);
  void Clear(ClipboardBuffer buffer);

 private:
  friend class ScopedClipboardWriter;
  using Contents = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

  Clipboard() = default;
  ~Clipboard() = default;

  const std::vector<uint8_t>* Find(ClipboardBuffer buffer, std::string_view format) const;
  void Replace(ClipboardBuffer buffer, Contents contents);

  std::map<ClipboardBuffer, Contents> buffers_;
};

// Collects representations of one piece of data and puts them all on the clipboard when it ends,
// replacing what the buffer held; a writer that got nothing leaves the clipboard alone. A later
// representation of a format replaces an earlier one.
class ScopedClipboardWriter {
 public:
  explicit ScopedClipboardWriter(ClipboardBuffer buffer);
  ScopedClipboardWriter(const ScopedClipboardWriter&) = delete;
  ScopedClipboardWriter& operator=(const ScopedClipboardWriter&) = delete;
  ~ScopedClipboardWriter();

  void WriteText(std::u16string_view text);
  // `markup` is the fragment; the writer wraps it in a document.
  void WriteHtml(std::u16string_view markup, std::string_view source_url);
  void WriteRtf(std::string_view rtf);
  void WriteBookmark(std::u16string_view title, std::string_view url);
  // An empty bitmap, or one that does not encode, adds nothing.
  void WriteImage(const gfx::Bitmap& bitmap);
  // `format_name` must be valid and `data` at most kMaxFormatDataSize bytes.
  void WriteRawData(std::string_view format_name, std::vector<uint8_t> data);

 private:
  void Add(std::string_view format, std::vector<uint8_t> data);

  const ClipboardBuffer buffer_;
  Clipboard::Contents contents_;
};

}  // namespace ui

#endif  // ENGINE_UI_CLIPBOARD_H_
