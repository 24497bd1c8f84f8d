/*
 * Gives script its clipboard functions on top of the thread's system clipboard. The initializer
 * binds the free functions below to the module's exports; their typed parameters are converted
 * from script values before the body runs. Functions that accept a clipboard type take it from the
 * arguments left over, as an optional string that selects the buffer. Reads query the clipboard
 * directly, while writes go through a scoped writer that lives until the function returns. Raw
 * formats are addressed by name, and the name is checked during conversion.
 */
#include "src/api/clipboard_module.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/run_loop.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/ui/clipboard.h"
#include "engine/ui/png_codec.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/image_converter.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/bindings/script_runtime_buffer.h"
#include "src/browser/lifecycle_controller.h"
#include "src/common/process_role.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {

// A format name the system would register. Its length is checked before its text is copied.
struct ClipboardFormatName {
  // Filled by the converter below only after the name was accepted, so the functions that take
  // this type use it without checking again.
  std::string value;
};

}  // namespace brindlex

// Turns a script value into a checked format name. A refusal returns false and leaves the output
// untouched.
template <>
struct v8_helpers::Converter<brindlex::ClipboardFormatName> {
  static constexpr std::string_view kExpected = "a format name of 1 to 255 characters without NUL";
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     brindlex::ClipboardFormatName* out) {
    // Length() counts UTF-16 units without copying, so a string of 256 units is refused before any
    // text is allocated. The copied text must still pass IsValidFormatName(), which has the last
    // word.
    if (!value->IsString() ||
        static_cast<size_t>(value.As<v8::String>()->Length()) > ui::kMaxFormatNameLength) {
      return false;
    }
    std::string name;
    if (!ConvertFromV8(isolate, value, &name) || !ui::ClipboardFormatType::IsValidFormatName(name))
      return false;
    out->value = std::move(name);
    return true;
  }
};
// The size limit is 64 times 1,048,576, or 67,108,864 bytes. Changing either limit stops the build
// here until the texts that quote it are changed too.
static_assert(ui::kMaxFormatNameLength == 255 && ui::kMaxFormatDataSize == size_t{64} << 20,
              "the converter's and the error's texts name the limits");

namespace brindlex {
namespace {

// Consumes the next argument only when it is a string.
ui::ClipboardBuffer ClipboardBufferFromArguments(v8_helpers::Arguments* args) {
  // Peeking leaves a value of another type in place for the caller. The helper reads whatever
  // comes next, so it must run after the fixed parameters have been taken.
  v8::Local<v8::Value> next = args->PeekNext();
  if (next.IsEmpty() || !next->IsString())
    return ui::ClipboardBuffer::kCopyPaste;
  std::string type;
  args->GetNext(&type);
  // The comparison is exact; any other string is consumed as well and selects the copy-paste
  // buffer.
  return type == kSelectionClipboardType ? ui::ClipboardBuffer::kSelection
                                         : ui::ClipboardBuffer::kCopyPaste;
}

// Looked up on every call, because the clipboard object belongs to the calling thread.
ui::Clipboard* SystemClipboard() {
  return ui::Clipboard::GetForCurrentThread();
}

std::vector<std::u16string> ListFormats(v8_helpers::Arguments* args) {
  return SystemClipboard()->ListFormats(ClipboardBufferFromArguments(args));
}

bool HasFormat(const ClipboardFormatName& name, v8_helpers::Arguments* args) {
  const auto format = ui::ClipboardFormatType::FromName(name.value);
  return SystemClipboard()->HasFormat(format, ClipboardBufferFromArguments(args));
}

// The format itself when the clipboard holds it; else the registered format that the custom
// format map gives for the name; else the format of the name, which then reads empty.
std::vector<uint8_t> ReadFormatBytes(const std::string& name) {
  ui::Clipboard* clipboard = SystemClipboard();
  const auto format = ui::ClipboardFormatType::FromName(name);
  // Raw reads look at the copy-paste buffer only; neither ReadFormat() nor ReadFormatBuffer()
  // takes a clipboard type.
  if (clipboard->HasFormat(format, ui::ClipboardBuffer::kCopyPaste))
    return clipboard->ReadData(format);
  // The map is fetched only after the direct lookup missed, so a format held under the plain name
  // wins over a mapped one.
  const std::map<std::string, std::string> custom =
      clipboard->ExtractCustomFormatNames(ui::ClipboardBuffer::kCopyPaste);
  auto mapped = custom.find(name);
  // The mapped name comes from clipboard content, which another program may have written, and did
  // not pass the converter, so it is checked here before it becomes a format. If the map sends
  // "a/b" to "Fmt3", the bytes of "Fmt3" are returned.
  if (mapped != custom.end() && ui::ClipboardFormatType::IsValidFormatName(mapped->second))
    return clipboard->ReadData(ui::ClipboardFormatType::FromName(mapped->second));
  return clipboard->ReadData(format);
}

std::string ReadFormat(const ClipboardFormatName& name) {
  const std::vector<uint8_t> bytes = ReadFormatBytes(name.value);
  // Bytes go into the string one for one, NULs included; nothing is decoded at this point.
  return std::string(bytes.begin(), bytes.end());
}

void ReadFormatBuffer(v8_helpers::Arguments* args, const ClipboardFormatName& name) {
  const std::vector<uint8_t> bytes = ReadFormatBytes(name.value);
  v8::Local<v8::Object> buffer;
  // If the buffer cannot be made, no return value is set.
  if (ScriptRuntimeMakeBufferCopy(args->isolate(), bytes).ToLocal(&buffer))
    args->Return(buffer);
}

void WriteFormatBuffer(v8_helpers::Arguments* args,
                       const ClipboardFormatName& name,
                       v8::Local<v8::Value> value) {
  ScriptErrorThrower thrower(args->isolate());
  // Both checks come before the writer exists, so a refused call throws without starting a
  // clipboard write.
  if (!ScriptRuntimeIsBuffer(value))
    return thrower.ThrowError(kNotABufferError);
  const std::span<const uint8_t> bytes = ScriptRuntimeBufferBytes(value);
  // Exactly 64 MiB still passes; one byte more throws.
  if (bytes.size() > ui::kMaxFormatDataSize)
    return thrower.ThrowError(kFormatDataTooLargeError);
  ui::ScopedClipboardWriter writer(ClipboardBufferFromArguments(args));
  // The span only views the script's buffer, so the writer is given a vector of its own.
  writer.WriteRawData(name.value, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void WriteAll(v8::Local<v8::Object> object, v8_helpers::Arguments* args) {
  v8_helpers::Dictionary data(args->isolate(), object);
  // One writer serves all the keys, so the formats present in the object belong to the same write.
  // Absent keys add nothing.
  ui::ScopedClipboardWriter writer(ClipboardBufferFromArguments(args));
  if (std::optional<std::u16string> text = data.GetIfPresent<std::u16string>(kClipboardTextKey)) {
    writer.WriteText(*text);
    // Looked up only when there is text, because the text serves as the bookmark's address and
    // this value as its title. An object with a bookmark but no text writes no bookmark.
    if (std::optional<std::u16string> title =
            data.GetIfPresent<std::u16string>(kClipboardBookmarkKey)) {
      writer.WriteBookmark(*title, base::UTF16ToUTF8(*text));
    }
  }
  if (std::optional<std::string> rtf = data.GetIfPresent<std::string>(kClipboardRtfKey))
    writer.WriteRtf(*rtf);
  if (std::optional<std::u16string> html = data.GetIfPresent<std::u16string>(kClipboardHtmlKey))
    writer.WriteHtml(*html, "");
  if (std::optional<v8::Local<v8::Value>> image =
          data.GetIfPresent<v8::Local<v8::Value>>(kClipboardImageKey)) {
    gfx::Bitmap bitmap;
    // A value that does not convert to a bitmap adds no image, and the formats already given to
    // the writer stay.
    if (ScriptToBitmap(data.isolate(), *image, &bitmap))
      writer.WriteImage(bitmap);
  }
}

std::u16string ReadPlainText(v8_helpers::Arguments* args) {
  ui::Clipboard* clipboard = SystemClipboard();
  const ui::ClipboardBuffer buffer = ClipboardBufferFromArguments(args);
  // Unicode text is preferred; the ANSI form is read only when the buffer holds no Unicode text,
  // and with neither the result is empty.
  if (clipboard->HasFormat(ui::ClipboardFormatType::PlainText(), buffer))
    return clipboard->ReadText(buffer);
  if (clipboard->HasFormat(ui::ClipboardFormatType::AnsiText(), buffer)) {
    const std::string ansi = clipboard->ReadAnsiText(buffer);
    return std::u16string(ansi.begin(), ansi.end());
  }
  return std::u16string();
}

void WritePlainText(const std::u16string& text, v8_helpers::Arguments* args) {
  ui::ScopedClipboardWriter writer(ClipboardBufferFromArguments(args));
  writer.WriteText(text);
}

std::u16string ReadRtf(v8_helpers::Arguments* args) {
  return base::UTF8ToUTF16(SystemClipboard()->ReadRtf(ClipboardBufferFromArguments(args)));
}

void WriteRtf(const std::string& rtf, v8_helpers::Arguments* args) {
  ui::ScopedClipboardWriter writer(ClipboardBufferFromArguments(args));
  writer.WriteRtf(rtf);
}

// The fragment alone; an end before the start gives the rest of the markup, and a start past
// its end nothing.
std::u16string ReadHtml(v8_helpers::Arguments* args) {
  const ui::HtmlFragment html = SystemClipboard()->ReadHtml(ClipboardBufferFromArguments(args));
  // substr() throws when the start lies past the end of the markup, so this test has to come
  // first. A start equal to the size also gives an empty text.
  if (html.fragment_start >= html.markup.size())
    return std::u16string();
  // With start 5 and end 15 the length is 10. With start 10 and end 4 the unsigned result wraps to
  // 4294967290, and substr() cuts that down to what is left of the markup.
  const uint32_t length = html.fragment_end - html.fragment_start;
  return html.markup.substr(html.fragment_start, length);
}

void WriteHtml(const std::u16string& markup, v8_helpers::Arguments* args) {
  ui::ScopedClipboardWriter writer(ClipboardBufferFromArguments(args));
  writer.WriteHtml(markup, "");
}

// Takes no clipboard type. Both keys are set on the result even when the clipboard has no bookmark
// to fill them.
v8::Local<v8::Value> ReadBookmark(v8::Isolate* isolate) {
  std::u16string title;
  std::string url;
  SystemClipboard()->ReadBookmark(&title, &url);
  v8_helpers::Dictionary bookmark = v8_helpers::Dictionary::CreateEmpty(isolate);
  bookmark.Set(kBookmarkTitleKey, title);
  bookmark.Set(kBookmarkUrlKey, url);
  return bookmark.GetHandle();
}

void WriteBookmark(const std::u16string& title,
                   const std::string& url,
                   v8_helpers::Arguments* args) {
  ui::ScopedClipboardWriter writer(ClipboardBufferFromArguments(args));
  writer.WriteBookmark(title, url);
}

void ReadImage(v8_helpers::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  // Only the main process has to wait for the application to be ready; in other processes the read
  // goes ahead at once.
  if (IsMainProcess()) {
    LifecycleController* lifecycle = LifecycleControllerGet();
    if (!lifecycle || !lifecycle->is_ready())
      return ScriptErrorThrower(isolate).ThrowError(kReadImageBeforeReadyError);
  }
  std::optional<gfx::MultiScaleImage> image;
  // ReadPng() answers through a callback, but script expects the image as the return value, so the
  // call spins a loop until the answer is in.
  base::RunLoop run_loop;
  SystemClipboard()->ReadPng(ClipboardBufferFromArguments(args),
                             base::BindOnce(
                                 [](std::optional<gfx::MultiScaleImage>* result,
                                    base::RepeatingClosure quit, std::vector<uint8_t> png) {
                                   // An empty or undecodable PNG gives the empty image.
                                   gfx::Bitmap bitmap;
                                   // The decode result is not looked at: a bitmap that was not
                                   // filled keeps width 0, and the test below turns that into the
                                   // empty image.
                                   gfx::PngCodec::Decode(png, &bitmap);
                                   *result = bitmap.width() > 0
                                                 ? gfx::MultiScaleImage::CreateFrom1xBitmap(bitmap)
                                                 : gfx::MultiScaleImage();
                                   // Quits only after the result is stored, since the code after
                                   // the loop reads it. The callback writes through a pointer to a
                                   // local of ReadImage(), which stays alive because the loop
                                   // holds that frame.
                                   quit.Run();
                                 },
                                 &image, run_loop.QuitClosure()));
  // Other tasks of this thread can run while the loop waits, so state looked up before it, such as
  // the lifecycle controller, should not be relied on afterwards.
  run_loop.Run();
  args->Return(ImageToScript(isolate, image.value_or(gfx::MultiScaleImage())));
}

// A copy of the image's pixels goes on the clipboard; an image whose pixels cannot be copied
// adds nothing, and the writer still ends.
void WriteImage(const gfx::MultiScaleImage& image, v8_helpers::Arguments* args) {
  // Created before the emptiness check, so the clipboard type is consumed and the writer runs its
  // course for an empty image too.
  ui::ScopedClipboardWriter writer(ClipboardBufferFromArguments(args));
  if (image.IsEmpty())
    return;
  const gfx::Bitmap copy = image.AsBitmap().DeepCopy();
  if (copy.pixels())
    writer.WriteImage(copy);
}

// The find pasteboard exists on another system only.
std::u16string ReadFindText() {
  return std::u16string();
}

// Accepts the text and drops it, so a later ReadFindText() still answers with an empty text.
void WriteFindText(const std::u16string& text) {}

void Clear(v8_helpers::Arguments* args) {
  SystemClipboard()->Clear(ClipboardBufferFromArguments(args));
}

}  // namespace

// Fills the exports object. The native signature of each function decides how its script arguments
// are converted, so changing a parameter type changes what script may pass. The module and priv
// parameters are not used.
void InitializeClipboardModule(v8::Local<v8::Object> exports,
                               v8::Local<v8::Value> module,
                               v8::Local<v8::Context> context,
                               void* priv) {
  v8_helpers::Dictionary dictionary(context->GetIsolate(), exports);
  SetScriptMethod(dictionary, kAvailableFormatsFunction, &ListFormats);
  SetScriptMethod(dictionary, kHasFunction, &HasFormat);
  SetScriptMethod(dictionary, kReadFunction, &ReadFormat);
  SetScriptMethod(dictionary, kWriteFunction, &WriteAll);
  SetScriptMethod(dictionary, kReadTextFunction, &ReadPlainText);
  SetScriptMethod(dictionary, kWriteTextFunction, &WritePlainText);
  SetScriptMethod(dictionary, kReadRtfFunction, &ReadRtf);
  SetScriptMethod(dictionary, kWriteRtfFunction, &WriteRtf);
  SetScriptMethod(dictionary, kReadHtmlFunction, &ReadHtml);
  SetScriptMethod(dictionary, kWriteHtmlFunction, &WriteHtml);
  SetScriptMethod(dictionary, kReadBookmarkFunction, &ReadBookmark);
  SetScriptMethod(dictionary, kWriteBookmarkFunction, &WriteBookmark);
  SetScriptMethod(dictionary, kReadImageFunction, &ReadImage);
  SetScriptMethod(dictionary, kWriteImageFunction, &WriteImage);
  SetScriptMethod(dictionary, kReadFindTextFunction, &ReadFindText);
  SetScriptMethod(dictionary, kWriteFindTextFunction, &WriteFindText);
  // The buffer variants share their lookup with the plain read and differ in the result: a buffer
  // object here, a string there.
  SetScriptMethod(dictionary, kReadBufferFunction, &ReadFormatBuffer);
  SetScriptMethod(dictionary, kWriteBufferFunction, &WriteFormatBuffer);
  SetScriptMethod(dictionary, kClearFunction, &Clear);
}

// Only hands over the initializer under the module's name; no function is bound until the
// initializer is called with an exports object.
void RegisterClipboardModule() {
  ProvideBuiltinModule(kClipboardModuleName, &InitializeClipboardModule);
}

}  // namespace brindlex
