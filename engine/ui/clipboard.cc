#include "engine/ui/clipboard.h"

namespace ui {

// static
Clipboard* Clipboard::GetForCurrentThread() {
  // Never destroyed: the thread's clipboard lives as long as the thread.
  thread_local Clipboard* clipboard = new Clipboard();
  return clipboard;
}

std::vector<std::string> Clipboard::GetStandardFormats(ClipboardBuffer buffer) const {
  std::vector<std::string> formats;
  auto contents = buffers_.find(buffer);
  if (contents == buffers_.end())
    return formats;
  for (const auto& [format, data] : contents->second)
    formats.push_back(format);
  return formats;
}

std::u16string Clipboard::ReadText(ClipboardBuffer buffer) const {
  auto contents = buffers_.find(buffer);
  if (contents == buffers_.end())
    return u"";
  auto text = contents->second.find(kMimeTypeText);
  return text == contents->second.end() ? u"" : text->second;
}

void Clipboard::WriteText(ClipboardBuffer buffer, std::u16string_view text) {
  buffers_[buffer] = {{std::string(kMimeTypeText), std::u16string(text)}};
}

void Clipboard::Clear(ClipboardBuffer buffer) {
  buffers_.erase(buffer);
}

}  // namespace ui
