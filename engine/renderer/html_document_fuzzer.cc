// HTML to the engine's node tree: whatever the bytes, the parser answers a tree no deeper than
// the cap, and never crashes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/renderer/html_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string utf8 = renderer::DecodeToUtf8(bytes, "");
  std::unique_ptr<renderer::DomNode> document = renderer::ParseHtmlDocument(utf8);
  if (document->Height() > renderer::kMaxNodeDepth + 1)
    __builtin_trap();
  renderer::ParseHtmlFragment(utf8, "div");
  return 0;
}
