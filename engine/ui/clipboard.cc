/*
 * Holds clipboard contents in memory, separately for each thread, as lists of format names and
 * bytes per buffer. A ScopedClipboardWriter gathers formats and hands them over together when it
 * is destroyed, replacing what the buffer held. Readers look a format up by name and convert its
 * bytes: text is stored as UTF-8, HTML in a layout with byte offsets, images as PNG. A missing
 * format reads as an empty result rather than an error.
 */
#include "engine/ui/clipboard.h"

#include <algorithm>
#include <optional>

#include "engine/base/json_reader.h"
#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/string_printf.h"
#include "engine/base/task_runner.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/base/values.h"
#include "engine/ui/png_codec.h"

namespace ui {
namespace {

std::vector<uint8_t> ToBytes(std::string_view text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The view borrows the bytes, so it must not outlive the vector or a change to it.
std::string_view AsText(const std::vector<uint8_t>& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

constexpr std::string_view kFragmentStartComment = "<!--StartFragment-->";
constexpr std::string_view kFragmentEndComment = "<!--EndFragment-->";

// The platform's HTML layout: a header of fixed-width byte offsets, then the document.
std::string MakeHtmlLayout(std::string_view fragment, std::string_view source_url) {
  // Ten digits per offset keep the header's length the same whatever the numbers are, so it can be
  // measured with zeros before the real offsets are known.
  constexpr char kHeader[] =
      "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\n"
      "EndFragment:%010zu\r\n";
  const std::string source =
      source_url.empty() ? std::string() : "SourceURL:" + std::string(source_url) + "\r\n";
  const std::string prefix = "<html>\r\n<body>\r\n" + std::string(kFragmentStartComment);
  const std::string suffix = std::string(kFragmentEndComment) + "\r\n</body>\r\n</html>";
  const size_t header_size =
      base::StringPrintf(kHeader, size_t{0}, size_t{0}, size_t{0}, size_t{0}).size() +
      source.size();
  // Offsets count bytes from the start of the header. Without a source URL the header takes 105
  // bytes and the prefix 36, so a 5-byte fragment runs from 141 to 146 and the document ends at
  // 182.
  const size_t start_html = header_size;
  const size_t start_fragment = start_html + prefix.size();
  const size_t end_fragment = start_fragment + fragment.size();
  const size_t end_html = end_fragment + suffix.size();
  return base::StringPrintf(kHeader, start_html, end_html, start_fragment, end_fragment) + source +
         prefix + std::string(fragment) + suffix;
}

// The value of "Key:" in the header, up to its line's end.
std::optional<std::string_view> HeaderValue(std::string_view layout, std::string_view key) {
  const size_t found = layout.find(std::string(key) + ":");
  if (found == std::string_view::npos)
    return std::nullopt;
  const size_t begin = found + key.size() + 1;
  const size_t end = layout.find("\r\n", begin);
  // A last line without a line break yields everything up to the end of the data.
  return layout.substr(begin, end == std::string_view::npos ? end : end - begin);
}

std::optional<size_t> HeaderOffset(std::string_view layout, std::string_view key) {
  uint64_t offset = 0;
  const std::optional<std::string_view> value = HeaderValue(layout, key);
  if (!value || !base::StringToUint64(*value, &offset))
    return std::nullopt;
  // An offset past the data points at its end.
  return static_cast<size_t>(std::min<uint64_t>(offset, layout.size()));
}

// Counts UTF-16 code units, not characters: a two-byte "é" gives 1, a four-byte emoji gives 2.
uint32_t Utf16Length(std::string_view utf8) {
  return static_cast<uint32_t>(base::UTF8ToUTF16(utf8).size());
}

HtmlFragment ParseHtmlLayout(std::string_view layout) {
  HtmlFragment html;
  const std::optional<size_t> start_html = HeaderOffset(layout, "StartHTML");
  const std::optional<size_t> end_html = HeaderOffset(layout, "EndHTML");
  const std::optional<size_t> start_fragment = HeaderOffset(layout, "StartFragment");
  const std::optional<size_t> end_fragment = HeaderOffset(layout, "EndFragment");
  // With offsets missing or out of order the whole text becomes the markup and the fragment ends
  // at its end. The comparisons also keep the subtractions of start_html below from wrapping
  // around.
  if (!start_html || !end_html || !start_fragment || !end_fragment || *end_html < *start_html ||
      *start_fragment < *start_html || *end_fragment < *start_html) {
    html.markup = base::UTF8ToUTF16(layout);
    html.fragment_end = static_cast<uint32_t>(html.markup.size());
    return html;
  }
  const std::string_view document = layout.substr(*start_html, *end_html - *start_html);
  html.markup = base::UTF8ToUTF16(document);
  // Offsets past the document's end stay past it, so that readers see them as such.
  const auto offset_in_markup = [&](size_t offset) {
    // The layout counts UTF-8 bytes from the header, readers count UTF-16 units from the document.
    // If the document begins with "é", byte 2 of it becomes unit 1. In a ten-byte ASCII document,
    // byte 13 becomes 10 + 3 = 13, still past the end.
    const size_t in_document = offset - *start_html;
    return in_document >= document.size()
               ? static_cast<uint32_t>(html.markup.size() + (in_document - document.size()))
               : Utf16Length(document.substr(0, in_document));
  };
  html.fragment_start = offset_in_markup(*start_fragment);
  html.fragment_end = offset_in_markup(*end_fragment);
  if (std::optional<std::string_view> source = HeaderValue(layout, "SourceURL"))
    html.source_url = std::string(*source);
  return html;
}

}  // namespace

// static
bool ClipboardFormatType::IsValidFormatName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxFormatNameLength &&
         name.find('\0') == std::string_view::npos;
}

// static
Clipboard* Clipboard::GetForCurrentThread() {
  // Never destroyed: the thread's clipboard lives as long as the thread.
  thread_local Clipboard* clipboard = new Clipboard();
  return clipboard;
}

// The pointer leads into the stored contents and holds only until the buffer is replaced or
// cleared. Null means the format is absent; a format stored with no bytes gives a pointer to an
// empty vector.
const std::vector<uint8_t>* Clipboard::Find(ClipboardBuffer buffer, std::string_view format) const {
  auto contents = buffers_.find(buffer);
  if (contents == buffers_.end())
    return nullptr;
  for (const auto& [name, data] : contents->second) {
    if (name == format)
      return &data;
  }
  return nullptr;
}

// The whole list is exchanged, so formats from an earlier copy never mix with those of the new
// one.
void Clipboard::Replace(ClipboardBuffer buffer, Contents contents) {
  buffers_[buffer] = std::move(contents);
}

bool Clipboard::HasFormat(const ClipboardFormatType& format, ClipboardBuffer buffer) const {
  return Find(buffer, format.name()) != nullptr;
}

std::vector<std::u16string> Clipboard::ListFormats(ClipboardBuffer buffer) const {
  std::vector<std::u16string> formats;
  for (const std::string& name : GetStandardFormats(buffer))
    formats.push_back(base::UTF8ToUTF16(name));
  return formats;
}

// Names come in the order in which the formats were stored.
std::vector<std::string> Clipboard::GetStandardFormats(ClipboardBuffer buffer) const {
  std::vector<std::string> formats;
  auto contents = buffers_.find(buffer);
  if (contents == buffers_.end())
    return formats;
  for (const auto& [format, data] : contents->second)
    formats.push_back(format);
  return formats;
}

// Absent and empty text look alike here; HasFormat() tells them apart.
std::u16string Clipboard::ReadText(ClipboardBuffer buffer) const {
  const std::vector<uint8_t>* text = Find(buffer, kMimeTypeText);
  return text ? base::UTF8ToUTF16(AsText(*text)) : u"";
}

// Hands back the stored bytes without conversion and does not fall back on the UTF-8 text.
std::string Clipboard::ReadAnsiText(ClipboardBuffer buffer) const {
  const std::vector<uint8_t>* text = Find(buffer, kMimeTypeAnsiText);
  return text ? std::string(AsText(*text)) : std::string();
}

HtmlFragment Clipboard::ReadHtml(ClipboardBuffer buffer) const {
  const std::vector<uint8_t>* layout = Find(buffer, kMimeTypeHtml);
  return layout ? ParseHtmlLayout(AsText(*layout)) : HtmlFragment();
}

std::string Clipboard::ReadRtf(ClipboardBuffer buffer) const {
  const std::vector<uint8_t>* rtf = Find(buffer, kMimeTypeRtf);
  return rtf ? std::string(AsText(*rtf)) : std::string();
}

void Clipboard::ReadPng(ClipboardBuffer buffer,
                        base::OnceCallback<void(std::vector<uint8_t>)> done) const {
  const std::vector<uint8_t>* png = Find(buffer, kMimeTypePng);
  // The bytes are copied into the task now, so a later write cannot change what the callback gets.
  // It runs only after this call has returned, even when there is no image, and the thread needs a
  // task runner.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(done), png ? *png : std::vector<uint8_t>()));
}

void Clipboard::ReadBookmark(std::u16string* title, std::string* url) const {
  const std::vector<uint8_t>* bookmark = Find(ClipboardBuffer::kCopyPaste, kBookmarkFormat);
  // Without a bookmark both outputs keep the caller's values.
  if (!bookmark)
    return;
  const std::string_view text = AsText(*bookmark);
  // The first NUL divides the URL from the title, as WriteBookmark() lays them out. Without one
  // the whole text is the URL and the title stays untouched.
  const size_t separator = text.find('\0');
  *url = std::string(text.substr(0, separator));
  if (separator != std::string_view::npos)
    *title = base::UTF8ToUTF16(text.substr(separator + 1));
}

std::vector<uint8_t> Clipboard::ReadData(const ClipboardFormatType& format) const {
  const std::vector<uint8_t>* data = Find(ClipboardBuffer::kCopyPaste, format.name());
  return data ? *data : std::vector<uint8_t>();
}

std::map<std::string, std::string> Clipboard::ExtractCustomFormatNames(
    ClipboardBuffer buffer) const {
  std::map<std::string, std::string> names;
  const std::vector<uint8_t>* map = Find(buffer, kWebCustomFormatMap);
  if (!map)
    return names;
  // The map is a JSON object from custom names to platform names. Text that does not parse gives
  // no names, and entries whose value is not a string are skipped.
  std::optional<base::Value::Dict> dict = base::JSONReader::ReadDict(AsText(*map));
  if (!dict)
    return names;
  for (const auto& [custom, platform] : *dict) {
    if (platform.is_string())
      names[custom] = platform.GetString();
  }
  return names;
}

void Clipboard::WriteText(ClipboardBuffer buffer, std::u16string_view text) {
  // The writer commits as it goes out of scope, so the buffer holds nothing but this text
  // afterwards.
  ScopedClipboardWriter writer(buffer);
  writer.WriteText(text);
}

void Clipboard::Clear(ClipboardBuffer buffer) {
  buffers_.erase(buffer);
}

ScopedClipboardWriter::ScopedClipboardWriter(ClipboardBuffer buffer) : buffer_(buffer) {}

// Nothing reaches the clipboard before this point. A writer that gathered nothing leaves the old
// contents in place, and the contents go to the clipboard of the thread that destroys the writer.
ScopedClipboardWriter::~ScopedClipboardWriter() {
  if (!contents_.empty())
    Clipboard::GetForCurrentThread()->Replace(buffer_, std::move(contents_));
}

// The last write of a format wins and moves to the end: text, HTML, text leaves HTML, text.
// Keeping names unique matters because Find() stops at the first match.
void ScopedClipboardWriter::Add(std::string_view format, std::vector<uint8_t> data) {
  auto same = std::find_if(contents_.begin(), contents_.end(),
                           [&](const auto& entry) { return entry.first == format; });
  if (same != contents_.end())
    contents_.erase(same);
  contents_.emplace_back(std::string(format), std::move(data));
}

void ScopedClipboardWriter::WriteText(std::u16string_view text) {
  Add(kMimeTypeText, ToBytes(base::UTF16ToUTF8(text)));
}

void ScopedClipboardWriter::WriteHtml(std::u16string_view markup, std::string_view source_url) {
  // The markup becomes UTF-8 before the layout is built, because the offsets count bytes of that
  // form.
  Add(kMimeTypeHtml, ToBytes(MakeHtmlLayout(base::UTF16ToUTF8(markup), source_url)));
}

void ScopedClipboardWriter::WriteRtf(std::string_view rtf) {
  Add(kMimeTypeRtf, ToBytes(rtf));
}

void ScopedClipboardWriter::WriteBookmark(std::u16string_view title, std::string_view url) {
  std::string bookmark(url);
  // The separator is written even when the title is empty.
  bookmark.push_back('\0');
  bookmark += base::UTF16ToUTF8(title);
  Add(kBookmarkFormat, ToBytes(bookmark));
}

void ScopedClipboardWriter::WriteImage(const gfx::Bitmap& bitmap) {
  std::vector<uint8_t> png;
  // A picture that is empty or cannot be encoded adds no format; the others gathered so far still
  // go out.
  if (bitmap.width() <= 0 || bitmap.height() <= 0 ||
      !gfx::PngCodec::Encode(bitmap, /*discard_transparency=*/false, &png)) {
    return;
  }
  Add(kMimeTypePng, std::move(png));
}

void ScopedClipboardWriter::WriteRawData(std::string_view format_name, std::vector<uint8_t> data) {
  // A failed CHECK ends the process, so callers must test names and sizes from outside before they
  // get here.
  CHECK(ClipboardFormatType::IsValidFormatName(format_name));
  CHECK(data.size() <= kMaxFormatDataSize);
  Add(format_name, std::move(data));
}

}  // namespace ui
