// Clipboard: the system clipboard as the toolkit sees it, one per thread that asks.
//
// The model keeps each buffer's data by format name ("text/plain"); what one thread writes
// another thread's clipboard does not see, as with the toolkit's per-thread clipboards.
//
// Threading: the clipboard of the calling thread, used on that thread only.
#ifndef ENGINE_UI_CLIPBOARD_H_
#define ENGINE_UI_CLIPBOARD_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

enum class ClipboardBuffer { kCopyPaste, kSelection };

inline constexpr std::string_view kMimeTypeText = "text/plain";

class Clipboard {
 public:
  static Clipboard* GetForCurrentThread();

  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  // The formats the buffer holds, in name order.
  std::vector<std::string> GetStandardFormats(ClipboardBuffer buffer) const;
  std::u16string ReadText(ClipboardBuffer buffer) const;
  // Replaces the buffer's contents with one text.
  void WriteText(ClipboardBuffer buffer, std::u16string_view text);
  void Clear(ClipboardBuffer buffer);

 private:
  Clipboard() = default;
  ~Clipboard() = default;

  std::map<ClipboardBuffer, std::map<std::string, std::u16string, std::less<>>> buffers_;
};

}  // namespace ui

#endif  // ENGINE_UI_CLIPBOARD_H_
