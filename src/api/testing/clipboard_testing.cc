/*
 * Checks a whole list of raw formats from script, copies their bytes out of script memory and only
 * then writes them to the clipboard. Since the writer is opened after the last check, a bad entry
 * leaves the clipboard as it was. The installer links the initialiser under the switch, and the
 * initialiser puts the one function on the exports object.
 */
#include "src/api/testing/clipboard_testing.h"

#include <v8.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/ui/clipboard.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/bindings/script_runtime_buffer.h"
#include "src/startup/builtin_modules.h"

namespace brindlex::testing {
namespace {

void WriteFormats(v8_helpers::Arguments* args,
                  const std::vector<std::vector<v8::Local<v8::Value>>>& formats) {
  v8::Isolate* isolate = args->isolate();
  // An absent second argument leaves this false, which selects the copy-and-paste buffer below.
  bool selection = false;
  if (!args->PeekNext().IsEmpty())
    args->GetNext(&selection);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> contents;
  for (const auto& format : formats) {
    std::string name;
    // The order matters: the length test guards both indexes, and the buffer test comes before its
    // bytes are measured. Data of exactly kMaxFormatDataSize bytes still passes.
    if (format.size() != 2 || !v8_helpers::ConvertFromV8(isolate, format[0], &name) ||
        !ui::ClipboardFormatType::IsValidFormatName(name) || !ScriptRuntimeIsBuffer(format[1]) ||
        ScriptRuntimeBufferBytes(format[1]).size() > ui::kMaxFormatDataSize) {
      return ScriptErrorThrower(isolate).ThrowTypeError(kBadFormatsError);
    }
    // A view of the script's buffer, so the next line copies it into storage that can be moved to
    // the writer.
    const std::span<const uint8_t> bytes = ScriptRuntimeBufferBytes(format[1]);
    contents.emplace_back(std::move(name), std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  ui::ScopedClipboardWriter writer(selection ? ui::ClipboardBuffer::kSelection
                                             : ui::ClipboardBuffer::kCopyPaste);
  for (auto& [name, data] : contents)
    writer.WriteRawData(name, std::move(data));
}

void InitializeClipboardTestingModule(v8::Local<v8::Object> exports,
                                      v8::Local<v8::Value> module,
                                      v8::Local<v8::Context> context,
                                      void* priv) {
  SetScriptMethod(v8_helpers::Dictionary(context->GetIsolate(), exports), "writeFormats",
                  &WriteFormats);
}

}  // namespace

void InstallClipboardTestingIfAsked() {
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(kClipboardTestingSwitch))
    LinkBuiltinModule(kClipboardTestingModuleName, &InitializeClipboardTestingModule);
}

}  // namespace brindlex::testing
